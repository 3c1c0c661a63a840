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
      "usage: lens-run [--plain | --threads N] [DIR]\n"
      "\n"
      "Runs one job in DIR (default: the current directory) exactly as the engine\n"
      "does on command \"1\": reads \"IN_FM.txt\" (and \"IN_FM2.txt\" for jobs 2, 3,\n"
      "5 and 6), runs the job named in the prescription and writes \"OUT_M.xls\".\n"
      "\"flag.txt\" is not touched. The model starts empty, as in a fresh engine.\n"
      "Corrections and refusals are reported on standard error; the exit status is\n"
      "0 whenever the job ran, 2 when DIR cannot be entered or the call is wrong.\n"
      "\n"
      "  --threads N  every speed-up on N threads (default: one per core): rays\n"
      "               traced in parallel and in lockstep lanes, derivative traces\n"
      "               started at the first changed surface, no derivatives traced\n"
      "               that nothing reads.\n"
      "  --plain      the reference path: one thread, every trace that the job's\n"
      "               description asks for, nothing reused.\n"
      "The report is the same, bit for bit, for every choice.\n");
}

// --threads N or --plain: how the job spreads and saves its work.
int read_speed_option(int argc, char** argv, int& i) {
  if (std::strcmp(argv[i], "--plain") == 0) {
    optimise::use_reference_path();
    return 1;
  }
  if (std::strcmp(argv[i], "--threads") != 0) return 0;
  char* end = nullptr;
  const long threads = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : 0;
  if (end == nullptr || *end != '\0' || threads < 1 || threads > 1024) {
    std::fprintf(stderr, "lens-run: --threads takes a whole number from 1 to 1024\n");
    return 2;
  }
  ++i;
  optimise::use_every_speed_up(static_cast<int>(threads));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int status = apps::enter_folder_from_arguments("lens-run", argc, argv, print_help, read_speed_option);
  if (status >= 0) return status;
  control::run_requested_job();
  return 0;
}
