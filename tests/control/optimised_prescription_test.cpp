// "OUT_FM.txt" after the optimisation jobs of the reference cases: it reads
// back as the lens the job left, bit for bit; every byte but the changed
// curvature and spacing cells is that of "IN_FM.txt"; the report is the
// reference's. Jobs 1 and 4 and a job without its report leave an earlier
// one alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "control/job_dispatch.h"
#include "input/cell_values.h"
#include "input/loader_fixture.h"
#include "input/optimised_prescription.h"
#include "input/prescription_loader.h"
#include "numerics/linear_solver.h"
#include "optics/optical_model.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace test_support;

// Compares the stored bytes, so -0.0 and 0.0 differ although == calls them equal, and a NaN
// matches a NaN of the same bits although == would not.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The model and the linear system are globals that outlive a run. Both are reset before each job
// or load, or values left by the last one could pass for values just read.
void fresh_engine() {
  optics::model = optics::OpticalModel{};
  numerics::linear_system = numerics::LinearSystem{};
}

// Lines with their ends, so that a changed line end shows.
std::vector<std::string> lines_with_ends(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    // The end is taken one past the '\n', so "a\r\nb" gives "a\r\n" and "b". A last line without
    // '\n' runs to the end of the bytes, and empty input gives no lines.
    std::size_t end = bytes.find('\n', start);
    end = end == std::string::npos ? bytes.size() : end + 1;
    lines.push_back(bytes.substr(start, end - start));
    start = end;
  }
  return lines;
}

// Works on its own copy of the line and strips the line end first; otherwise the '\r' and '\n'
// would count as part of the last cell.
std::vector<std::string> fields_of(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return split_cells(line);
}

std::string line_end(const std::string& line) {
  // For "x\r\n" the last other character is at 0, so "\r\n" is returned. A line made only of line
  // end characters finds none and is returned whole; an unended line gives "".
  const std::size_t end = line.find_last_not_of("\r\n");
  return end == std::string::npos ? line : line.substr(end + 1);
}

std::vector<std::string> optimisation_cases() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(LENS_GOLDEN_DIR)) {
    const std::string name = entry.path().filename().string();
    // A case needs both its prescription and its expected report. rfind with position 0 can match
    // only at the start, so it tests the name's prefix.
    if (fs::exists(entry.path() / "IN_FM.txt") && fs::exists(entry.path() / "expected_OUT_M.xls") &&
        (name.rfind("j2", 0) == 0 || name.rfind("j3", 0) == 0 || name.rfind("j5", 0) == 0 || name.rfind("j6", 0) == 0))
      names.push_back(name);
  }
  // directory_iterator gives no fixed order; sorting makes the cases run in the same order
  // everywhere.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(OptimisedPrescription, EveryOptimisationCaseReadsBackAsTheLensTheJobLeft) {
  const std::vector<std::string> cases = optimisation_cases();
  // With a wrong or empty reference folder the loop below would check nothing and still pass.
  ASSERT_GE(cases.size(), 8u);
  for (const std::string& name : cases) {
    SCOPED_TRACE(name);
    const fs::path source = fs::path(LENS_GOLDEN_DIR) / name;
    ScratchDir dir;
    copy_file((source / "IN_FM.txt").string(), dir.file("IN_FM.txt"));
    copy_file((source / "IN_FM2.txt").string(), dir.file("IN_FM2.txt"));
    dir.enter();
    fresh_engine();
    input_test::capture_printed(control::run_requested_job);
    EXPECT_EQ(read_file(dir.file("OUT_M.xls")), read_file((source / "expected_OUT_M.xls").string()));
    const int surfaces = optics::model.NUMB;
    // Copied out now, because fresh_engine() resets the model before the second load.
    std::vector<double> curvature(optics::model.CURV, optics::model.CURV + surfaces);
    std::vector<double> spacing(optics::model.D, optics::model.D + surfaces);
    ASSERT_TRUE(file_exists(dir.file("OUT_FM.txt")));
    const std::string original = read_file(dir.file("IN_FM.txt"));
    const std::string optimised = read_file(dir.file("OUT_FM.txt"));

    // Loaded as a prescription, it is the lens the job left.
    ScratchDir again;
    // The optimised sheet takes the input's name in a second folder, since load_prescription is
    // given no path.
    write_file(again.file("IN_FM.txt"), optimised);
    again.enter();
    fresh_engine();
    input_test::capture_printed(input::load_prescription);
    // Fatal, because the loop below indexes the two saved vectors by this count.
    ASSERT_EQ(optics::model.NUMB, surfaces);
    int changed = 0;
    for (int k = 0; k < surfaces; ++k) {
      EXPECT_TRUE(same_bits(optics::model.CURV[k], curvature[k])) << "curvature of surface " << k;
      EXPECT_TRUE(same_bits(optics::model.D[k], spacing[k])) << "spacing of surface " << k;
    }

    // Byte for byte the prescription, but for the cells the job changed.
    const std::vector<std::string> before = lines_with_ends(original);
    const std::vector<std::string> after = lines_with_ends(optimised);
    // Rows are compared pairwise by index, so a differing count must stop the test here.
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t row = 0; row < before.size(); ++row) {
      if (before[row] == after[row]) continue;
      // Checked apart from the cells, because fields_of() drops the line end.
      EXPECT_EQ(line_end(before[row]), line_end(after[row])) << "row " << row;
      const std::vector<std::string> old_fields = fields_of(before[row]);
      const std::vector<std::string> new_fields = fields_of(after[row]);
      ASSERT_EQ(old_fields.size(), new_fields.size()) << "row " << row;
      // Turns a row of the sheet into a surface index; rows above the first surface give a
      // negative k, which the assertion below rejects if one of their cells changed.
      const int k = static_cast<int>(row) - input::kFirstSurfaceRow;
      for (std::size_t column = 0; column < old_fields.size(); ++column) {
        if (old_fields[column] == new_fields[column]) continue;
        ++changed;
        const bool is_curvature = column == static_cast<std::size_t>(input::kCurvatureColumn);
        // Must stay fatal and come before the lookup: k indexes curvature and spacing on the next
        // line.
        ASSERT_TRUE(k >= 0 && k < surfaces && (is_curvature || column == input::kSpacingColumn))
            << "cell (" << column << "," << row << ") changed";
        const double left = is_curvature ? curvature[k] : spacing[k];
        // A cell whose value did not change must keep its original text. If "0.10" came back as
        // "0.1", the texts would differ but the values would be the same bits, and this fails.
        EXPECT_FALSE(same_bits(input::cell_real(old_fields[column].c_str()), left))
            << "cell (" << column << "," << row << ") rewritten with the value it had";
        EXPECT_EQ(new_fields[column], input::shortest_real_text(left));
      }
    }
    // Without this, a sheet copied through unchanged would pass each check in the row loop.
    EXPECT_GT(changed, 0);
  }
}

TEST(OptimisedPrescription, OnlyAnOptimisationWithItsReportWritesIt) {
  const std::string earlier = "an earlier OUT_FM.txt\r\n";
  struct Case {
    const char* what;
    const char* reference;
    bool report_blocked;  // a folder in the report's place
    bool written;
  };
  for (const Case& c :
       {Case{"job 1", "j1_doublet", false, false}, Case{"job 4", "j4_singlet", false, false},
        Case{"job 2 without its report", "j2_singlet", true, false}, Case{"job 2", "j2_singlet", false, true}}) {
    SCOPED_TRACE(c.what);
    const fs::path source = fs::path(LENS_GOLDEN_DIR) / c.reference;
    ScratchDir dir;
    // The settings sheet is copied only where the reference case has one.
    for (const char* file : {"IN_FM.txt", "IN_FM2.txt"})
      if (fs::exists(source / file)) copy_file((source / file).string(), dir.file(file));
    // Put there before the run, so that an untouched file can be told from a rewritten one by its
    // content.
    write_file(dir.file("OUT_FM.txt"), earlier);
    if (c.report_blocked) fs::create_directory(dir.file("OUT_M.xls"));
    dir.enter();
    fresh_engine();
    input_test::capture_printed(control::run_requested_job);
    EXPECT_EQ(read_file(dir.file("OUT_FM.txt")) != earlier, c.written);
    // Holds for all four cases, whether the sheet was written or not.
    EXPECT_FALSE(temporary_exists(dir.file("OUT_FM.txt")));
  }
}

TEST(OptimisedPrescription, AFolderInItsPlaceIsRefusedAndTheReportStays) {
  const fs::path source = fs::path(LENS_GOLDEN_DIR) / "j3_singlet";
  ScratchDir dir;
  for (const char* file : {"IN_FM.txt", "IN_FM2.txt"}) copy_file((source / file).string(), dir.file(file));
  // A folder under the output's name cannot be replaced by a regular file, which makes this write
  // fail while the report's can succeed.
  fs::create_directory(dir.file("OUT_FM.txt"));
  dir.enter();
  fresh_engine();
  const auto printed = input_test::capture_printed(control::run_requested_job);
  EXPECT_EQ(read_file(dir.file("OUT_M.xls")), read_file((source / "expected_OUT_M.xls").string()));
  EXPECT_TRUE(fs::is_directory(dir.file("OUT_FM.txt")));
  bool told = false;
  // One error line naming the file in quotes is enough; its wording and position are left open.
  for (const std::string& line : printed.error_lines) told = told || line.find("\"OUT_FM.txt\"") != std::string::npos;
  EXPECT_TRUE(told);
}

}  // namespace

// A job that diverges leaves values that are not finite; they are written as
// a report writes them and read back as what the job left.
TEST(OptimisedPrescription, ValuesThatAreNotFiniteReadBack) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Both NaN signs are expected as "nan", so the text loses the sign, while "-0" keeps it.
  const struct {
    double value;
    const char* text;
  } cases[] = {{inf, "inf"}, {-inf, "-inf"}, {nan, "nan"}, {-nan, "nan"}, {-0.0, "-0"}, {0.1, "0.1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = input::shortest_real_text(c.value);
    EXPECT_EQ(text, c.text);
    const double read = input::cell_real(text.c_str());
    // True only for NaN. Its sign is not in the text, so the value read back is checked just for
    // being NaN, not bit for bit.
    if (c.value != c.value) {
      EXPECT_NE(read, read);
    } else {
      // Bits rather than ==, so that "-0" read back as 0.0 would fail.
      EXPECT_TRUE(same_bits(read, c.value));
    }
  }
}
