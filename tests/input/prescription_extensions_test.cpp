// The prescription's extension columns: K and A1..A16 named by their header
// in row 15 (row index 14), read for the surface rows from column 30 on, and
// everything else in those columns left unread or reported.
#include "input/prescription_extensions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/prescription_cells.h"
#include "input/prescription_loader.h"
#include "loader_fixture.h"
#include "optics/optical_model.h"
#include "support/test_support.h"

namespace {

using input_test::capture_printed;
using input_test::kOld;
using optics::model;
using test_support::Sheet;

using ExtensionColumns = input_test::LoaderTest;

// Three spheres, a tilted plane and an ideal lens, with the wavelength and
// the indices filled in.
Sheet base_sheet() {
  using namespace input;
  Sheet sheet;
  sheet.set(kJobCell, "1").set(kSurfaceCountCell, "5").set(kWavelengthCountCell, "1");
  sheet.set(index_column(0), kWavelengthRow, "550").set(index_column(0), kWeightRow, "1");
  const char* kinds[] = {"0", "0", "2", "1", "0"};
  for (int k = 0; k < 5; ++k) {
    sheet.set(kKindColumn, surface_row(k), kinds[k]).set(kSpacingColumn, surface_row(k), "10");
    sheet.set(index_column(0), surface_row(k), "1");
  }
  return sheet;
}

TEST(ExtensionHeaders, NameATermTrimmedInAnyCaseAndNothingElse) {
  struct Case {
    const char* header;
    int term;
    bool looks_like_one;
  };
  const Case cases[] = {
      {"K", 0, false},     {" k ", 0, false},  {"A1", 1, false},     {"a16", 16, false},    {"  A4", 4, false},
      {"A17", -1, true},   {"A0", -1, true},   {"conic?", -1, true}, {"Conic K", -1, true}, {"K2", -1, true},
      {"A01", -1, true},   {"A 4", -1, true},  {"", -1, false},      {"glass", -1, false},  {"Alpha", -1, false},
      {"kind", -1, false}, {"A4x", -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("header \"") + c.header + "\"");
    EXPECT_EQ(input::extension_term(c.header), c.term);
    EXPECT_EQ(input::looks_like_extension_header(c.header), c.looks_like_one);
  }
}

TEST_F(ExtensionColumns, GiveEachSurfaceRowItsConicAndCoefficients) {
  Sheet sheet = base_sheet();
  // Columns 30, 31 and far to the right; a junk column between them.
  sheet.set(30, input::kHeaderRow, "K").set(31, input::kHeaderRow, " a4 ").set(33, input::kHeaderRow, "notes");
  sheet.set(300, input::kHeaderRow, "A16");
  sheet.set(30, input::surface_row(1), "-1").set(31, input::surface_row(1), "2.5e-6");
  sheet.set(300, input::surface_row(1), "1e-20").set(33, input::surface_row(1), "junk");
  sheet.set(31, input::surface_row(4), "0").set(30, input::surface_row(4), "");
  save_prescription(sheet);
  input_test::fill_model_with_old_values();
  const input_test::Printed printed = capture_printed([] { input::load_prescription(); });
  EXPECT_EQ(printed.error_lines, std::vector<std::string>{});
  EXPECT_EQ(model.ASPH[1].K, -1);
  EXPECT_EQ(model.ASPH[1].A[3], 2.5e-6);
  EXPECT_EQ(model.ASPH[1].A[15], 1e-20);
  for (int i : {0, 1, 2, 4, 14}) EXPECT_EQ(model.ASPH[1].A[i], 0) << i;
  for (int k : {0, 4}) {
    EXPECT_EQ(model.ASPH[k].K, 0);
    EXPECT_EQ(model.ASPH[k].A[3], 0);
  }
  // Past NUMB the entries keep what was there.
  EXPECT_EQ(model.ASPH[5].K, kOld);
}

TEST_F(ExtensionColumns, WithoutHeadersEverySurfaceIsASphere) {
  Sheet sheet = base_sheet();
  // Values without a header, and a header in a column the grid reads (29).
  sheet.set(30, input::surface_row(1), "-1").set(29, input::kHeaderRow, "K").set(29, input::surface_row(1), "-1");
  save_prescription(sheet);
  input_test::fill_model_with_old_values();
  const input_test::Printed printed = capture_printed([] { input::load_prescription(); });
  EXPECT_EQ(printed.error_lines, std::vector<std::string>{});
  for (int k = 0; k < 5; ++k) EXPECT_FALSE(optics::has_aspheric_terms(model.ASPH[k])) << k;
}

TEST_F(ExtensionColumns, ReportDuplicatesLookAlikesTextAndIgnoredSurfaces) {
  Sheet sheet = base_sheet();
  using input::kHeaderRow;
  using input::surface_row;
  sheet.set(30, kHeaderRow, "K").set(31, kHeaderRow, "k").set(32, kHeaderRow, "A17").set(33, kHeaderRow, "A2");
  sheet.set(30, surface_row(1), "-0.5").set(31, surface_row(1), "-3").set(32, surface_row(1), "1");
  sheet.set(33, surface_row(1), "1,5");                                // a decimal comma
  sheet.set(33, surface_row(2), "0.1").set(30, surface_row(3), "-1");  // a tilted plane, an ideal lens
  save_prescription(sheet);
  const input_test::Printed printed = capture_printed([] { input::load_prescription(); });
  const std::vector<std::string> expected = {
      "lens-engine: \"IN_FM.txt\" cell AF15 (31,14) gives the header \"k\" again (first in AE15); only AE15's column "
      "is read",
      "lens-engine: \"IN_FM.txt\" cell AG15 (32,14) holds \"A17\", which is none of the headers K, A1 .. A16; its "
      "column is not "
      "read",
      "lens-engine: \"IN_FM.txt\" cell AH19 (33,18) holds \"1,5\", which is not wholly a number (a decimal comma); it "
      "reads as 1",
      "lens-engine: \"IN_FM.txt\": 2 ideal lens or tilted plane surfaces (2, 3) carry K or A values, which are ignored",
  };
  EXPECT_EQ(printed.error_lines, expected);
  EXPECT_EQ(model.ASPH[1].K, -0.5);  // the first of the two K columns
  EXPECT_EQ(model.ASPH[1].A[1], 1);
  EXPECT_FALSE(optics::has_aspheric_terms(model.ASPH[2]));
  EXPECT_FALSE(optics::has_aspheric_terms(model.ASPH[3]));
}

}  // namespace
