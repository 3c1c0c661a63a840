// Number cells that do not read as they look: each loader names them on
// standard error, one line per cell, and reads them exactly as before.
#include "input/number_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "input/cell_values.h"
#include "input/prescription_loader.h"
#include "input/settings_loader.h"
#include "loader_fixture.h"
#include "optics/optical_model.h"
#include "support/test_support.h"

namespace {

using input_test::capture_printed;
using input_test::LoaderTest;
using input_test::Printed;
using optics::model;
using test_support::Sheet;

// Letters count without a zero digit: Z is column 25, then AA is 26, AZ is 51 and BA is 52. Rows
// are simply one higher than the zero-based index.
TEST(SpreadsheetCellName, NamesColumnsByLettersAndRowsFromOne) {
  const struct {
    int column, row;
    const char* name;
  } cases[] = {
      {0, 0, "A1"},       {2, 4, "C5"},       {25, 0, "Z1"},  {26, 0, "AA1"},
      {27, 116, "AB117"}, {29, 119, "AD120"}, {51, 1, "AZ2"}, {52, 1, "BA2"},
  };
  for (const auto& c : cases) {
    char name[16];
    input::spreadsheet_cell_name(c.column, c.row, name, sizeof name);
    EXPECT_STREQ(name, c.name) << c.column << "," << c.row;
  }
}

// A prescription whose every number cell is plain: one surface, one
// wavelength.
Sheet plain_prescription() {
  // Each prescription case replaces one cell of this sheet. Since the sheet alone prints nothing,
  // a line on standard error can only come from the replaced cell.
  Sheet sheet;
  sheet.set(0, 0, "1").set(2, 2, "0").set(2, 3, "3").set(2, 4, "0.5").set(1, 12, "2").set(1, 13, "1");
  sheet.set(8, 15, "587.6").set(8, 16, "1");
  sheet.set(1, 17, "0").set(2, 17, "0").set(3, 17, "10").set(6, 17, "lens").set(8, 17, "1.5");
  sheet.set(1, 18, "0").set(2, 18, "0").set(3, 18, "0").set(8, 18, "1");
  return sheet;
}

// The silent base for the settings cases. Cell (2,4) gives the number of rows read from row 15 on;
// the test of the twenty-line limit raises it to 30.
Sheet plain_settings() {
  Sheet sheet;
  sheet.set(2, 2, "5").set(2, 3, "0.001").set(2, 4, "1").set(2, 5, "1").set(2, 6, "1");
  sheet.set(1, 15, "0").set(2, 15, "1").set(3, 15, "0").set(4, 15, "0");
  return sheet;
}

// Selects the base sheet, the file it is saved as and the loader that is run.
enum class Sheets { Prescription, Settings };
// Selects the conversion that gives the expected value, cell_integer or cell_real; it must match
// how the loader reads that cell.
enum class Kind { Integer, Real };

// One replaced cell with the field it ends up in and the line expected. `name` becomes part of the
// test's name, so it must be unique and hold only letters, digits and underscores.
struct CellCase {
  const char* name;
  Sheets sheet;
  int column, row;
  std::string text;
  Kind kind;
  std::function<double()> field;  // the model field the cell sets
  // Empty: the cell reads as it looks and nothing is printed. Otherwise the
  // pieces the one line must hold besides the file, the cell and the value.
  std::vector<std::string> line;
};

// The lambdas read the global model only when called, after the load; the table itself is built
// before any test runs. Integer fields are widened to double, which holds every 32-bit value
// exactly.
std::vector<CellCase> cell_cases() {
  const auto JOB = [] { return double(model.JOB); };
  const auto NSCAN = [] { return double(model.NSCAN); };
  const auto NUMB = [] { return double(model.NUMB); };
  const auto SCANX = [] { return model.SCANX; };
  const auto CURV0 = [] { return model.CURV[0]; };
  const auto D0 = [] { return model.D[0]; };
  const auto LINK0 = [] { return double(model.LINK[0]); };
  const auto WAVE0 = [] { return model.WAVE[0]; };
  const auto NITER = [] { return double(model.NITER); };
  const auto X00 = [] { return model.X0[0]; };
  // The cell is 72 bytes long; the line shows the first 40, "12" and 38 letters, followed by dots.
  const std::string long_text = "12" + std::string(70, 'm');
  const std::string long_text_shown = "\"12" + std::string(38, 'm') + "...\"";  // 40 bytes of the cell
  const Sheets P = Sheets::Prescription;
  const Sheets S = Sheets::Settings;
  // The first piece is usually the cell as the line shows it: quotes get a backslash and
  // unprintable bytes become \x and two digits. The bytes 82 50 82 4F thus appear as \x82P\x82O,
  // since 50 and 4F are the letters P and O. A comma is judged by what follows: "0,5" is a decimal
  // comma, "1,043.06" a thousands separator, and "1,043" could be either.
  return {
      {"byte_order_mark", P, 0, 0, "\xEF\xBB\xBF\x31", Kind::Integer, JOB, {"\"\\xEF\\xBB\\xBF1\"", "byte-order mark"}},
      {"fraction_in_a_count", P, 2, 3, "3.0", Kind::Integer, NSCAN, {"\"3.0\"", "fraction"}},
      {"exponent_in_a_count", P, 2, 3, "1e2", Kind::Integer, NSCAN, {"\"1e2\"", "exponent"}},
      {"count_beyond_32_bits", P, 2, 3, "4294967298", Kind::Integer, NSCAN, {"\"4294967298\"", "range"}},
      {"count_with_words", P, 1, 12, " 2 surfaces", Kind::Integer, NUMB, {"\" 2 surfaces\"", "unit"}},
      {"decimal_comma", P, 2, 4, "0,5", Kind::Real, SCANX, {"\"0,5\"", "decimal comma"}},
      {"comma_separated_line", P, 0, 0, "1,,,", Kind::Integer, JOB, {"\"1,,,\"", "a comma after the number"}},
      {"utf16_mark", P, 3, 17, "\xFF\xFE\x31", Kind::Real, D0, {"\"\\xFF\\xFE1\"", "UTF-16 byte-order mark"}},
      {"quoted_number", P, 2, 17, "\"0.02\"", Kind::Real, CURV0, {"\"\\\"0.02\\\"\"", "quotes"}},
      {"unit", P, 3, 17, "10mm", Kind::Real, D0, {"\"10mm\"", "unit"}},
      {"unit_after_blank", P, 8, 15, "587.6 nm", Kind::Real, WAVE0, {"\"587.6 nm\"", "unit"}},
      {"two_decimal_points", P, 3, 17, "1.2.3", Kind::Real, D0, {"\"1.2.3\"", "decimal point"}},
      {"letters_only", P, 3, 17, "ten", Kind::Real, D0, {"\"ten\"", "no number"}},
      {"shift_jis_digits", P, 3, 17, "\x82\x50\x82\x4f", Kind::Real, D0, {"\"\\x82P\\x82O\"", "full-width digits"}},
      {"utf8_full_width_digits", P, 3, 17, "\xEF\xBC\x91\xEF\xBC\x90", Kind::Real, D0, {"full-width digits"}},
      {"thousands_separator", P, 3, 17, "1,043.06", Kind::Real, D0, {"\"1,043.06\"", "(a thousands separator)"}},
      {"thousands_or_decimal", P, 3, 17, "1,043", Kind::Real, D0, {"a thousands separator or a decimal comma"}},
      {"no_break_space_after", P, 3, 17, "10\xC2\xA0", Kind::Real, D0, {"a no-break space after the number"}},
      {"no_break_space_windows", P, 3, 17, "10\xA0", Kind::Real, D0, {"a no-break space after the number"}},
      {"stray_control_byte", P, 3, 17, "10\x01", Kind::Real, D0, {"\"10\\x01\"", "stray"}},
      {"hexadecimal", P, 3, 17, "0x10", Kind::Real, D0, {"\"0x10\"", "hexadecimal"}},
      {"infinity_text", P, 3, 17, "inf", Kind::Real, D0, {"\"inf\""}},
      {"long_text_is_cut", P, 3, 17, long_text, Kind::Real, D0, {long_text_shown, "unit"}},
      {"settings_count_with_words", S, 2, 2, "5 iterations", Kind::Integer, NITER, {"\"5 iterations\""}},
      {"settings_decimal_comma", S, 1, 15, "0,25", Kind::Real, X00, {"\"0,25\"", "decimal comma"}},
      // What reads as it looks stays silent.
      {"blank_is_an_empty_cell", P, 3, 17, "   ", Kind::Real, D0, {}},
      {"empty", P, 3, 17, "", Kind::Real, D0, {}},
      {"exponent_in_a_real", P, 3, 17, "1.5e2", Kind::Real, D0, {}},
      {"signs_and_blanks", P, 7, 17, " +3 ", Kind::Integer, LINK0, {}},
      {"fraction_without_whole_part", P, 3, 17, "-.5", Kind::Real, D0, {}},
      {"too_large_is_still_a_number", P, 3, 17, "1e400", Kind::Real, D0, {}},
  };
}

// Takes the scratch folder and the zero model from LoaderTest and adds the case as a parameter.
class NumberCell : public LoaderTest, public testing::WithParamInterface<CellCase> {};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CellCase; without it a case would be printed as raw bytes.
void PrintTo(const CellCase& c, std::ostream* out) { *out << c.name; }

// Compares the representation, so 0.0 and -0.0 differ and a NaN equals only a NaN with the same
// bits.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Puts the case's cell into the base sheet, runs the matching loader and checks two things: the
// value is what the plain conversion gives, and the cell is named on one line exactly when the
// case expects it.
TEST_P(NumberCell, IsNamedWhenItDoesNotReadAsItLooksAndReadsAsBefore) {
  const CellCase& c = GetParam();
  const bool prescription = c.sheet == Sheets::Prescription;
  Sheet sheet = prescription ? plain_prescription() : plain_settings();
  sheet.set(c.column, c.row, c.text);
  if (prescription) {
    save_prescription(sheet);
  } else {
    save_settings(sheet);
  }
  const Printed printed = capture_printed([&] { prescription ? input::load_prescription() : input::load_settings(); });

  const char* text = c.text.c_str();
  // The expected value comes from the conversion itself, so naming a cell must not alter what is
  // stored: "4294967298" in a count still gives 2, and "0,5" still gives 0.
  const double as_before = c.kind == Kind::Integer ? double(input::cell_integer(text)) : input::cell_real(text);
  EXPECT_TRUE(same_bits(c.field(), as_before)) << "reads as " << c.field() << ", before as " << as_before;
  EXPECT_EQ(printed.output, "");
  if (c.line.empty()) {
    EXPECT_TRUE(printed.error_lines.empty()) << printed.error_lines[0];
    return;
  }
  ASSERT_EQ(printed.error_lines.size(), 1u);
  const std::string& line = printed.error_lines[0];
  char name[16];
  input::spreadsheet_cell_name(c.column, c.row, name, sizeof name);
  // The fixed pieces of every such line. Column 3, row 17, for example, must appear as "cell D18
  // (3,17)".
  std::vector<std::string> pieces = {prescription ? "\"IN_FM.txt\"" : "\"IN_FM2.txt\"",
                                     std::string("cell ") + name + " (" + std::to_string(c.column) + "," +
                                         std::to_string(c.row) + ")",
                                     "not wholly a number"};
  pieces.insert(pieces.end(), c.line.begin(), c.line.end());
  for (const std::string& piece : pieces) EXPECT_NE(line.find(piece), std::string::npos) << piece << " in " << line;
  // The value read, as printed, reads back as the same number.
  const std::size_t value_at = line.rfind("reads as ");
  // The last occurrence is taken because the value follows it, and the 9 below is the length of
  // "reads as ".
  ASSERT_NE(value_at, std::string::npos) << line;
  const double shown = std::strtod(line.c_str() + value_at + 9, nullptr);
  // strtod also reads "inf" and "nan". The second half accepts any two NaNs, since a NaN is the
  // only value unequal to itself and its bits need not survive printing.
  EXPECT_TRUE(same_bits(shown, as_before) || (shown != shown && as_before != as_before)) << line;
}

// The case's name replaces the default index in the test name, so a failure or a filter points to
// the case directly.
INSTANTIATE_TEST_SUITE_P(Cells, NumberCell, testing::ValuesIn(cell_cases()),
                         [](const testing::TestParamInfo<CellCase>& c) { return std::string(c.param.name); });

using NumberCells = LoaderTest;

// Twenty lines, then one with the count of the rest; the next load counts
// afresh.
TEST_F(NumberCells, AtMostTwentyLinesPerFileThenTheCountOfTheRest) {
  Sheet sheet = plain_settings();
  sheet.set(2, 4, "30");
  // Rows 15 to 44 hold "0mm" to "29mm": 30 cells to name, of which 20 get a line and 10 are only
  // counted, giving 21 lines.
  for (int r = 0; r < 30; ++r) sheet.set(1, 15 + r, std::to_string(r) + "mm");
  save_settings(sheet);
  // The second pass loads the same file in the same process; a count carried over from the first
  // would leave fewer than 21 lines.
  for (int load = 0; load < 2; ++load) {
    const Printed printed = capture_printed(input::load_settings);
    ASSERT_EQ(printed.error_lines.size(), 21u);
    for (int i = 0; i < 20; ++i) {
      // The opening quote is part of the search, so "1mm" is not found inside "11mm".
      EXPECT_NE(printed.error_lines[i].find("\"" + std::to_string(i) + "mm\""), std::string::npos);
    }
    EXPECT_NE(printed.error_lines[20].find("\"IN_FM2.txt\": 10 more cells"), std::string::npos)
        << printed.error_lines[20];
  }
}

// Cells the loader does not read as numbers are not judged: labels, and
// cells outside the map.
TEST_F(NumberCells, OnlyCellsReadAsNumbersAreJudged) {
  Sheet sheet = plain_prescription();
  // None of the three would pass as a plain number: a label in column 6, a cell no field is read
  // from, and text in the row after the two surface rows of the base sheet.
  sheet.set(6, 17, "12mm").set(9, 9, "1,5").set(1, 19, "text past the last surface");
  save_prescription(sheet);
  const Printed printed = capture_printed(input::load_prescription);
  EXPECT_TRUE(printed.error_lines.empty()) << printed.error_lines[0];
}

}  // namespace
