// The engine process: serves the front end through "flag.txt" in its working
// folder until it reads "Z". Started with a folder, it changes into it first
// and then behaves exactly as if it had been started there. It prints nothing
// on standard output unless asked for --help or --version.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "control/command_loop.h"
#include "control/folder_claim.h"
#include "platform/stop_signals.h"
#include "platform/working_directory.h"

namespace {

const char kUsage[] =
    "usage: lens-engine [DIR]\n"
    "       lens-engine --help | --version\n";

void print_help() {
  std::printf(
      "%s"
      "\n"
      "Serves a spreadsheet front end through \"flag.txt\" in DIR (default: the\n"
      "current folder): writes \"0\" at start, then waits for the flag to change.\n"
      "\"1\" loads \"IN_FM.txt\", runs the job it names, writes \"OUT_M.xls\" and\n"
      "answers \"2\"; \"3\" is answered by \"0\"; \"Z\" stops the engine with status 0,\n"
      "and stops a running job first (the previous report is kept). Reports and\n"
      "answers are written beside their names and renamed into place, so they are\n"
      "whole or absent. One engine serves a folder: it holds \"lens-engine.lock\".\n"
      "Corrections and refusals are reported on standard error.\n"
      "\n"
      "Exit status: 0 after \"Z\" (or --help, --version); 2 for a wrong call or a\n"
      "folder that cannot be entered; 3 when another lens-engine or lens-run\n"
      "serves the folder (or it cannot be locked though it can be written); 5 when\n"
      "DIR is deleted, or deleted and made again, under the engine. SIGINT,\n"
      "SIGTERM and SIGHUP stop a running job, keep the previous report and end the\n"
      "engine by that signal.\n",
      kUsage);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    print_help();
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("lens-engine %s\n", LENS_VERSION);
    return 0;
  }
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  if (argc == 2 && !platform::change_working_directory(argv[1])) {
    std::fprintf(stderr, "lens-engine: cannot enter \"%s\": %s\n", argv[1], std::strerror(errno));
    return 2;
  }
  platform::catch_stop_signals();
  const int claim = control::claim_working_folder();
  if (claim >= 0) return claim;
  const int status = control::run_command_loop();
  if (platform::stop_signal_received() != 0) platform::end_by_stop_signal();
  control::release_working_folder();
  return status;
}
