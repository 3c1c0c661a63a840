// Every report is compared with the prescription beside it as far as the
// report allows; a report not written from it is refused. The optimisation
// charts name their variables by surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "plot/plot_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace plot_test;
using test_support::ScratchDir;
using test_support::split_cells;

// Replaces cell (column, row), both from 0, of the sheet at `path`.
void set_cell(const std::string& path, std::size_t column, std::size_t row, const std::string& text) {
  // The sheet is taken apart into lines and cells, one cell is changed, and the whole file is
  // written back at the end. An index out of range therefore leaves the file as it was.
  const std::string sheet = test_support::read_file(path);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < sheet.size()) {
    const std::size_t end = sheet.find("\r\n", start);
    lines.push_back(sheet.substr(start, end - start));
    // A last line without "\r\n" gives npos: substr then takes what is left and the loop ends. A
    // sheet that does end in "\r\n" gets no extra empty line.
    start = end == std::string::npos ? sheet.size() : end + 2;
  }
  // ASSERT in a helper returns from the helper only; the calling test is marked as failed but runs
  // on.
  ASSERT_LT(row, lines.size());
  std::vector<std::string> cells = split_cells(lines[row]);
  ASSERT_LT(column, cells.size());
  cells[column] = text;
  lines[row].clear();
  for (std::size_t c = 0; c < cells.size(); ++c) lines[row] += (c ? "\t" : "") + cells[c];
  std::string out;
  for (const auto& line : lines) out += line + "\r\n";
  test_support::write_file(path, out);
}

// The sheet rows of surface k and the columns of its cells.
constexpr std::size_t kSurfaceRow = 17;
// Columns and rows count from 0, as set_cell expects. Surface k is at row kSurfaceRow + k: surface
// 6 is row 23, and the image surface 7 of the triplet is row 24.
constexpr std::size_t kCurvatureColumn = 2;
constexpr std::size_t kSpacingColumn = 3;
constexpr std::size_t kTagColumn = 6;

// One edit that makes the prescription disagree with a finished report, and a part of the message
// it must cause.
struct StaleCase {
  const char* name;
  const char* example;
  std::size_t column;
  std::size_t row;
  const char* text;
  const char* reason;
};

TEST(PrescriptionChecks, OptimisationReportsNotFromThePrescriptionAreRefused) {
  // Each edit touches one cell. The triplet of job 2 has its variables on surfaces 2 and 6, so a
  // tag on surface 3 makes three against the report's two columns. Cell (0, 0) holds the job
  // number. The changed curvature and spacing differ by enough to show in the digits the report
  // prints.
  const StaleCase cases[] = {
      {"job 2: another starting curvature", "triplet-curvatures", kCurvatureColumn, kSurfaceRow + 2, "-0.00806",
       "variable 1/R(0) of the first row of \"OUT_M.xls\" differs from the curvature"},
      {"job 2: one variable more", "triplet-curvatures", kTagColumn, kSurfaceRow + 3, "V",
       "has 3 variable surfaces but \"OUT_M.xls\" has 2 variable columns"},
      {"job 2: another job", "triplet-curvatures", 0, 0, "3", "names job 3 but \"OUT_M.xls\" was written by job 2"},
      {"job 3: another starting spacing", "triplet-spacings", kSpacingColumn, kSurfaceRow + 6, "40.001",
       "differs from the spacing"},
      {"job 5: one variable fewer", "triplet-search1", kTagColumn, kSurfaceRow + 6, "",
       "has 0 variable surfaces but \"OUT_M.xls\" has 1 variable columns"},
      {"job 6: a variable on the image surface", "triplet-search2", kTagColumn, kSurfaceRow + 7, "V",
       "has 2 variable surfaces but \"OUT_M.xls\" has 1 variable columns"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    ASSERT_EQ(prepare_example(c.example, dir), 0);
    // Unchanged, the report belongs to its prescription.
    ASSERT_EQ(run_lens_plot(dir.path()).status, 0);
    // The first run has drawn this picture. Without removing it, the last check of the loop would
    // find the old file and could not tell whether the refused run wrote one.
    fs::remove(dir.file("merit.svg"));
    // Only the prescription changes here, after the job has run, so the report still holds the
    // results of the old one.
    set_cell(dir.file("IN_FM.txt"), c.column, c.row, c.text);
    const PlotRun run = run_lens_plot(dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    // Whatever the mismatch is, the message must also tell the user how to get out of it.
    EXPECT_NE(run.err.find("run the job again"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir.file("merit.svg")));
  }
}

TEST(PrescriptionChecks, CurvaturesWithinThePrintedDigitsAgree) {
  // "%G" keeps six significant digits: a change below them is not a change.
  ScratchDir dir;
  ASSERT_EQ(prepare_example("triplet-curvatures", dir), 0);
  // The refused value -0.00806 above is 0.000002 away from this one, which six significant digits
  // do show. Here the difference must stay below them.
  set_cell(dir.file("IN_FM.txt"), kCurvatureColumn, kSurfaceRow + 2, "-0.0080580");
  const PlotRun run = run_lens_plot(dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
}

std::vector<std::string> merit_titles_of(const std::string& svg_path) {
  std::vector<std::string> titles;
  const XmlDocument doc = read_svg(svg_path);
  // An unreadable picture gives an empty list, which fails the callers' comparisons instead of
  // following a missing root.
  if (!doc.ok()) return titles;
  for (const auto* title : doc.root->find_all("text", "merit-title")) titles.push_back(title->all_text());
  return titles;
}

TEST(MeritTitles, VariablesAndSearchedSpacingsAreNamedBySurface) {
  // The number in a column label counts the variables from 0, not the surfaces: with variables on
  // surfaces 2 and 6, column 1/R(1) belongs to surface 6. Searched spacings come before the
  // variables.
  const struct {
    const char* example;
    std::vector<std::string> titles;  // after E
  } cases[] = {
      {"triplet-curvatures", {"1/R of surface 2 (1/mm), column 1/R(0)", "1/R of surface 6 (1/mm), column 1/R(1)"}},
      {"triplet-spacings", {"D after surface 6 (mm), column D(0)"}},
      {"triplet-search1",
       {"D1 = D after surface 4 (mm), searched; after the cycle's step", "1/R of surface 6 (1/mm), column 1/R(0)"}},
      {"triplet-search2",
       {"D1 = D after surface 4 (mm), searched; after the cycle's step",
        "D2 = D after surface 6 (mm), searched; after the cycle's step", "1/R of surface 6 (1/mm), column 1/R(0)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.example);
    ScratchDir dir;
    ASSERT_EQ(prepare_example(c.example, dir), 0);
    ASSERT_EQ(run_lens_plot(dir.path()).status, 0);
    std::vector<std::string> titles = merit_titles_of(dir.file("merit.svg"));
    // The erase below needs at least one title, since erasing from an empty vector is undefined.
    ASSERT_FALSE(titles.empty());
    // The first title is that of E, which the table leaves out.
    titles.erase(titles.begin());
    EXPECT_EQ(titles, c.titles);
  }
}

// A surface that follows a variable gets no chart of its own but is named in the title of that
// variable. Four surfaces thus share two charts, and a follower may stand before its variable, as
// surface 1 does for surface 4.
TEST(MeritTitles, PickUpsAreNamedWithTheVariableTheyFollow) {
  ScratchDir dir;
  copy_reference_case("j2_pickups", dir);
  const PlotRun run = run_lens_plot(dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(merit_titles_of(dir.file("merit.svg")),
            (std::vector<std::string>{"E, rms merit (logarithmic axis)",
                                      "1/R of surface 3 (1/mm), column 1/R(0); surface 6 follows negated",
                                      "1/R of surface 4 (1/mm), column 1/R(1); surface 1 follows"}));
}

TEST(MeritTitles, WithoutThePrescriptionTheColumnLabelsStay) {
  ScratchDir dir;
  ASSERT_EQ(prepare_example("triplet-curvatures", dir), 0);
  // The job needs the prescription, so it is removed only after the report exists. Merit charts
  // can do without it, unlike the layout of job 1.
  fs::remove(dir.file("IN_FM.txt"));
  ASSERT_EQ(run_lens_plot(dir.path()).status, 0);
  const std::vector<std::string> titles = merit_titles_of(dir.file("merit.svg"));
  EXPECT_EQ(titles, (std::vector<std::string>{"E, rms merit (logarithmic axis)", "variable 1/R(0) (1/mm)",
                                              "variable 1/R(1) (1/mm)"}));
  const XmlDocument doc = read_svg(dir.file("merit.svg"));
  ASSERT_TRUE(doc.ok());
  // The picture itself must say that the prescription was not there.
  EXPECT_NE(doc.root->all_text().find("Without \"IN_FM.txt\""), std::string::npos);
}

TEST(MeritTitles, AVariableOnTheImageSurfaceHasItsChartWithoutValues) {
  // The image surface is never optimised: its column is in the header, its
  // value in no row.
  ScratchDir dir;
  test_support::copy_file(fs::path(LENS_SOURCE_DIR).append("examples/triplet-curvatures/IN_FM.txt").string(),
                          dir.file("IN_FM.txt"));
  test_support::copy_file(fs::path(LENS_SOURCE_DIR).append("examples/triplet-curvatures/IN_FM2.txt").string(),
                          dir.file("IN_FM2.txt"));
  // The tag is set before the job runs, so report and prescription agree on three variables. The
  // same tag set after the run is refused in the job 6 case above.
  set_cell(dir.file("IN_FM.txt"), kTagColumn, kSurfaceRow + 7, "V");
  ASSERT_EQ(test_support::run_lens_run(dir.path()), 0);
  const PlotRun run = run_lens_plot(dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> titles = merit_titles_of(dir.file("merit.svg"));
  // E and the variables of surfaces 2, 6 and 7 make four titles; the last has index 2 because
  // variables count from 0.
  ASSERT_EQ(titles.size(), 4u);
  EXPECT_EQ(titles.back(), "1/R of surface 7 (1/mm), column 1/R(2)");
}

}  // namespace
