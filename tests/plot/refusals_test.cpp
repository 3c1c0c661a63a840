// Reports that cannot be drawn: lens-plot says why on standard error, exits
// with status 1 and writes no picture at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "plot/plot_test_support.h"
#include "reports/report_headings.h"

namespace {

namespace fs = std::filesystem;
using namespace plot_test;
using test_support::ScratchDir;

// Counts by extension alone and does not descend into subfolders, so a folder named "fans.svg"
// counts as a picture too.
int svg_files(const std::string& dir) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(dir)) count += entry.path().extension() == ".svg" ? 1 : 0;
  return count;
}

// Runs lens-plot on a prepared folder and checks everything a refusal promises. The folder must
// hold no .svg entry beforehand, because the last check counts old ones as well as new ones.
void expect_refusal(const std::string& dir, const std::string& reason) {
  const PlotRun run = run_lens_plot(dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  // rfind with position 0 can match only at the very start, so this tests a prefix without
  // searching the rest of the text.
  EXPECT_EQ(run.err.rfind("lens-plot: ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
  // Exactly one line end means the whole refusal is a single line; a usage text after it would
  // fail here.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(svg_files(dir), 0);
}

// The first `keep` lines of a report, as the engine ends its lines.
std::string first_lines(const std::vector<std::string>& lines, std::size_t keep) {
  std::string out;
  // The line ends are put back here because the entries of `lines` are joined without any. A
  // `keep` beyond the end gives all lines, and 0 gives an empty text.
  for (std::size_t i = 0; i < keep && i < lines.size(); ++i) out += lines[i] + "\r\n";
  return out;
}

// `bytes` is a std::string rather than a C string so that a report can contain zero bytes.
struct BrokenReport {
  const char* name;
  std::string bytes;
  const char* reason;
};

TEST(Refusals, EmptyAndForeignReports) {
  const std::string wave = reports::kWavelength;
  const BrokenReport cases[] = {
      {"empty", "", "is empty"},
      {"line ends only", "\r\n\r\n", "is empty"},
      {"text", "hello\r\nworld\r\n", "not a report of this engine"},
      {"binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "not a report of this engine"},
      {"a sheet", "No\tE\tXa\tXs\tYa\tYs\t\r\n1\t2\t3\t4\t5\t6\t\r\n", "not a report of this engine"},
      {"job 2 without header", std::string(reports::kCurvatureJobHeading) + "\r\n", "column header"},
      {"job 2 with text for E",
       std::string(reports::kCurvatureJobHeading) + "\r\nNo\tE\tXa\tXs\tYa\tYs\t\r\n1\tabc\t0\t0\t0\t0\t\r\n",
       "line 3"},
      {"job 5 without rows",
       std::string(reports::kOneSpacingSearchHeading) + "\r\nNo\tD1\tE\tXa\tXs\tYa\tYs\t1/R(0)\t\r\n", "no row"},
      {"job 4 heading only", wave + "5.876000E+02(nm)\r\n", "x-fan column header"},
      {"job 1 heading only", wave + "1" + reports::kCentralBundleSuffix + "\r\n", "ray table"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    // No prescription is written beside the report, so the expected reason has to come from the
    // report's own content.
    test_support::write_file(dir.file("OUT_M.xls"), c.bytes);
    expect_refusal(dir.path(), c.reason);
  }
}

TEST(Refusals, MissingReport) {
  ScratchDir dir;
  expect_refusal(dir.path(), "cannot read the report \"OUT_M.xls\": No such file or directory");

  // A folder in the report's place: the system's reason (it differs between
  // systems) stands after the name.
  ScratchDir other;
  fs::create_directory(other.file("OUT_M.xls"));
  const PlotRun run = run_lens_plot(other.path());
  EXPECT_EQ(run.status, 1);
  const std::string named = "cannot read the report \"OUT_M.xls\": ";
  const std::size_t at = run.err.find(named);
  // Must stop the test on failure: the index below is computed from `at` and would be meaningless
  // for npos.
  ASSERT_NE(at, std::string::npos) << run.err;
  // The character right after the name and colon must already belong to the reason; a ';' there
  // would mean that nothing was given.
  EXPECT_NE(run.err[at + named.size()], ';') << run.err;
}

TEST(Refusals, PictureThatCannotBeWrittenNamesTheReason) {
  ScratchDir dir;
  ASSERT_EQ(prepare_example("triplet-fans", dir), 0);
  // A folder occupying the picture's name makes the write fail. It would also be counted by
  // svg_files, so the checks are spelled out here instead of calling expect_refusal.
  fs::create_directory(dir.file("fans.svg"));
  const PlotRun run = run_lens_plot(dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  const std::string expected = "lens-plot: " + dir.path() + ": cannot write \"fans.svg\": ";
  EXPECT_EQ(run.err.rfind(expected, 0), 0u) << run.err;
  // More than two characters must follow the prefix, so a bare line end, even "\r\n", does not
  // pass as a reason.
  EXPECT_GT(run.err.size(), expected.size() + 2) << "no reason given: " << run.err;
}

// Job 1 writes two pictures: when the second cannot be written, the first
// keeps its old bytes and no temporary is left.
TEST(Refusals, SecondPictureThatCannotBeWrittenLeavesTheFirstAsItWas) {
  ScratchDir dir;
  ASSERT_EQ(prepare_example("triplet", dir), 0);
  // Known bytes in place of the first picture show whether the run replaced it before failing on
  // the second.
  test_support::write_file(dir.file("layout.svg"), "old layout");
  fs::create_directory(dir.file("spots.svg"));
  const PlotRun run = run_lens_plot(dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("lens-plot: " + dir.path() + ": cannot write \"spots.svg\": ", 0), 0u) << run.err;
  EXPECT_EQ(test_support::read_file(dir.file("layout.svg")), "old layout");
  EXPECT_FALSE(test_support::temporary_exists(dir.file("layout.svg")));
  EXPECT_FALSE(test_support::temporary_exists(dir.file("spots.svg")));
}

TEST(Refusals, TruncatedReports) {
  // Cut inside a wavelength's block, the layout breaks; cut between two
  // blocks, the prescription beside it has more wavelengths than the report.
  const struct {
    const char* example;
    bool inside_a_block;
    const char* reason;
  } cases[] = {
      {"triplet", true, "\"OUT_M.xls\" line "},
      {"triplet", false, "has 3 wavelengths but \"OUT_M.xls\" has 1"},
      {"triplet-fans", true, "\"OUT_M.xls\" line "},
      {"triplet-fans", false, "has 3 wavelengths but \"OUT_M.xls\" has 1"},
      {"triplet-search1", true, "\"OUT_M.xls\" line 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.example) + (c.inside_a_block ? " inside a block" : " between blocks"));
    ScratchDir dir;
    ASSERT_EQ(prepare_example(c.example, dir), 0);
    const auto lines = report_lines_of(dir.path());
    std::string cut;
    if (std::string(c.example) == "triplet-search1") {
      // A row that ends in the middle, without its last tab.
      cut = first_lines(lines, 2) + lines[2].substr(0, lines[2].size() / 2) + "\r\n";
    } else {
      // Three wavelengths of equal blocks: a third of the lines is one block.
      const std::size_t block = lines.size() / 3;
      // With 90 lines, for example, a block is 30: keeping 30 leaves one complete wavelength,
      // hence "has 1", while keeping 35 ends five lines into the second block.
      cut = first_lines(lines, c.inside_a_block ? block + 5 : block);
    }
    // Only the report is overwritten; the prescription from the example stays, and the wavelength
    // counts are compared against it.
    test_support::write_file(dir.file("OUT_M.xls"), cut);
    expect_refusal(dir.path(), c.reason);
  }
}

TEST(Refusals, ReportOfAnotherJobThanThePrescriptionNames) {
  ScratchDir dir;
  ASSERT_EQ(prepare_example("triplet", dir), 0);
  // Replaces the prescription with the one of a job 4 example while the report remains that of job
  // 1, so each file is intact and only the pair disagrees.
  test_support::copy_file(fs::path(LENS_SOURCE_DIR).append("examples/triplet-fans/IN_FM.txt").string(),
                          dir.file("IN_FM.txt"));
  expect_refusal(dir.path(), "names job 4 but \"OUT_M.xls\" was written by job 1");
}

TEST(Refusals, LayoutNeedsTheMatchingPrescription) {
  ScratchDir dir;
  ASSERT_EQ(prepare_example("triplet", dir), 0);
  fs::remove(dir.file("IN_FM.txt"));
  expect_refusal(dir.path(), "cannot read the prescription \"IN_FM.txt\": No such file or directory");

  // A prescription with one surface fewer than the report's ray tables.
  ScratchDir other;
  ASSERT_EQ(prepare_example("triplet", other), 0);
  std::string sheet = test_support::read_file(fs::path(LENS_SOURCE_DIR).append("examples/triplet/IN_FM.txt").string());
  const std::size_t at = sheet.find("surfaces\t8");
  // Guards the replacement below, which would throw for npos if the example's text ever changed.
  ASSERT_NE(at, std::string::npos);
  // The 10 is the length of "surfaces\t8": eight letters, the tab and the digit.
  sheet.replace(at, 10, "surfaces\t7");
  test_support::write_file(other.file("IN_FM.txt"), sheet);
  expect_refusal(other.path(), "not written from the prescription beside it");
}

TEST(Refusals, WrongCalls) {
  ScratchDir dir;
  // `arguments` is the whole argument text of one call, so a path brings its own quotes, and "a b"
  // counts as two arguments.
  const struct {
    std::string arguments;
    int status;
    std::string err;
  } calls[] = {
      {"\"" + dir.file("missing") + "\"", 2, "cannot enter \"" + dir.file("missing") + "\": No such file or directory"},
      {"a b", 2, "lens-plot: unexpected argument \"b\": one folder at most"},
      {"--verbose", 2, "lens-plot: unknown option \"--verbose\""},
      {"--help", 0, ""},
      {"--version", 0, ""},
  };
  for (const auto& call : calls) {
    SCOPED_TRACE(call.arguments);
    const PlotRun run = run_lens_plot_with(call.arguments, dir.path());
    EXPECT_EQ(run.status, call.status);
    EXPECT_NE(run.err.find(call.err), std::string::npos) << run.err;
    if (call.status != 0) {
      EXPECT_EQ(run.err.rfind("lens-plot: ", 0), 0u) << run.err;
    }
    // The usage text is required only for misused arguments. The missing folder is the one case
    // starting with a quote, and it is left out because the call itself is well formed.
    if (call.status == 2 && call.arguments[0] != '"') {
      EXPECT_NE(run.err.find("\nusage: lens-plot"), std::string::npos) << run.err;
    }
    if (call.arguments == "--help") {
      EXPECT_NE(run.out.find("usage: lens-plot [DIR]"), std::string::npos);
    }
    if (call.arguments == "--version") {
      // Only the leading "1." is fixed, so a later minor version does not break the test.
      EXPECT_EQ(run.out.rfind("lens-plot 1.", 0), 0u) << run.out;
    }
  }
}

}  // namespace
