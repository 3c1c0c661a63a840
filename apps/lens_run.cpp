// One command "1" in a folder, for scripts, batch runs and tests: load the
// prescription there, run the job it names, write its report.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "apps/folder_arguments.h"
#include "control/folder_claim.h"
#include "control/job_dispatch.h"
#include "optics/optical_model.h"
#include "optimise/step_acceleration.h"
#include "platform/diagnostics.h"
#include "platform/job_interruption.h"
#include "platform/replacing_file.h"
#include "platform/stop_signals.h"
#include "reports/report_file.h"

namespace {

// Must agree with the exit status list in the help text below. Both ways of ending without a
// report share it.
constexpr int kNoReportStatus = 4;

const apps::ToolDescription kTool = {
    "lens-run",
    "usage: lens-run [--plain | --threads N] [DIR]\n"
    "       lens-run --help | --version\n",
    "Runs one job in DIR (default: the current folder) exactly as the engine\n"
    "does on command \"1\": reads \"IN_FM.txt\" (and \"IN_FM2.txt\" for jobs 2, 3,\n"
    "5 and 6), runs the job named in the prescription and writes \"OUT_M.xls\".\n"
    "After jobs 2, 3, 5 and 6 it also writes \"OUT_FM.txt\": \"IN_FM.txt\" byte\n"
    "for byte but for the curvatures and spacings the job changed, which hold\n"
    "its values as the shortest text that reads back as the same double; copied\n"
    "over \"IN_FM.txt\" it gives the optimised lens exactly.\n"
    "\"flag.txt\" is not touched. The model starts empty, as in a fresh engine.\n"
    "Both files are written beside their names and renamed into place when whole.\n"
    "Corrections and refusals are reported on standard error.\n"
    "\n"
    "  --threads N  every speed-up on N threads (default: one per core): rays\n"
    "               traced in parallel and in lockstep lanes, derivative traces\n"
    "               started at the first changed surface, no derivatives traced\n"
    "               that nothing reads.\n"
    "  --plain      the reference path: one thread, every trace that the job's\n"
    "               description asks for, nothing reused.\n"
    "The report is the same, bit for bit, for every choice.\n"
    "\n"
    "Exit status:\n"
    "  0  the report was written\n"
    "  2  a wrong call, or DIR cannot be entered\n"
    "  3  another lens-engine or lens-run serves DIR\n"
    "  4  no report was written: the prescription is missing or unreadable,\n"
    "     its job is not 1 to 6, or the report cannot be written (the\n"
    "     previous report is kept)\n"
    "SIGINT, SIGTERM and SIGHUP stop the job, keep the previous report and end\n"
    "lens-run by that signal.\n",
};

// --threads N or --plain: how the job spreads and saves its work. Only one
// of them, once: a second would silently overrule the first.
int read_speed_option(int argc, char** argv, int& i) {
  // Static because this function is called anew for each argument and has to remember an earlier
  // choice.
  static bool chosen = false;
  const bool plain = std::strcmp(argv[i], "--plain") == 0;
  if (!plain && std::strcmp(argv[i], "--threads") != 0) return 0;
  // wrong_call returns 2, which is also a ToolOption's answer for a malformed option, so its
  // result can be returned directly.
  if (chosen) {
    return apps::wrong_call(kTool, stderr, "--plain and --threads N are one choice, given once; \"%s\" is a second",
                            argv[i]);
  }
  chosen = true;
  if (plain) {
    optimise::use_reference_path();
    return 1;
  }
  if (i + 1 >= argc) return apps::wrong_call(kTool, stderr, "--threads takes a whole number from 1 to 1024");
  char* end = nullptr;
  const long threads = std::strtol(argv[i + 1], &end, 10);
  // strtol leaves end at the first character it did not read, so "8x" is refused at the x. An
  // empty value reads as 0 and fails the lower bound, and a number too large for long comes back
  // as the largest long and fails the upper one. The bounds also make the cast to int below
  // lossless.
  if (*end != '\0' || threads < 1 || threads > 1024) {
    return apps::wrong_call(kTool, stderr, "--threads takes a whole number from 1 to 1024, not \"%s\"", argv[i + 1]);
  }
  ++i;
  optimise::use_every_speed_up(static_cast<int>(threads));
  return 1;
}

// A plain function, so that its address can be given to install_stop_check; main also asks it
// directly once the job has returned.
bool stop_signal_arrived() { return platform::stop_signal_received() != 0; }

}  // namespace

// The order matters: the folder is entered first because the claim is for the working folder, and
// the stop signals are caught before the claim is taken, as their default action would end the
// process at once. The job runs only under the claim.
int main(int argc, char** argv) {
  platform::set_program_name("lens-run");
  const int status = apps::enter_folder_from_arguments(kTool, argc, argv, read_speed_option);
  if (status >= 0) return status;
  platform::catch_stop_signals();
  const int claim = control::claim_working_folder();
  if (claim >= 0) return claim;

  platform::install_stop_check(stop_signal_arrived);
  // run_requested_job tells whether JOB named a job, not whether its report was written. Comparing
  // this count with the one after the job tells that: 0 before and 1 after gives status 0, an
  // unchanged count gives 4.
  const long long reports_before = reports::reports_written();
  const bool ran = control::run_requested_job();
  // Tested before ran and the report count, so that a stopped job ends by its signal and not with
  // status 4.
  if (platform::job_was_stopped() || stop_signal_arrived()) {
    platform::report_problem("stopped by a signal; the previous report is kept");
    platform::end_by_stop_signal();
  }
  // Tidying and releasing come before the status is chosen, so they also happen when no report was
  // written.
  platform::remove_set_aside_files();
  control::release_working_folder();
  if (!ran) {
    platform::report_problem("no report written: JOB %d in \"IN_FM.txt\" names no job (1 to 6)", optics::model.JOB);
    return kNoReportStatus;
  }
  // The report itself has said why it could not be written.
  return reports::reports_written() > reports_before ? 0 : kNoReportStatus;
}
