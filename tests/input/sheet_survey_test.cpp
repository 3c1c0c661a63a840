// What a sheet really is: files that read without error but not as the
// spreadsheet showed them get one line each on standard error, from the
// reader itself and so from every program that loads a sheet; the cells read
// stay exactly what the tokenizer gives.
#include "input/sheet_survey.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "input/cell_grid.h"
#include "support/test_support.h"

namespace {

using test_support::ScratchDir;

// Splits at each newline and drops it. A last line without a newline is still returned, and a
// trailing newline adds no empty entry: "a\nb\n" gives two lines and "" gives none, which is what
// the silent cases count on.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The line index counts from zero, so 19 puts the tab on the twentieth line and 20 on the
// twenty-first. These two values pin the edge of the "20 lines" that the message speaks of.
std::string lines_with_tab_on(int line, int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += (i == line ? "a\tb" : "a") + std::string("\r\n");
  return bytes;
}

struct SurveyCase {
  const char* name;
  // A std::string rather than a char pointer, because several cases hold NUL bytes. Those are
  // built with an explicit length, since the plain constructor would stop at the first NUL.
  std::string bytes;
  // Pieces of each line printed, one entry per line, in order.
  std::vector<std::vector<std::string>> lines;
};

// GoogleTest finds this by argument lookup and prints the case name in place of a dump of the raw
// bytes.
void PrintTo(const SurveyCase& c, std::ostream* out) { *out << c.name; }

// An empty outer list expects silence. In the NUL case the literal is split before the 5, as a hex
// escape would otherwise take in that digit as well.
std::vector<SurveyCase> survey_cases() {
  return {
      {"tab_separated_with_cr_lf", "1\t2\r\n3\t4\r\n", {}},
      {"tab_separated_with_lf", "1\t2\n3\t4", {}},
      {"tab_on_the_twentieth_line", lines_with_tab_on(19, 30), {}},
      {"empty", "", {{"is empty"}}},
      {"utf16_little_endian",
       std::string("\xFF\xFE\x31\x00\x09\x00\x32\x00\x0D\x00\x0A\x00", 12),
       {{"UTF-16", "byte-order mark", "Text (Tab delimited)"}}},
      {"utf16_big_endian", std::string("\xFE\xFF\x00\x31\x00\x09\x00\x32\x00\x0D\x00\x0A", 12), {{"UTF-16"}}},
      {"cr_only_line_ends", "1\t2\r3\t4\r", {{"CR-only", "one row", "CR LF"}}},
      {"comma_separated", "1,2\r\n3,4\r\n", {{"does not look tab-separated", "20 lines", "commas"}}},
      {"semicolon_separated_with_decimal_commas",
       "1,5;2\r\n3;4,25\r\n",
       {{"does not look tab-separated", "semicolons, as in a semicolon-separated file"}}},
      {"utf16_without_a_mark",
       std::string("\x31\x00\x09\x00\x32\x00\x0D\x00\x0A\x00", 10),
       {{"UTF-16 text without a byte-order mark", "Unicode Text"}}},
      {"utf16_big_endian_without_a_mark", std::string("\x00\x31\x00\x09\x00\x32", 6), {{"without a byte-order mark"}}},
      {"nul_inside_a_number",
       std::string("1\t2\x00"
                   "5\r\n",
                   7),
       {{"holds 1 NUL byte;", "digits before it"}}},
      {"one_column", "1\r\n2\r\n", {{"does not look tab-separated"}}},
      {"tab_only_on_the_twenty_first_line", lines_with_tab_on(20, 30), {{"does not look tab-separated"}}},
      {"cr_only_and_no_tab", "1\r2\r", {{"CR-only"}, {"does not look tab-separated"}}},
  };
}

class SheetShape : public testing::TestWithParam<SurveyCase> {};

TEST_P(SheetShape, IsSaidOnceAndTheCellsStayAsTheTokenizerReadsThem) {
  const SurveyCase& c = GetParam();
  ScratchDir dir;
  const std::string path = dir.file("IN_FM.txt");
  test_support::write_file(path, c.bytes);
  auto grid = std::make_unique<input::CellGrid>();
  // Capture has to start before the read and end before the assertions, so that it holds the
  // reader's messages alone.
  testing::internal::CaptureStderr();
  input::read_cell_grid(path.c_str(), 30, 120, 80, *grid);
  const std::vector<std::string> printed = lines_of(testing::internal::GetCapturedStderr());

  // Fatal on purpose: the loop below indexes c.lines by the position in printed, so the two sizes
  // must agree first.
  ASSERT_EQ(printed.size(), c.lines.size()) << (printed.empty() ? "" : printed[0]);
  for (std::size_t i = 0; i < printed.size(); ++i) {
    EXPECT_NE(printed[i].find("\"" + path + "\""), std::string::npos) << printed[i];
    for (const std::string& piece : c.lines[i]) {
      EXPECT_NE(printed[i].find(piece), std::string::npos) << piece << " in " << printed[i];
    }
  }

  auto tokenized = std::make_unique<input::CellGrid>();
  // Uses the same 30, 120 and 80 as the read above, so that both grids are set up alike and a
  // difference can come from the cells read alone.
  input::clear_cell_grid(*tokenized, 30, 120, 80);
  input::CellGridTokenizer tokenizer(*tokenized);
  tokenizer.feed(reinterpret_cast<const unsigned char*>(c.bytes.data()), static_cast<long>(c.bytes.size()));
  tokenizer.finish();
  EXPECT_EQ(std::memcmp(grid->cells, tokenized->cells, sizeof grid->cells), 0);
}

// The case name becomes part of the test name, so it must be unique and hold nothing but letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, SheetShape, testing::ValuesIn(survey_cases()),
                         [](const testing::TestParamInfo<SurveyCase>& c) { return std::string(c.param.name); });

// lens-run says it too, through the same loader the engine uses.
TEST(SheetShapeFromLensRun, AnEmptyPrescriptionIsReportedAsEmpty) {
  ScratchDir dir;
  test_support::write_file(dir.file("IN_FM.txt"), "");
  const std::string out = dir.file("stdout.txt");
  const std::string err = dir.file("stderr.txt");
  test_support::run_program(LENS_RUN_PATH, "\"" + dir.path() + "\"", out, err);
  const std::vector<std::string> printed = lines_of(test_support::read_file(err));
  ASSERT_FALSE(printed.empty());
  // The quote stands directly before the file name, so this expects the bare name, where the cases
  // above expect the full path. Just the first line is checked; further output on standard error
  // is allowed.
  EXPECT_NE(printed[0].find("\"IN_FM.txt\" is empty"), std::string::npos) << printed[0];
}

}  // namespace
