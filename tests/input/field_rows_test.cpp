// The field rows below the surface table: which rows add a field, what each
// column means, rows far past the engine's grid, and that a load of the
// prescription never sees them.
#include "input/field_rows.h"

#include <gtest/gtest.h>

#include <string>

#include "input/prescription_loader.h"
#include "loader_fixture.h"
#include "optics/optical_model.h"
#include "support/test_support.h"

namespace {

using input_test::capture_printed;
using input_test::LoaderTest;
using test_support::Sheet;

using FieldRows = LoaderTest;

// Cells are addressed as column, row, both from zero. Row 2 column 6 and down hold the central
// ray: (2,6) to (2,9) come back as U0, V0, X0 and Y0 of field one. The four values differ in size
// and sign, so a swap of two columns shows up.
Sheet sheet_with_central_ray() {
  Sheet sheet;
  sheet.set(0, 0, "1").set(2, 2, "1").set(2, 3, "3").set(2, 4, "5");
  sheet.set(2, 6, "0.01").set(2, 7, "-0.02").set(2, 8, "1.5").set(2, 9, "-2.5");
  sheet.set(1, 12, "3").set(1, 13, "1");
  return sheet;
}

// Columns 1 to 4 hold U0, V0, X0 and Y0 times `scale`, so each row can be told apart by its
// numbers: scale 2 gives 0.2, 0.4, 6 and 8. The weight is passed as text so that a test can leave
// its cell blank.
void set_field(Sheet& sheet, int row, const std::string& label, const std::string& weight, double scale) {
  sheet.set(0, row, label).set(1, row, 0.1 * scale).set(2, row, 0.2 * scale).set(3, row, 3 * scale);
  sheet.set(4, row, 4 * scale).set(5, row, weight);
}

// The whole trimmed cell must match: a longer word, a prefix such as "fie" or extra text after the
// word does not make a field.
TEST(FieldLabel, TrimmedAndInAnyCase) {
  EXPECT_TRUE(input::is_field_label("field"));
  EXPECT_TRUE(input::is_field_label(" Field "));
  EXPECT_TRUE(input::is_field_label("FIELD"));
  EXPECT_FALSE(input::is_field_label("fields"));
  EXPECT_FALSE(input::is_field_label("field 2"));
  EXPECT_FALSE(input::is_field_label("fie"));
  EXPECT_FALSE(input::is_field_label(""));
}

TEST_F(FieldRows, CentralRayIsFieldOneAndLabelledRowsFollowInRowOrder) {
  Sheet sheet = sheet_with_central_ray();
  // Scale 9 here and in the "note" row is used by no expected field, so a row taken by mistake
  // gives values such as Y0 = 36 as well as a wrong count.
  set_field(sheet, 119, "field", "", 9);  // above the field rows: not a field
  set_field(sheet, 120, "field", "2", 1);
  set_field(sheet, 121, "note", "", 9);     // no label: ignored
  set_field(sheet, 123, " Field ", "", 2);  // blank weight: 1
  set_field(sheet, 124, "FIELD", "0.5", 3);
  save_prescription(sheet);

  input::FieldSet fields;
  const auto printed = capture_printed([&] { input::read_fields("IN_FM.txt", fields); });
  EXPECT_TRUE(printed.error_lines.empty());
  ASSERT_EQ(fields.count, 4);
  EXPECT_EQ(fields.field[0].U0, 0.01);
  EXPECT_EQ(fields.field[0].V0, -0.02);
  EXPECT_EQ(fields.field[0].X0, 1.5);
  EXPECT_EQ(fields.field[0].Y0, -2.5);
  EXPECT_EQ(fields.field[0].weight, 1.0);
  // Row -1 marks the field that comes from the central ray rather than from a labelled row.
  EXPECT_EQ(fields.field[0].row, -1);
  const int rows[] = {120, 123, 124};
  const double scales[] = {1, 2, 3};
  const double weights[] = {2, 1, 0.5};
  for (int f = 1; f < 4; ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(fields.field[f].row, rows[f - 1]);
    // These inputs are products such as 0.1 * 3 that pass through decimal text, so a few units in
    // the last place are allowed; the weights are exact in binary and are compared exactly.
    EXPECT_DOUBLE_EQ(fields.field[f].U0, 0.1 * scales[f - 1]);
    EXPECT_DOUBLE_EQ(fields.field[f].V0, 0.2 * scales[f - 1]);
    EXPECT_DOUBLE_EQ(fields.field[f].X0, 3 * scales[f - 1]);
    EXPECT_DOUBLE_EQ(fields.field[f].Y0, 4 * scales[f - 1]);
    EXPECT_EQ(fields.field[f].weight, weights[f - 1]);
  }
}

// The engine's grid collects every line past row 119 in row 119, and this
// reader reads in blocks of rows: rows at and across a block's end and far
// past the grid are fields like any other, CR LF line ends included.
TEST_F(FieldRows, RowsFarPastTheGridAreRead) {
  Sheet sheet = sheet_with_central_ray();
  const int rows[] = {147, 148, 149, 150, 297, 298, 1000};
  for (int i = 0; i < 7; ++i) set_field(sheet, rows[i], "field", "", i + 1);
  std::string text = sheet.text();
  std::string crlf;
  // The text is rebuilt with CR LF and written directly, because saving the sheet would write its
  // own line ends.
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  test_support::write_file(dir_.file("IN_FM.txt"), crlf);

  input::FieldSet fields;
  input::read_fields("IN_FM.txt", fields);
  ASSERT_EQ(fields.count, 8);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(rows[i]);
    EXPECT_EQ(fields.field[i + 1].row, rows[i]);
    // The scale is i + 1, so row 1000, the seventh, must give Y0 = 28; a row that was skipped or
    // read twice would shift the later values.
    EXPECT_DOUBLE_EQ(fields.field[i + 1].Y0, 4.0 * (i + 1));
    EXPECT_EQ(fields.field[i + 1].weight, 1.0);
  }
}

TEST_F(FieldRows, PrescriptionLoadIsTheSameWithOrWithoutThem) {
  Sheet sheet = sheet_with_central_ray();
  sheet.set(0, 17, "0").set(3, 17, "10").set(8, 17, "1").set(8, 18, "1.5").set(2, 18, "0.02");
  save_prescription(sheet);
  input::load_prescription();
  const optics::OpticalModel without = optics::model;
  for (int row = 120; row < 400; row += 7) set_field(sheet, row, "field", "1", row);
  save_prescription(sheet);
  // The second load must start from the same zero model as the first; otherwise entries it failed
  // to write would keep the first load's values and compare equal.
  optics::model = optics::OpticalModel{};
  input::load_prescription();
  EXPECT_TRUE(input_test::changed_fields(without, optics::model).empty());
}

TEST_F(FieldRows, NumbersThatDoNotReadAsTheyLookAreNamedByTheirRowInTheFile) {
  Sheet sheet = sheet_with_central_ray();
  set_field(sheet, 300, "field", "", 1);
  // This replaces the plain 4 that set_field wrote. The number before the unit is still read, so
  // Y0 stays 4.0, and column 4, row 300 is named E301 because spreadsheet rows count from one.
  sheet.set(4, 300, "4mm");
  save_prescription(sheet);
  input::FieldSet fields;
  const auto printed = capture_printed([&] { input::read_fields("IN_FM.txt", fields); });
  ASSERT_EQ(fields.count, 2);
  EXPECT_EQ(fields.field[1].Y0, 4.0);
  ASSERT_EQ(printed.error_lines.size(), 1u);
  EXPECT_NE(printed.error_lines[0].find("cell E301 (4,300) holds \"4mm\""), std::string::npos)
      << printed.error_lines[0];
}

TEST_F(FieldRows, RowsPastTheCapacityAreLeftOutWithOneLine) {
  Sheet sheet = sheet_with_central_ray();
  // The central ray takes one of the 100 places, so 99 of these 102 rows fit and 3 are left out.
  for (int f = 0; f < input::kMaxFields + 2; ++f) set_field(sheet, 120 + f, "field", "", 1);
  save_prescription(sheet);
  input::FieldSet fields;
  const auto printed = capture_printed([&] { input::read_fields("IN_FM.txt", fields); });
  EXPECT_EQ(fields.count, input::kMaxFields);
  EXPECT_EQ(fields.rows_left_out, 3);
  ASSERT_EQ(printed.error_lines.size(), 1u);
  EXPECT_NE(printed.error_lines[0].find("3 field rows past the first 100 fields"), std::string::npos);
}

// Nothing is saved in the scratch folder, so the file cannot be opened: the central ray still
// counts as a field, and no line is printed.
TEST_F(FieldRows, MissingFileGivesFieldOneAtZero) {
  input::FieldSet fields;
  const auto printed = capture_printed([&] { input::read_fields("IN_FM.txt", fields); });
  EXPECT_TRUE(printed.error_lines.empty());
  ASSERT_EQ(fields.count, 1);
  EXPECT_EQ(fields.field[0].U0, 0.0);
  EXPECT_EQ(fields.field[0].Y0, 0.0);
}

}  // namespace
