// One command "1" in a folder, for scripts, batch runs and tests: load the
// prescription there, run the job it names, write its report, exit 0.
#include <cstdio>
#include <cstring>

#include <cstdlib>

#include "apps/folder_arguments.h"
#include "control/job_dispatch.h"
#include "optimise/step_acceleration.h"

namespace {

void print_help() {
  std::printf(
      "usage: lens-run [--threads N] [DIR]\n"
      "\n"
      "Runs one job in DIR (default: the current directory) exactly as the engine\n"
      "does on command \"1\": reads \"IN_FM.txt\" (and \"IN_FM2.txt\" for jobs 2, 3,\n"
      "5 and 6), runs the job named in the prescription and writes \"OUT_M.xls\".\n"
      "\"flag.txt\" is not touched. The model starts empty, as in a fresh engine.\n"
      "Corrections and refusals are reported on standard error; the exit status is\n"
      "0 whenever the job ran, 2 when DIR cannot be entered or the call is wrong.\n"
      "\n"
      "  --threads N  trace the rays of the optimisation steps on N threads\n"
      "               (default: one per core; 1: the plain sequential path).\n"
      "               The report is the same, bit for bit, for every N.\n");
}

// --threads N: the thread count of the optimisation steps.
int read_thread_option(int argc, char** argv, int& i) {
  if (std::strcmp(argv[i], "--threads") != 0) return 0;
  char* end = nullptr;
  const long threads = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : 0;
  if (end == nullptr || *end != '\0' || threads < 1 || threads > 1024) {
    std::fprintf(stderr, "lens-run: --threads takes a whole number from 1 to 1024\n");
    return 2;
  }
  ++i;
  optimise::step_acceleration.threads = static_cast<int>(threads);
  optimise::step_acceleration.prefix_reuse = threads > 1;
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int status = apps::enter_folder_from_arguments("lens-run", argc, argv, print_help, read_thread_option);
  if (status >= 0) return status;
  control::run_requested_job();
  return 0;
}
