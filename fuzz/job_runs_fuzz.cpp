// Fuzzes the six jobs on small sheets: the trace, the ray-trace and
// aberration reports, the fan fit, the linear solver and the optimisers.
//
// One input is split into the two sheets as for fuzz_input_loaders. Each
// sheet is read into a cell grid, its counts are bounded so that one input
// runs in milliseconds, and it is saved again as tab-separated text; every
// other cell keeps the fuzzed text, so the values the jobs see are whatever
// the loaders make of it (not-a-number, infinities, huge and negative
// counts below the bounds, variables and pick-ups anywhere); the fields of
// the prescription past the grid's columns are kept, so the extension columns
// (K, A1..A16) are fuzzed too. The model starts
// zero for every input, as in a fresh engine, and the job runs exactly as on
// command "1".
//
// Besides the sanitizers it checks that a job the prescription names leaves
// a whole report (every line ending in CR LF), that no other JOB leaves one,
// and that every job writes the same report, byte for byte, on the
// reference path and with every speed-up, on one thread and on two.
//
// Run it with absolute corpus and artifact paths: it works in a scratch
// folder of its own.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "control/job_dispatch.h"
#include "fuzz/fuzz_support.h"
#include "input/prescription_loader.h"
#include "input/settings_loader.h"
#include "optics/optical_model.h"
#include "optimise/step_acceleration.h"
#include "platform/worker_pool.h"
#include "reports/report_file.h"

namespace {

using fuzz::fail;

// Upper bounds of the counts, cell by cell: with them the longest job (two
// spacings searched, 2 x 25 merit evaluations of up to 2 curvature steps)
// traces a few ten thousand surfaces.
using fuzz::CountBound;
constexpr CountBound kPrescriptionBounds[] = {
    {2, 3, 4},   // NSCAN
    {1, 12, 6},  // NUMB
    {1, 13, 2},  // NWAVE
};
constexpr CountBound kSettingsBounds[] = {
    {2, 2, 3},  // NITER
    {2, 4, 4},  // NRAY
    {2, 7, 2},  // NINNER
    {2, 8, 1},  // NLINE
};

std::string report_bytes() {
  std::string bytes;
  std::FILE* file = std::fopen(reports::kReportFile, "rb");
  if (file == nullptr) return "(none)";
  char buffer[65536];
  std::size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, count);
  std::fclose(file);
  return bytes;
}

// One command "1" from a zero model; the report it leaves.
std::string run_job(bool every_speed_up, int threads) {
  optics::model = optics::OpticalModel{};
  if (every_speed_up) {
    optimise::use_every_speed_up(threads);
  } else {
    optimise::use_reference_path();
  }
  std::remove(reports::kReportFile);
  control::run_requested_job();
  return report_bytes();
}

void check_whole_report(const std::string& report, int job) {
  const bool names_a_job = control::job_for(job) != nullptr;
  if (!names_a_job) {
    if (report != "(none)") fail("a report was written for a JOB outside 1 to 6");
    return;
  }
  if (report == "(none)") fail("a job left no report");
  for (std::size_t i = 0; i < report.size(); ++i) {
    if (report[i] == '\n' && (i == 0 || report[i - 1] != '\r')) fail("a report line does not end in CR LF");
  }
  if (!report.empty() && report.back() != '\n') fail("the report ends inside a line");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_scratch_folder("fuzz_job_runs");
  optimise::use_reference_path();
  // Every step and scan of these small sheets on all its workers, so that
  // the threaded paths run at all.
  platform::worker_wake_cost = 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::SplitInput sheets = fuzz::split_input(data, size);
  fuzz::write_bounded_sheet(input::kPrescriptionFile, input::kPrescriptionColumns, input::kPrescriptionRows,
                            input::kPrescriptionCellWidth, kPrescriptionBounds, sheets.prescription,
                            sheets.prescription_size, true);
  fuzz::write_bounded_sheet(input::kSettingsFile, input::kSettingsColumns, input::kSettingsRows,
                            input::kSettingsCellWidth, kSettingsBounds, sheets.settings, sheets.settings_size);

  const std::string plain = run_job(false, 1);
  const int job = optics::model.JOB;
  check_whole_report(plain, job);
  if (control::job_for(job) != nullptr) {
    if (run_job(true, 1) != plain) fail("the speed-ups on one thread changed the report of a job");
    if (run_job(true, 2) != plain) fail("the speed-ups on two threads changed the report of a job");
  }
  fuzz::clear_scratch_folder();
  return 0;
}
