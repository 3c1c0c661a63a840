// Telling the jobs' reports apart by their first line, and reading the
// numbers of their cells in every form the engine prints.
#include <gtest/gtest.h>

#include <cmath>

#include "plot/read/report_kind.h"
#include "plot/read/report_text.h"
#include "reports/report_headings.h"

namespace {

using namespace plot;

TEST(ReportReader, TellsEveryJobFromItsFirstLine) {
  const std::string wave = reports::kWavelength;
  // The wavelength heading starts the reports of both job 1 and job 4; what follows it decides.
  // Job 1 needs an integer and its suffix, job 4 a number in the engine's exponent form or NAN.
  // That is why "486.1(nm)" is foreign, and so is a heading with one tab too many.
  const struct {
    std::string first_line;
    ReportKind kind;
  } cases[] = {
      {wave + "1" + reports::kCentralBundleSuffix, ReportKind::RayTrace},
      {wave + "12" + reports::kCentralBundleSuffix, ReportKind::RayTrace},
      {wave + "4.861000E+02(nm)", ReportKind::AberrationFans},
      {wave + "NAN(nm)", ReportKind::AberrationFans},
      {reports::kCurvatureJobHeading, ReportKind::CurvatureOptimisation},
      {reports::kSpacingJobHeading, ReportKind::SpacingOptimisation},
      {reports::kOneSpacingSearchHeading, ReportKind::OneSpacingSearch},
      {reports::kTwoSpacingSearchHeading, ReportKind::TwoSpacingSearch},
      // Near misses are foreign.
      {wave + "x" + reports::kCentralBundleSuffix, ReportKind::Foreign},
      {wave + reports::kCentralBundleSuffix, ReportKind::Foreign},
      {wave + "486.1(nm)", ReportKind::Foreign},
      {std::string(reports::kCurvatureJobHeading) + "\t", ReportKind::Foreign},
      {"No\tE\tXa", ReportKind::Foreign},
      {"<html>", ReportKind::Foreign},
  };
  for (const auto& c : cases) {
    // The second line is there to show that only the first one decides.
    EXPECT_EQ(identify_report({c.first_line, "more"}), c.kind) << c.first_line;
  }
}

TEST(ReportReader, EmptyReportsAreEmpty) {
  EXPECT_EQ(identify_report(split_report_lines("")), ReportKind::Empty);
  // Lines without any text count as no report, not as a foreign one.
  EXPECT_EQ(identify_report(split_report_lines("\r\n\r\n")), ReportKind::Empty);
  EXPECT_EQ(identify_report(split_report_lines("\n")), ReportKind::Empty);
}

TEST(ReportReader, SplitsLinesAndCells) {
  // Both kinds of line end are accepted, and the last one adds no line. Empty lines in between are
  // kept, so that line numbers in errors stay true.
  EXPECT_EQ(split_report_lines("a\r\nb\r\n"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(split_report_lines("a\nb"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(split_report_lines("a\r\n\r\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
  // A tab at the end of a row opens one more, empty cell: two values give three cells. An empty
  // line still has one cell.
  EXPECT_EQ(split_report_cells("1\t2\t"), (std::vector<std::string>{"1", "2", ""}));
  EXPECT_EQ(split_report_cells(""), (std::vector<std::string>{""}));
}

TEST(ReportReader, MatchesHeadingsAroundTheirMiddle) {
  const struct {
    const char* line;
    bool matches;
    const char* middle;
  } cases[] = {
      {"<12>", true, "12"}, {"<x>", true, "x"}, {"<>", false, ""}, {"< 1>", false, ""},
      {"<12", false, ""},   {"12>", false, ""}, {"", false, ""},   {"<<>>", true, "<>"},
  };
  for (const auto& c : cases) {
    std::string middle;
    EXPECT_EQ(heading_middle(c.line, "<", ">", middle), c.matches) << c.line;
    if (c.matches) {
      EXPECT_EQ(middle, c.middle) << c.line;
    }
  }
}

TEST(ReportReader, TheCursorNamesTheLineOfEachError) {
  const std::vector<std::string> lines = {"a", "", "b"};
  ReportCursor cursor(lines);
  EXPECT_EQ(cursor.line_number(), 1);
  cursor.expect("a", "the a");
  EXPECT_FALSE(cursor.only_empty_lines_left());
  try {
    cursor.expect("x", "the x");
    // Without this, a call that throws nothing would pass unnoticed.
    ADD_FAILURE() << "no error";
  } catch (const ReportError& e) {
    EXPECT_STREQ(e.what(), "line 2: expected the x");
  }
  EXPECT_EQ(cursor.take("the b"), "b");
  EXPECT_TRUE(cursor.done());
  EXPECT_TRUE(cursor.only_empty_lines_left());
  try {
    cursor.take("more");
    ADD_FAILURE() << "no error";
  } catch (const ReportError& e) {
    // At the end, the error names the line after the last one, here 4 for three lines.
    EXPECT_STREQ(e.what(), "line 4: the report ends where more should follow");
  }
}

TEST(ReportReader, ReadsEveryNumberFormOfTheReport) {
  const struct {
    const char* cell;
    double value;
  } finite[] = {
      {"0.000000", 0.0},
      {"-0.000000", 0.0},
      {"  2.502771", 2.502771},
      {"1.234560E-03", 1.23456e-3},
      {"-8.003022E-04", -8.003022e-4},
      {"0.01", 0.01},
      {"-0.0591659", -0.0591659},
      {"5", 5.0},
  };
  for (const auto& c : finite) {
    // The start value differs from every expected one, so a call that returns true without setting
    // `v` is noticed.
    double v = 99.0;
    ASSERT_TRUE(parse_report_number(c.cell, v)) << c.cell;
    // The comparison takes -0.0 and 0.0 as equal, so the sign of a zero is not tested.
    EXPECT_DOUBLE_EQ(v, c.value) << c.cell;
  }
  for (const char* cell : {"nan", "NAN", "       nan"}) {
    double v = 0.0;
    ASSERT_TRUE(parse_report_number(cell, v)) << cell;
    EXPECT_TRUE(std::isnan(v)) << cell;
  }
  for (const char* cell : {"inf", "INF", "-inf", "-INF", "      -inf"}) {
    double v = 0.0;
    ASSERT_TRUE(parse_report_number(cell, v)) << cell;
    EXPECT_TRUE(std::isinf(v)) << cell;
    // The sign is looked up at the first character that is not a blank, since cells may be padded
    // on the left.
    EXPECT_EQ(v < 0, cell[std::string(cell).find_first_not_of(' ')] == '-') << cell;
  }
  // The C function strtod would take several of these, such as "0x1p3" and "infinity", or stop
  // early at "1.0x". The reader accepts only the forms the engine prints, and the whole cell must
  // be used up.
  for (const char* cell : {"", "   ", "1.0x", "abc", "0x1p3", "infinity", "-nan", "1 2", "1,5"}) {
    double v = 0.0;
    EXPECT_FALSE(parse_report_number(cell, v)) << cell;
  }
  int i = 0;
  EXPECT_TRUE(parse_report_integer("-12", i));
  EXPECT_EQ(i, -12);
  // Integers are read more strictly than numbers: a leading blank is refused, and so is a value
  // that does not fit into an int of 32 bits.
  for (const char* cell : {"", "-", "1.0", " 1", "99999999999"}) EXPECT_FALSE(parse_report_integer(cell, i)) << cell;
}

}  // namespace
