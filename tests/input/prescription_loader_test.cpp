// The lens prescription "IN_FM.txt" read into the model: its cell map, the
// limits of the surface and wavelength counts, the numbering of variable
// surfaces and what a load leaves alone.
#include "input/prescription_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "input/settings_loader.h"
#include "loader_fixture.h"
#include "optics/optical_model.h"
#include "support/test_support.h"

namespace {

using input_test::capture_printed;
using input_test::changed_fields;
using input_test::kOld;
using input_test::kOldInt;
using input_test::kOldTag;
using input_test::LoaderTest;
using optics::model;
using test_support::Sheet;

using PrescriptionLoader = LoaderTest;

// Decoys stand in the cells next to the mapped ones: a loader that read a
// neighbouring cell would pick up 9999.
Sheet sheet_with_every_field() {
  Sheet sheet;
  sheet.set(0, 0, " 4").set(1, 0, "9999").set(0, 1, "9999");
  for (int row = 2; row <= 9; ++row) sheet.set(1, row, "9999").set(3, row, "9999");
  sheet.set(2, 1, "9999").set(2, 10, "9999");
  sheet.set(2, 2, "2").set(2, 3, "7").set(2, 4, "0.1").set(2, 5, "0.0625");
  sheet.set(2, 6, "0.5").set(2, 7, "0.75").set(2, 8, "-3.5").set(2, 9, "4.5");
  sheet.set(0, 12, "9999").set(2, 12, "9999").set(0, 13, "9999").set(2, 13, "9999").set(5, 13, "9999");
  sheet.set(1, 12, "3 surfaces").set(1, 13, "2").set(3, 13, "1").set(4, 13, "-2");
  sheet.set(7, 15, "9999").set(8, 15, "587.5625").set(9, 15, "486.125").set(10, 15, "9999");
  sheet.set(7, 16, "9999").set(8, 16, "1").set(9, 16, "0.5").set(10, 16, "9999");
  // Columns 1 to 9 of surface rows 17 to 19: KIND, CURV, D, SX, SY, TAG,
  // LINK and the indices at wavelengths 0 and 1. Written by position, not by
  // input/prescription_cells.h, so that this checks the map itself.
  const std::string rows[3][9] = {
      {"0", "0.015625", "10", "0.25", "-0.25", "V", "0", "1.5", "1.51"},
      {"2", "-0.03125", "5.5", "0.125", "0.375", "P", "0", "1.25", "1.26"},
      // An 85-byte number keeps its first 79 bytes: 1e78, not 1e84.
      {"1", "0", "1" + std::string(84, '0'), "0", "0", "Mirror \x83\x7e", "7", "1", "-1"},
  };
  for (int k = 0; k < 3; ++k) {
    sheet.set(0, 17 + k, "9999").set(10, 17 + k, "9999");
    for (int c = 0; c < 9; ++c) sheet.set(1 + c, 17 + k, rows[k][c]);
  }
  for (int c = 0; c < 12; ++c) sheet.set(c, 20, "9999");  // surface 3 lies outside the system
  return sheet;
}

TEST_F(PrescriptionLoader, ReadsEveryMappedCellAndNothingElse) {
  save_prescription(sheet_with_every_field());
  input_test::fill_model_with_old_values();
  const optics::OpticalModel before = model;
  input::load_prescription();

  EXPECT_EQ(model.JOB, 4);
  EXPECT_EQ(model.SCANMODE, 2);
  EXPECT_EQ(model.NSCAN, 7);
  EXPECT_EQ(model.SCANX, 0.1);
  EXPECT_EQ(model.SCANU, 0.0625);
  // The central ray's cells run U, V, X, Y.
  EXPECT_EQ(model.U0[0], 0.5);
  EXPECT_EQ(model.V0[0], 0.75);
  EXPECT_EQ(model.X0[0], -3.5);
  EXPECT_EQ(model.Y0[0], 4.5);
  EXPECT_EQ(model.NUMB, 3);
  EXPECT_EQ(model.NWAVE, 2);
  EXPECT_EQ(model.DI1, 1);
  EXPECT_EQ(model.DI2, -2);

  const int kind[] = {0, 2, 1};
  const double curv[] = {0.015625, -0.03125, 0};
  const double d[] = {10, 5.5, 1e78};
  const double sx[] = {0.25, 0.125, 0};
  const double sy[] = {-0.25, 0.375, 0};
  const char* tag[] = {"V", "P", "Mirror \x83\x7e"};
  const int link[] = {0, 0, 7};
  const double ntab[2][3] = {{1.5, 1.25, 1}, {1.51, 1.26, -1}};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE("surface " + std::to_string(k));
    EXPECT_EQ(model.KIND[k], kind[k]);
    EXPECT_EQ(model.CURV[k], curv[k]);
    EXPECT_EQ(model.D[k], d[k]);
    EXPECT_EQ(model.SX[k], sx[k]);
    EXPECT_EQ(model.SY[k], sy[k]);
    EXPECT_STREQ(model.TAG[k], tag[k]);
    EXPECT_EQ(model.LINK[k], link[k]);
    EXPECT_EQ(model.NTAB[0][k], ntab[0][k]);
    EXPECT_EQ(model.NTAB[1][k], ntab[1][k]);
  }
  EXPECT_EQ(model.WAVE[0], 587.5625);
  EXPECT_EQ(model.WAVE[1], 486.125);
  EXPECT_EQ(model.WGT[0], 1.0);
  EXPECT_EQ(model.WGT[1], 0.5);
  EXPECT_EQ(model.NVAR, 1);
  EXPECT_EQ(model.VARIDX[0], 0);

  // Entries past NUMB, NWAVE and the central ray, and VARIDX of fixed
  // surfaces, keep what was there; so does every field the load does not own.
  EXPECT_EQ(model.KIND[3], kOldInt);
  EXPECT_STREQ(model.TAG[3], kOldTag);
  EXPECT_EQ(model.NTAB[0][3], kOld);
  EXPECT_EQ(model.NTAB[2][0], kOld);
  EXPECT_EQ(model.WAVE[2], kOld);
  EXPECT_EQ(model.X0[1], kOld);
  EXPECT_EQ(model.VARIDX[1], kOldInt);
  EXPECT_EQ(model.VARIDX[2], kOldInt);
  const std::vector<std::string> written = {"JOB", "NUMB", "NWAVE", "SCANMODE", "NSCAN", "SCANX", "SCANU",
                                            "DI1", "DI2",  "NVAR",  "KIND",     "CURV",  "D",     "SX",
                                            "SY",  "TAG",  "LINK",  "VARIDX",   "ASPH",  "NTAB",  "WAVE",
                                            "WGT", "X0",   "Y0",    "U0",       "V0"};
  EXPECT_EQ(changed_fields(before, model), written);
}

// Surface row 17+k holds KIND = 17+k in column 1 and the label "V"; row 15
// holds WAVE = c in every column c; so the entries read show which rows and
// columns the load reached.
struct CountCase {
  const char* numb;
  const char* nwave;
  int expected_numb;
  int expected_nwave;
  std::vector<std::string> corrected;  // names in the lines on standard error
};

TEST_F(PrescriptionLoader, LimitsSurfaceAndWavelengthCountsFromAboveOnly) {
  const CountCase cases[] = {
      {"150", "1", 100, 1, {"NUMB"}}, {"2", "25", 2, 20, {"NWAVE"}}, {"150", "25", 100, 20, {"NUMB", "NWAVE"}},
      {"100", "20", 100, 20, {}},     {"0", "0", 0, 0, {}},          {"-1", "-5", -1, -5, {}},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(std::string("NUMB ") + c.numb + ", NWAVE " + c.nwave);
    Sheet sheet;
    sheet.set(1, 12, c.numb).set(1, 13, c.nwave);
    for (int column = 0; column < 35; ++column) sheet.set(column, 15, std::to_string(column));
    for (int row = 17; row < 120; ++row) sheet.set(1, row, std::to_string(row)).set(6, row, "V");
    save_prescription(sheet);
    input_test::fill_model_with_old_values();

    const input_test::Printed printed = capture_printed(input::load_prescription);

    EXPECT_EQ(model.NUMB, c.expected_numb);
    EXPECT_EQ(model.NWAVE, c.expected_nwave);
    const int surfaces = std::max(c.expected_numb, 0);
    const int waves = std::max(c.expected_nwave, 0);
    for (int k = 0; k < optics::kSurfaceCapacity; ++k) {
      ASSERT_EQ(model.KIND[k], k < surfaces ? 17 + k : kOldInt) << "surface " << k;
    }
    for (int j = 0; j < optics::kMaxWavelengths; ++j) {
      ASSERT_EQ(model.WAVE[j], j < waves ? 8 + j : kOld) << "wavelength " << j;
    }
    EXPECT_EQ(model.NVAR, surfaces);
    EXPECT_EQ(model.VARIDX[0], surfaces > 0 ? 0 : kOldInt);
    if (surfaces > 0) {
      EXPECT_EQ(model.VARIDX[surfaces - 1], surfaces - 1);
    }
    EXPECT_EQ(model.VARIDX[optics::kMaxSurfaces], kOldInt);

    EXPECT_EQ(printed.output, "");
    ASSERT_EQ(printed.error_lines.size(), c.corrected.size());
    for (std::size_t i = 0; i < c.corrected.size(); ++i) {
      EXPECT_NE(printed.error_lines[i].find(c.corrected[i]), std::string::npos) << printed.error_lines[i];
    }
  }
}

Sheet labelled_surfaces(const std::vector<std::string>& labels, int numb) {
  Sheet sheet;
  sheet.set(input::kSurfaceCountCell, std::to_string(numb)).set(input::kWavelengthCountCell, "1");
  for (std::size_t k = 0; k < labels.size(); ++k)
    sheet.set(input::kTagColumn, input::surface_row(static_cast<int>(k)), labels[k]);
  return sheet;
}

TEST_F(PrescriptionLoader, NumbersVariableSurfacesInsideTheSystemOnly) {
  const std::vector<std::string> labels = {"V", "P", "V", "", "V"};
  save_prescription(labelled_surfaces(labels, 5));
  input_test::fill_model_with_old_values();
  input::load_prescription();
  EXPECT_EQ(model.NVAR, 3);
  EXPECT_EQ(model.VARIDX[0], 0);
  EXPECT_EQ(model.VARIDX[2], 1);
  EXPECT_EQ(model.VARIDX[4], 2);
  EXPECT_EQ(model.VARIDX[1], kOldInt);
  EXPECT_EQ(model.VARIDX[3], kOldInt);

  // Row 21 now lies outside the system: its "V" is not read.
  save_prescription(labelled_surfaces(labels, 4));
  input_test::fill_model_with_old_values();
  input::load_prescription();
  EXPECT_EQ(model.NVAR, 2);
  EXPECT_EQ(model.VARIDX[0], 0);
  EXPECT_EQ(model.VARIDX[2], 1);
  EXPECT_EQ(model.VARIDX[4], kOldInt);
  EXPECT_STREQ(model.TAG[4], kOldTag);

  // With no surface, no label is read and nothing is variable.
  for (const char* numb : {"0", "-1"}) {
    save_prescription(labelled_surfaces(labels, std::atoi(numb)));
    input_test::fill_model_with_old_values();
    input::load_prescription();
    EXPECT_EQ(model.NVAR, 0) << "NUMB " << numb;
    EXPECT_EQ(model.VARIDX[0], kOldInt) << "NUMB " << numb;
    EXPECT_STREQ(model.TAG[0], kOldTag) << "NUMB " << numb;
  }
}

TEST_F(PrescriptionLoader, OnlyALabelStartingWithUppercaseVIsVariable) {
  const std::vector<std::string> labels = {"v", " V", "Var", "P", "M", "", "VV", "\x82V", "V "};
  const bool variable[] = {false, false, true, false, false, false, true, false, true};
  save_prescription(labelled_surfaces(labels, static_cast<int>(labels.size())));
  input::load_prescription();
  int ordinal = 0;
  for (std::size_t k = 0; k < labels.size(); ++k) {
    SCOPED_TRACE("label \"" + labels[k] + "\"");
    EXPECT_STREQ(model.TAG[k], labels[k].c_str());
    if (variable[k]) {
      EXPECT_EQ(model.VARIDX[k], ordinal++);
    }
  }
  EXPECT_EQ(model.NVAR, ordinal);
}

TEST_F(PrescriptionLoader, EmptyWavelengthColumnReadsAsZero) {
  Sheet sheet;
  sheet.set(1, 12, "2").set(1, 13, "3");
  sheet.set(8, 15, "587.5").set(8, 16, "1").set(8, 17, "1.5").set(8, 18, "1");
  save_prescription(sheet);
  input_test::fill_model_with_old_values();
  input::load_prescription();
  EXPECT_EQ(model.WAVE[0], 587.5);
  for (int j = 1; j < 3; ++j) {
    EXPECT_EQ(model.WAVE[j], 0.0);
    EXPECT_EQ(model.WGT[j], 0.0);
    EXPECT_EQ(model.NTAB[j][0], 0.0);
    EXPECT_EQ(model.NTAB[j][1], 0.0);
  }
  EXPECT_EQ(model.WAVE[3], kOld);
}

TEST_F(PrescriptionLoader, CentralRayCellsChangeRayEntryZeroOnly) {
  Sheet settings;
  settings.set(2, 4, "3");
  for (int r = 0; r < 3; ++r) {
    for (int c = 1; c <= 8; ++c) settings.set(c, 15 + r, std::to_string(10 * r + c));
  }
  save_settings(settings);
  input::load_settings();

  Sheet prescription;
  prescription.set(2, 6, "-0.5").set(2, 7, "-0.75").set(2, 8, "-1.5").set(2, 9, "-2.5");
  save_prescription(prescription);
  input::load_prescription();

  EXPECT_EQ(model.U0[0], -0.5);
  EXPECT_EQ(model.V0[0], -0.75);
  EXPECT_EQ(model.X0[0], -1.5);
  EXPECT_EQ(model.Y0[0], -2.5);
  EXPECT_EQ(model.XT[0], 5.0);  // targets are not the prescription's
  for (int r = 1; r < 3; ++r) {
    EXPECT_EQ(model.X0[r], 10 * r + 1);
    EXPECT_EQ(model.Y0[r], 10 * r + 2);
    EXPECT_EQ(model.U0[r], 10 * r + 3);
    EXPECT_EQ(model.V0[r], 10 * r + 4);
  }
}

TEST_F(PrescriptionLoader, CopiesLabelsWholeAndTerminated) {
  // The cell keeps 79 bytes, which the label's 100-byte copy takes whole;
  // a shorter label on the next load leaves nothing of the longer one.
  const std::string long_label = "V" + std::string(78, 'x');
  const std::string too_long = "P" + std::string(120, 'y');
  save_prescription(labelled_surfaces({long_label, too_long}, 2));
  input::load_prescription();
  EXPECT_EQ(std::string(model.TAG[0]), long_label);
  EXPECT_EQ(std::string(model.TAG[1]), too_long.substr(0, 79));
  for (int k = 0; k < 2; ++k) {
    for (int p = 80; p < optics::kTagCapacity; ++p) ASSERT_EQ(model.TAG[k][p], '\0') << "surface " << k;
  }

  save_prescription(labelled_surfaces({"P", ""}, 2));
  input::load_prescription();
  EXPECT_STREQ(model.TAG[0], "P");
  EXPECT_STREQ(model.TAG[1], "");
  EXPECT_EQ(model.NVAR, 0);
}

TEST_F(PrescriptionLoader, FewerSurfacesLeaveLaterEntriesAsTheyWere) {
  Sheet first;
  using namespace input;
  first.set(kJobCell, "1").set(kSurfaceCountCell, "4").set(kWavelengthCountCell, "3");
  for (int j = 0; j < 3; ++j) {
    first.set(index_column(j), kWavelengthRow, std::to_string(500 + j)).set(index_column(j), kWeightRow, "1");
  }
  for (int k = 0; k < 4; ++k) {
    const int row = surface_row(k);
    first.set(kKindColumn, row, "3").set(kCurvatureColumn, row, "0.5").set(kSpacingColumn, row, "2");
    first.set(kDecentreXColumn, row, "0.25").set(kDecentreYColumn, row, "0.125");
    first.set(kTagColumn, row, "V").set(kLinkColumn, row, "9");
    for (int j = 0; j < 3; ++j) first.set(index_column(j), row, "1.5");
  }
  save_prescription(first);
  input::load_prescription();
  ASSERT_EQ(model.NVAR, 4);

  Sheet second;
  second.set(0, 0, "1").set(1, 12, "2").set(1, 13, "1").set(8, 15, "400").set(6, 17, "P").set(6, 18, "V");
  save_prescription(second);
  input::load_prescription();

  EXPECT_EQ(model.NVAR, 1);
  EXPECT_EQ(model.VARIDX[1], 0);
  EXPECT_EQ(model.WAVE[0], 400.0);
  EXPECT_EQ(model.WAVE[1], 501.0);
  EXPECT_EQ(model.WAVE[2], 502.0);
  EXPECT_EQ(model.NTAB[1][0], 1.5);  // wavelength 1 is no longer read
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(model.KIND[k], 0);
    EXPECT_EQ(model.CURV[k], 0.0);
    EXPECT_EQ(model.NTAB[0][k], 0.0);
  }
  for (int k = 2; k < 4; ++k) {
    SCOPED_TRACE("surface " + std::to_string(k));
    EXPECT_EQ(model.KIND[k], 3);
    EXPECT_EQ(model.CURV[k], 0.5);
    EXPECT_EQ(model.D[k], 2.0);
    EXPECT_EQ(model.SX[k], 0.25);
    EXPECT_EQ(model.SY[k], 0.125);
    EXPECT_STREQ(model.TAG[k], "V");
    EXPECT_EQ(model.LINK[k], 9);
    EXPECT_EQ(model.VARIDX[k], k);
    EXPECT_EQ(model.NTAB[0][k], 1.5);
  }
}

// Fewer surface rows than NUMB (a file cut short, rows left blank): the
// values stay as they read (zero), and one line says where the empty rows
// begin and how to mend the sheet; a complete sheet says nothing.
TEST_F(PrescriptionLoader, SurfaceRowsLeftEmptyAreSaidOnce) {
  using namespace input;
  const struct {
    const char* name;
    int filled;  // surface rows with values, of NUMB 5
    const char* says;
  } cases[] = {
      {"all five filled", 5, ""},
      {"two filled", 2, "\"IN_FM.txt\": NUMB is 5 but 3 surface rows from row 20 on are empty"},
      {"four filled", 4, "\"IN_FM.txt\": NUMB is 5 but 1 surface row from row 22 on is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sheet sheet;
    sheet.set(kJobCell, "1").set(kSurfaceCountCell, "5").set(kWavelengthCountCell, "1");
    sheet.set(index_column(0), kWavelengthRow, "500").set(index_column(0), kWeightRow, "1");
    for (int k = 0; k < c.filled; ++k)
      sheet.set(kSpacingColumn, surface_row(k), "2").set(index_column(0), surface_row(k), "1");
    save_prescription(sheet);
    testing::internal::CaptureStderr();
    input::load_prescription();
    const std::string printed = testing::internal::GetCapturedStderr();
    if (*c.says == '\0') {
      EXPECT_EQ(printed, "");
    } else {
      EXPECT_EQ(printed.rfind(std::string("lens-engine: ") + c.says, 0), 0u) << printed;
      EXPECT_NE(printed.find("fill them in or lower NUMB"), std::string::npos) << printed;
      EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    }
    EXPECT_EQ(model.NUMB, 5);
    for (int k = c.filled; k < 5; ++k) EXPECT_EQ(model.D[k], 0.0);
  }
}

// A prescription that cannot be opened reads as an empty sheet: every field
// of the load is 0, nothing past the zero counts is touched, one line says so.
TEST_F(PrescriptionLoader, UnreadableFileReadsAsEmptySheet) {
  for (const bool as_folder : {false, true}) {
    SCOPED_TRACE(as_folder ? "a folder named IN_FM.txt" : "no IN_FM.txt");
    test_support::remove_path(dir_.file("IN_FM.txt"));
    if (as_folder) std::filesystem::create_directory(dir_.file("IN_FM.txt"));
    input_test::fill_model_with_old_values();

    const input_test::Printed printed = capture_printed(input::load_prescription);

    EXPECT_EQ(model.JOB, 0);
    EXPECT_EQ(model.NUMB, 0);
    EXPECT_EQ(model.NWAVE, 0);
    EXPECT_EQ(model.NSCAN, 0);
    EXPECT_EQ(model.SCANX, 0.0);
    EXPECT_EQ(model.X0[0], 0.0);
    EXPECT_EQ(model.NVAR, 0);
    EXPECT_EQ(model.KIND[0], kOldInt);
    EXPECT_EQ(model.WAVE[0], kOld);
    EXPECT_EQ(printed.output, "");
    ASSERT_EQ(printed.error_lines.size(), 1u);
    EXPECT_NE(printed.error_lines[0].find("IN_FM.txt"), std::string::npos) << printed.error_lines[0];
  }
}

}  // namespace

namespace {

// Each loader stops reading at the last row it uses (the last surface's row,
// the last ray's row): whatever a file holds past it, however long, changes
// no value and prints nothing.
TEST_F(PrescriptionLoader, LinesPastTheLastRowReadChangeNothing) {
  struct Case {
    const char* name;
    int last_row_read;
    int columns;
    void (*save)(const Sheet&, const test_support::ScratchDir&);
    void (*load)();
  };
  const Case cases[] = {
      {"IN_FM.txt", 116, 30, [](const Sheet& s, const test_support::ScratchDir& d) { s.save(d.file("IN_FM.txt")); },
       input::load_prescription},
      {"IN_FM2.txt", 115, 25, [](const Sheet& s, const test_support::ScratchDir& d) { s.save(d.file("IN_FM2.txt")); },
       input::load_settings},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every cell up to the last row read holds a distinct number, the counts
    // above their limits so that every row is read.
    Sheet sheet;
    for (int r = 0; r <= c.last_row_read; ++r) {
      for (int col = 0; col < c.columns; ++col) sheet.set(col, r, std::to_string(r * 100 + col) + ".25");
    }
    sheet.set(1, 12, "150").set(1, 13, "25").set(2, 4, "200").set(3, 13, "3").set(4, 13, "4");
    c.save(sheet, dir_);
    input_test::fill_model_with_old_values();
    const input_test::Printed plain = capture_printed(c.load);
    const optics::OpticalModel expected = model;

    for (int r = c.last_row_read + 1; r < 160; ++r) {
      for (int col = 0; col < c.columns + 3; ++col) sheet.set(col, r, "12mm, past the rows read");
    }
    c.save(sheet, dir_);
    input_test::fill_model_with_old_values();
    const input_test::Printed with_tail = capture_printed(c.load);
    EXPECT_EQ(std::memcmp(&model, &expected, sizeof model), 0)
        << ::testing::PrintToString(changed_fields(expected, model));
    EXPECT_EQ(with_tail.error_lines, plain.error_lines);
  }
}

}  // namespace
