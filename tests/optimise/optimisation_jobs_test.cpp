// Jobs 2 and 3 run end to end through lens-run on sheets written by the
// test: the heading, the column header with one label per variable, one row
// per iteration, number formats and trailing tabs; and one real design whose
// merit must fall by orders of magnitude.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "optimise_fixtures.h"
#include "reports/report_headings.h"

namespace {

using test_support::report_lines;
using test_support::split_cells;

std::vector<std::string> run_job(const optimise_test::LensSystem& lens,
                                 const optimise_test::OptimiserSettings& settings,
                                 std::string* whole_report = nullptr) {
  test_support::ScratchDir dir;
  optimise_test::save_inputs(dir, lens, settings);
  EXPECT_EQ(test_support::run_lens_run(dir.path()), 0);
  const std::string report = test_support::read_file(dir.file("OUT_M.xls"));
  if (whole_report != nullptr) *whole_report = report;
  return report_lines(report);
}

// The whole cell has to match: one digit, six decimals, a capital E, a sign and two or three
// exponent digits. So 5.000000E+00 passes, while -0.008 and NAN do not.
bool is_exponent_form(const std::string& cell) {
  static const std::regex form("-?[0-9]\\.[0-9]{6}E[+-][0-9]{2,3}");
  return std::regex_match(cell, form);
}

optimise_test::OptimiserSettings triplet_settings(int niter) {
  optimise_test::OptimiserSettings settings;
  settings.niter = niter;
  settings.delta = 1e-5;
  settings.rays = optimise_test::rays_to_axis();
  return settings;
}

struct JobCase {
  int job;
  const char* heading;
  const char* labels;
  // Kept as text, so that the comparison covers the number format as well as the value.
  std::vector<std::string> first_values;  // the loaded values of surfaces 2, 5, 7
};

const JobCase kJobCases[] = {
    {2, reports::kCurvatureJobHeading, "1/R(0)\t1/R(1)\t1/R(2)\t", {"-0.008", "0.003", "0.01"}},
    {3, reports::kSpacingJobHeading, "D(0)\tD(1)\tD(2)\t", {"5.000000E+00", "2.250000E+00", "2.000000E+00"}},
};

TEST(OptimisationJobs, VariablesOnSurfacesTwoFiveSevenAreLabelledByOrdinal) {
  for (const JobCase& c : kJobCases) {
    SCOPED_TRACE("job " + std::to_string(c.job));
    optimise_test::LensSystem lens = optimise_test::ten_surface_triplet();
    lens.job = c.job;
    std::string report;
    const auto lines = run_job(lens, triplet_settings(3), &report);
    // Two header lines and three iterations. This stops the test before the indexing below can run
    // past the end.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(report.substr(report.size() - 2), "\r\n");
    EXPECT_EQ(lines[0], c.heading);
    EXPECT_EQ(lines[1], std::string("No\tE\tXa\tXs\tYa\tYs\t") + c.labels);
    for (int a = 1; a <= 3; ++a) {
      const auto cells = split_cells(lines[1 + a]);
      // The number, five statistics, three variables and the empty cell after the trailing tab
      // make ten.
      ASSERT_EQ(cells.size(), 10u) << lines[1 + a];
      EXPECT_EQ(cells[0], std::to_string(a));
      for (int i = 1; i <= 5; ++i) EXPECT_TRUE(is_exponent_form(cells[i])) << cells[i];
      EXPECT_EQ(cells[9], "") << "every row ends in a tab";
      // Job 2 prints its variables in a shorter form, such as 0.01, so only the spacings of job 3
      // can be held to the exponent form.
      if (c.job == 3) {
        for (int i = 6; i <= 8; ++i) EXPECT_TRUE(is_exponent_form(cells[i])) << cells[i];
      }
    }
    // The first row shows the variables as loaded, before any step is applied; the effect of the
    // first step appears in the second row.
    const auto first = split_cells(lines[2]);
    EXPECT_EQ(std::vector<std::string>(first.begin() + 6, first.begin() + 9), c.first_values);
    const auto second = split_cells(lines[3]);
    EXPECT_NE(second[6] + second[7] + second[8], first[6] + first[7] + first[8]) << "the step moved the variables";
    EXPECT_NE(second[1], first[1]);
  }
}

TEST(OptimisationJobs, WithoutVariablesRowsDifferOnlyInTheirNumber) {
  for (int job : {2, 3}) {
    SCOPED_TRACE("job " + std::to_string(job));
    optimise_test::LensSystem lens = optimise_test::ten_surface_triplet();
    lens.job = job;
    // Removes the variable tags from surfaces 2, 5 and 7, so no step can change the design.
    for (auto& s : lens.surfaces) s.tag = "";
    lens.surfaces[4].tag = "P";  // a pick-up of a fixed surface changes nothing here
    lens.surfaces[4].link = 2;
    const auto lines = run_job(lens, triplet_settings(3));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "No\tE\tXa\tXs\tYa\tYs\t");
    const auto reference = split_cells(lines[2]);
    // With no variables a row is the number, five statistics and the empty cell after the last
    // tab.
    ASSERT_EQ(reference.size(), 7u) << lines[2];
    EXPECT_EQ(reference[6], "");
    for (int a = 1; a <= 3; ++a) {
      auto cells = split_cells(lines[1 + a]);
      EXPECT_EQ(cells[0], std::to_string(a));
      // Overwriting the iteration number lets the whole rows be compared as text, so a change in
      // any statistic shows up.
      cells[0] = reference[0];
      EXPECT_EQ(cells, reference);
    }
  }
}

TEST(OptimisationJobs, NoIterationWritesTheTwoHeaderLinesOnly) {
  for (int job : {2, 3}) {
    for (int niter : {0, -2}) {
      SCOPED_TRACE("job " + std::to_string(job) + ", NITER " + std::to_string(niter));
      optimise_test::LensSystem lens = optimise_test::ten_surface_triplet();
      lens.job = job;
      std::string report;
      const auto lines = run_job(lens, triplet_settings(niter), &report);
      ASSERT_EQ(lines.size(), 2u);
      EXPECT_EQ(lines[1].substr(0, 5), "No\tE\t");
      // The raw text must stop right after the tab and line end of the label line, which rules out
      // a partly written row.
      EXPECT_EQ(report.substr(report.size() - 3), "\t\r\n");
    }
  }
}

TEST(OptimisationJobs, VariableOnTheLastSurfaceHasALabelButNoValue) {
  for (int job : {2, 3}) {
    SCOPED_TRACE("job " + std::to_string(job));
    optimise_test::LensSystem lens = optimise_test::ten_surface_triplet();
    lens.job = job;
    // Index 9 is the last of the ten surfaces. Together with 2, 5 and 7 it becomes the fourth
    // variable, labelled with ordinal 3.
    lens.surfaces[9].tag = "V";
    const auto lines = run_job(lens, triplet_settings(2));
    ASSERT_EQ(lines.size(), 4u);
    const std::string prefix = job == 2 ? "1/R" : "D";
    EXPECT_EQ(lines[1],
              "No\tE\tXa\tXs\tYa\tYs\t" + prefix + "(0)\t" + prefix + "(1)\t" + prefix + "(2)\t" + prefix + "(3)\t");
    const auto first = split_cells(lines[2]);
    // Four labels but only three values: 1 + 5 + 3 cells and the empty one make ten, where a
    // fourth value would give eleven.
    ASSERT_EQ(first.size(), 10u) << lines[2];
    EXPECT_EQ(first[9], "");
    EXPECT_TRUE(is_exponent_form(first[1])) << first[1];
    // Its row and column of the normal matrix are zero, so the step is not a
    // number and the second row shows it.
    const auto second = split_cells(lines[3]);
    ASSERT_EQ(second.size(), 10u) << lines[3];
    // The variables are solved for together, so the one without effect spoils the other three as
    // well.
    EXPECT_EQ(std::vector<std::string>(second.begin() + 6, second.begin() + 9), std::vector<std::string>(3, "NAN"));
  }
}

TEST(OptimisationJobs, PickUpOfNoSurfaceIsReportedAndActsAsFixed) {
  for (int job : {2, 3, 5, 6}) {
    // One index below the table, one just past the last surface (9), and one far outside.
    for (int link : {-1, 10, 5000}) {
      SCOPED_TRACE("job " + std::to_string(job) + ", LINK " + std::to_string(link));
      optimise_test::LensSystem lens = optimise_test::ten_surface_triplet();
      lens.job = job;
      lens.di1 = 4;
      lens.di2 = 6;
      optimise_test::OptimiserSettings settings = triplet_settings(2);
      settings.ninner = 1;
      settings.dstep = 0.2;
      lens.surfaces[3].tag = "";
      // The baseline is the same lens with surface 3 untagged. Both runs go in-process because
      // that captures standard error, and each starts from a reset model, so nothing carries over
      // between them.
      const optimise_test::JobRun fixed = optimise_test::run_in_process(lens, settings);
      // Jobs 2 and 6 get the P tag, jobs 3 and 5 the M tag.
      lens.surfaces[3].tag = job % 2 == 0 ? "P" : "M";
      lens.surfaces[3].link = link;
      const optimise_test::JobRun linked = optimise_test::run_in_process(lens, settings);
      EXPECT_EQ(fixed.errors, "");
      // Exactly one message per run, even where the job makes several passes over the lens.
      EXPECT_EQ(std::count(linked.errors.begin(), linked.errors.end(), '\n'), 1) << linked.errors;
      EXPECT_EQ(linked.lines, fixed.lines);
      // At least one data row must exist, or the equality above could hold on headers alone.
      EXPECT_GE(linked.lines.size(), 3u);
    }
  }
}

// Reads the E column of every row after the two header lines. A printed NAN becomes a NaN here, so
// a diverged run stays visible to the caller.
std::vector<double> merits(const std::vector<std::string>& lines) {
  std::vector<double> e;
  for (std::size_t i = 2; i < lines.size(); ++i) e.push_back(std::strtod(split_cells(lines[i])[1].c_str(), nullptr));
  return e;
}

// An air-spaced doublet at about F/10 whose focus lies well off the image
// plane. The two curvatures of the crown element vary, which sets both the
// focus and the spherical aberration: the rays at up to 4.5 mm from the axis
// can all be brought to the axis on the image plane, and the merit falls
// from about 1 to a few micrometres.
TEST(OptimisationJobs, DoubletOutOfFocusConvergesInAFewIterations) {
  optimise_test::LensSystem lens;
  lens.job = 2;
  lens.waves = {587.6};
  lens.weights = {1};
  lens.surfaces = {
      {0, 0, 5, "", 0, {1}},           {0, 0.016, 4, "V front", 0, {1.5168}}, {0, -0.012, 0.5, "V", 0, {1}},
      {0, -0.013, 2, "", 0, {1.6477}}, {0, -0.002, 95, "", 0, {1}},           {0, 0, 0, "", 0, {1}},
  };
  optimise_test::OptimiserSettings settings;
  settings.niter = 6;
  settings.delta = 1e-6;
  // The scale of 1.5 turns the largest ray height of 3 into 4.5 mm.
  settings.rays = optimise_test::rays_to_axis(1.5);
  const auto lines = run_job(lens, settings);
  ASSERT_EQ(lines.size(), 8u);
  const std::vector<double> e = merits(lines);
  for (double value : e) ASSERT_TRUE(std::isfinite(value));
  EXPECT_GT(e[0], 0.1);
  // Row four is the state after three steps, since row one is the loaded design.
  EXPECT_LT(e[3], e[0] * 1e-4) << lines[5];
  // The small relative slack allows for rounding once the merit has settled and further steps
  // barely change it.
  for (std::size_t a = 1; a < e.size(); ++a) EXPECT_LE(e[a], e[a - 1] * (1 + 1e-6)) << "iteration " << a + 1;
}

TEST(OptimisationJobs, BundledTripletExampleConverges) {
  // The sheets are copied to a scratch directory, so the run writes its report there and not into
  // the source tree.
  const std::string example = std::string(LENS_SOURCE_DIR) + "/examples/triplet-curvatures";
  test_support::ScratchDir dir;
  test_support::copy_file(example + "/IN_FM.txt", dir.file("IN_FM.txt"));
  test_support::copy_file(example + "/IN_FM2.txt", dir.file("IN_FM2.txt"));
  ASSERT_EQ(test_support::run_lens_run(dir.path()), 0);
  const auto lines = report_lines(test_support::read_file(dir.file("OUT_M.xls")));
  const std::vector<double> e = merits(lines);
  // Guards the access to e[3] below, as the iteration count comes from the example's own settings.
  ASSERT_GE(e.size(), 4u);
  EXPECT_LT(e[3], e[0] / 100);
  for (std::size_t a = 1; a < e.size(); ++a) EXPECT_LE(e[a], e[a - 1]) << "iteration " << a + 1;
}

}  // namespace
