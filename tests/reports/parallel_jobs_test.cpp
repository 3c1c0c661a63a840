// Jobs 1 and 4 trace their rays in blocks, lanes and on every worker: a
// spot diagram of many batches and fans of the largest size, through every
// kind of surface, must give the reference path's report and model.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/job_interruption.h"
#include "support/speed_paths.h"
#include "support/test_support.h"

namespace {

using namespace test_support;

// A singlet, a tilted plate, an ideal lens and a folding flat mirror, at
// two wavelengths, scanning by `scan_mode`.
void write_system(const ScratchDir& dir, int job, int nscan, int scan_mode) {
  Sheet prescription;
  prescription.set(0, 0, std::to_string(job));
  prescription.set(2, 2, std::to_string(scan_mode)).set(2, 3, std::to_string(nscan)).set(2, 4, "2").set(2, 5, "0.02");
  prescription.set(1, 12, "8").set(1, 13, "2").set(2, 13, "0.5").set(3, 13, "0.3").set(4, 13, "0.01");
  prescription.set(8, 15, "587.6").set(9, 15, "486.1").set(8, 16, "1").set(9, 16, "1");
  struct Surface {
    int kind;
    double curv, d, sx, sy, n1, n2;
  };
  const Surface surfaces[] = {
      {0, 0, 10, 0, 0, 1, 1},    {0, 0.02, 4, 0, 0, 1.52, 1.53},
      {0, -0.01, 5, 0, 0, 1, 1}, {2, 0, 3, 0.05, -0.02, 1.6, 1.61},
      {0, 0, 30, 0, 0, 1, 1},    {1, 0, 50, 0, 0, 1, 1},
      {0, 0, 20, 0, 0, -1, -1},  {0, 0, 0, 0, 0, -1, -1},
  };
  for (int k = 0; k < 8; ++k) {
    const Surface& s = surfaces[k];
    const int row = input::surface_row(k);
    prescription.set(input::kKindColumn, row, std::to_string(s.kind)).set(input::kCurvatureColumn, row, s.curv);
    prescription.set(input::kSpacingColumn, row, s.d).set(input::kDecentreXColumn, row, s.sx);
    prescription.set(input::kDecentreYColumn, row, s.sy);
    prescription.set(input::index_column(0), row, s.n1).set(input::index_column(1), row, s.n2);
  }
  prescription.save(dir.file("IN_FM.txt"));
}

TEST(ParallelJobs, SpotDiagramOfManyBatchesIsIdenticalOnEveryPath) {
  for (int scan_mode : {1, 2, 3}) {
    SCOPED_TRACE("scan mode " + std::to_string(scan_mode));
    ScratchDir dir;
    write_system(dir, 1, scan_mode == 1 ? 160 : 7, scan_mode);  // 160: 80,000 rays, more than one batch
    EXPECT_FALSE(expect_same_outcomes(dir).empty());
  }
}

TEST(ParallelJobs, FansOfEverySizeAreIdenticalOnEveryPath) {
  for (int nscan : {-1, 0, 1, 7, 50, 60}) {
    for (int scan_mode : {1, 2}) {
      SCOPED_TRACE("NSCAN " + std::to_string(nscan) + ", scan mode " + std::to_string(scan_mode));
      ScratchDir dir;
      write_system(dir, 4, nscan, scan_mode);
      EXPECT_FALSE(expect_same_outcomes(dir).empty());
    }
  }
}

std::atomic<int> stop_checks{0};
bool stop_on_second_check() { return stop_checks.fetch_add(1) >= 1; }

// The spot blocks check for a stop on whichever worker takes them. A stop
// that arrives while the spot rows are traced (the check says stop the
// second time it runs, after its period of work) ends the job without its
// report, on every path, and the previous report stays.
TEST(ParallelJobs, StoppedSpotDiagramKeepsThePreviousReportOnEveryPath) {
  ScratchDir dir;
  write_system(dir, 1, 160, 1);
  dir.enter();
  for (const SpeedPath& path : kSpeedPaths) {
    SCOPED_TRACE(path.name);
    write_file(dir.file("OUT_M.xls"), "previous");
    stop_checks.store(0);
    platform::clear_job_stop();
    platform::install_stop_check(stop_on_second_check);
    optics::model = optics::OpticalModel{};
    use_speed_path(path);
    control::run_requested_job();
    use_default_speed();
    platform::install_stop_check(nullptr);
    EXPECT_TRUE(platform::job_was_stopped());
    EXPECT_EQ(stop_checks.load(), 2);  // latched: every later block hears it without checking
    EXPECT_EQ(read_file(dir.file("OUT_M.xls")), "previous");
    platform::clear_job_stop();
  }
}

}  // namespace
