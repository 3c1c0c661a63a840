// Rewriting cells of a prescription's bytes: only the edited fields change,
// missing rows and fields are added, every other byte stays; the numbers are
// the shortest text that reads back as the double.
#include "input/optimised_prescription.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "input/cell_values.h"

namespace {

using input::CellEdit;

// Each edit is {column, row, text}, both counted from 0: {1, 1, "X"} replaces the "e" in the
// second line. The whole result is compared, so a changed tab or line end fails as surely as a
// wrong field.
TEST(ReplaceCells, ChangesOnlyTheEditedFields) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<CellEdit> edits;
    std::string expected;
  };
  // A line that exists keeps its own ending, even none, while an added row gets one. With no line
  // end to copy, as in "a", the added rows use CR LF.
  const Case cases[] = {
      {"CR LF lines", "a\tb\tc\r\nd\te\tf\r\n", {{1, 1, "X"}}, "a\tb\tc\r\nd\tX\tf\r\n"},
      {"LF lines", "a\tb\nd\te\n", {{0, 0, "X"}}, "X\tb\nd\te\n"},
      {"last field, its line end kept", "a\tb\r\nc\td\r\n", {{1, 0, "12.5"}}, "a\t12.5\r\nc\td\r\n"},
      {"two edits in a row", "0\t1\t2\t3\r\n", {{3, 0, "x"}, {1, 0, "y"}}, "0\ty\t2\tx\r\n"},
      {"a short line gets empty fields", "a\r\nb\r\n", {{3, 1, "x"}}, "a\r\nb\t\t\tx\r\n"},
      {"missing rows are added with the file's line end", "a\r\n", {{2, 2, "x"}}, "a\r\n\r\n\t\tx\r\n"},
      {"a last line without its end", "a\tb", {{1, 0, "x"}}, "a\tx"},
      {"rows past a last line without its end", "a", {{0, 1, "x"}}, "a\r\nx\r\n"},
      {"bytes after the rows kept", "a\r\nb\r\nrest\tof\r\nfile", {{0, 1, "x"}}, "a\r\nx\r\nrest\tof\r\nfile"},
      {"no edits: the same bytes", "a\t\x82\xa0\r\n\r\n\t\n", {}, "a\t\x82\xa0\r\n\r\n\t\n"},
      {"several carriage returns before the newline stay", "a\tb\r\r\n", {{1, 0, "x"}}, "a\tx\r\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(input::replace_cells(c.bytes, c.edits.data(), static_cast<int>(c.edits.size())), c.expected);
  }
}

// The line has 35 fields, 0 to 34, and only column 2 is edited, so the fields far to the right
// must come through with their tabs.
TEST(ReplaceCells, FieldsPastTheLastColumnStayInIt) {
  std::string line;
  for (int c = 0; c < 35; ++c) line += (c > 0 ? "\t" : "") + std::to_string(c);
  const CellEdit edit{2, 0, "x"};
  std::string expected = line;
  // The tabs on both sides make the search match the whole field "2", not the digit inside "12" or
  // "20".
  expected.replace(expected.find("\t2\t"), 3, "\tx\t");
  EXPECT_EQ(input::replace_cells(line + "\r\n", &edit, 1), expected + "\r\n");
}

// The fewest significant digits with which "%.*g" gives the value back.
int fewest_digits(double value) {
  // 17 significant digits are enough for any finite double, so the return after the loop is
  // reached only by a NaN, which equals nothing.
  for (int digits = 1; digits <= 17; ++digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value) return digits;
  }
  return 17;
}

// Leading and trailing zeros only place the decimal point, so they are not counted: "-0.0147"
// gives 3, and "1e22" gives 1 once its exponent is cut off.
int significant_digits(const std::string& text) {
  std::string mantissa = text.substr(0, text.find_first_of("eE"));
  std::string digits;
  for (char c : mantissa)
    if (c >= '0' && c <= '9') digits += c;
  const std::size_t first = digits.find_first_not_of('0');
  // Zero has no nonzero digit; counting it as 1 agrees with fewest_digits, where "0" already reads
  // back.
  if (first == std::string::npos) return 1;
  digits = digits.substr(first);
  return static_cast<int>(digits.find_last_not_of('0') + 1);
}

TEST(ShortestRealText, ReadsBackBitForBitWithTheFewestDigits) {
  // The list includes the smallest and largest positive doubles, and values that need many digits.
  const double values[] = {0.0,
                           1.0,
                           -2.5,
                           1.0 / 21.48,
                           0.1,
                           1e-5,
                           43.06,
                           1e22,
                           5e-324,
                           1.7976931348623157e308,
                           -0.014775925014992086,
                           123456789012345678.0};
  for (double value : values) {
    const std::string text = input::shortest_real_text(value);
    SCOPED_TRACE(text);
    const double back = input::cell_real(text.c_str());
    // Comparing bytes also tells 0.0 from -0.0, which == would not.
    EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0);
    EXPECT_TRUE(input::reads_as_plain_real(text.c_str()));
    // Digit counts are compared rather than texts, so either plain or exponent notation passes.
    EXPECT_EQ(significant_digits(text), fewest_digits(value));
  }
}

}  // namespace
