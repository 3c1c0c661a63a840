// The engine process: serves the front end through "flag.txt" in its working
// folder until it reads "Z". Started with a folder, it changes into it first
// and then behaves exactly as if it had been started there. It prints nothing
// on standard output unless asked for --help or --version.
#include <cstdio>

#include "apps/folder_arguments.h"
#include "apps/tool_command_line.h"
#include "control/command_loop.h"
#include "control/folder_claim.h"
#include "platform/stop_signals.h"

namespace {

const apps::ToolDescription kTool = {
    "lens-engine",
    "usage: lens-engine [DIR]\n"
    "       lens-engine --help | --version\n",
    "Serves a spreadsheet front end through \"flag.txt\" in DIR (default: the\n"
    "current folder): writes \"0\" at start, then waits for the flag to change.\n"
    "\"1\" loads \"IN_FM.txt\", runs the job it names, writes \"OUT_M.xls\" (after\n"
    "jobs 2, 3, 5 and 6 also \"OUT_FM.txt\": the prescription with the lens the\n"
    "job left) and answers \"2\"; \"3\" is answered by \"0\"; \"Z\" stops the engine\n"
    "with status 0, and stops a running job first (the previous report is kept).\n"
    "Reports and answers are written beside their names and renamed into place,\n"
    "so they are whole or absent. One engine serves a folder: it holds\n"
    "\"lens-engine.lock\".\n"
    "Corrections and refusals are reported on standard error.\n"
    "\n"
    "Exit status: 0 after \"Z\" (or --help, --version); 2 for a wrong call or a\n"
    "folder that cannot be entered; 3 when another lens-engine or lens-run\n"
    "serves the folder (or it cannot be locked though it can be written); 5 when\n"
    "DIR is deleted, or deleted and made again, under the engine. SIGINT,\n"
    "SIGTERM and SIGHUP stop a running job, keep the previous report and end the\n"
    "engine by that signal.\n",
};

}  // namespace

int main(int argc, char** argv) {
  const int status = apps::enter_folder_from_arguments(kTool, argc, argv);
  if (status >= 0) return status;
  platform::catch_stop_signals();
  const int claim = control::claim_working_folder();
  if (claim >= 0) return claim;
  const int served = control::run_command_loop();
  if (platform::stop_signal_received() != 0) platform::end_by_stop_signal();
  control::release_working_folder();
  return served;
}
