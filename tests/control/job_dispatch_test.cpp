// The dispatcher reads the sheets for the job: the prescription always, the
// settings after it for the optimisation jobs only. Seen from outside through
// the lines the loaders print and the report the job leaves.
#include "control/job_dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/control_fixtures.h"
#include "input/loader_fixture.h"
#include "numerics/linear_solver.h"
#include "optics/optical_model.h"
#include "support/lens_fixture.h"
#include "support/test_support.h"

namespace {

using namespace test_support;

struct DispatchRun {
  std::vector<std::string> error_lines;
  std::string report;
};

// One command "1" in a folder with `lens` as the prescription and no
// settings sheet, on a fresh model.
DispatchRun run_without_settings(const Lens& lens) {
  ScratchDir dir;
  save_prescription(dir, lens);
  dir.enter();
  optics::model = optics::OpticalModel{};
  numerics::linear_system = numerics::LinearSystem{};
  DispatchRun run;
  run.error_lines = input_test::capture_printed(control::run_requested_job).error_lines;
  if (file_exists(dir.file("OUT_M.xls"))) run.report = read_file(dir.file("OUT_M.xls"));
  return run;
}

bool mentions(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }

TEST(JobDispatch, OnlyTheOptimisationJobsReadTheSettings) {
  struct Case {
    int job;
    bool reads_settings;
  };
  for (const Case c : {Case{1, false}, Case{2, true}, Case{3, true}, Case{4, false}, Case{5, true}, Case{6, true},
                       Case{0, false}, Case{7, false}}) {
    SCOPED_TRACE("job " + std::to_string(c.job));
    const DispatchRun run = run_without_settings(control_test::one_plane_lens(c.job));
    if (c.reads_settings) {
      ASSERT_EQ(run.error_lines.size(), 1u);
      EXPECT_TRUE(mentions(run.error_lines[0], "\"IN_FM2.txt\"")) << run.error_lines[0];
    } else {
      EXPECT_TRUE(run.error_lines.empty()) << run.error_lines.front();
    }
    EXPECT_EQ(!run.report.empty(), c.job >= 1 && c.job <= 6);
  }
}

// The prescription is read first: its correction comes before the line of
// the missing settings sheet.
TEST(JobDispatch, ThePrescriptionIsReadBeforeTheSettings) {
  Lens lens = control_test::one_plane_lens(2);
  Sheet sheet = prescription_sheet(lens);
  sheet.set(1, 13, "25");  // NWAVE above 20: corrected, with one line
  ScratchDir dir;
  sheet.save(dir.file("IN_FM.txt"));
  dir.enter();
  optics::model = optics::OpticalModel{};
  const std::vector<std::string> lines = input_test::capture_printed(control::run_requested_job).error_lines;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(mentions(lines[0], "NWAVE")) << lines[0];
  EXPECT_TRUE(mentions(lines[1], "\"IN_FM2.txt\"")) << lines[1];
}

}  // namespace
