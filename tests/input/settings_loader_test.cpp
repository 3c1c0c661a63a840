// The optimisation settings and ray set "IN_FM2.txt" read into the model:
// its cell map, the limit of the ray count and what a load leaves alone.
#include "input/settings_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "loader_fixture.h"
#include "optics/optical_model.h"
#include "support/test_support.h"

namespace {

using input_test::capture_printed;
using input_test::changed_fields;
using input_test::kOld;
using input_test::kOldInt;
using input_test::LoaderTest;
using optics::model;
using test_support::Sheet;

using SettingsLoader = LoaderTest;

// The value the ray sheets below hold in cell (column, row) of a ray row.
double ray_cell(int column, int row) { return 1000.0 * row + column + 0.5; }

// Ray rows 15 to 149 filled with ray_cell values in columns 0 to 9, so that
// the entries read show which rows and columns the load reached.
Sheet ray_sheet(const std::string& nray) {
  Sheet sheet;
  sheet.set(2, 4, nray);
  for (int row = 15; row < 150; ++row) {
    for (int c = 0; c <= 9; ++c) sheet.set(c, row, ray_cell(c, row));
  }
  return sheet;
}

TEST_F(SettingsLoader, ReadsEveryMappedCellAndNothingElse) {
  Sheet sheet = ray_sheet("3");
  // Decoys next to the settings column; a 105-byte number keeps its first 99
  // bytes, which tells the 100-byte cells of this file from the 80-byte ones
  // of the prescription.
  for (int row = 1; row <= 10; ++row) sheet.set(1, row, "9999").set(3, row, "9999");
  sheet.set(2, 2, "12").set(2, 3, "1" + std::string(104, '0')).set(2, 5, "0.1").set(2, 6, "2.5");
  sheet.set(2, 7, "-3").set(2, 8, "4 cycles").set(2, 9, "0.125").set(2, 1, "9999").set(2, 10, "9999");
  save_settings(sheet);
  input_test::fill_model_with_old_values();
  const optics::OpticalModel before = model;

  input::load_settings();

  EXPECT_EQ(model.NITER, 12);
  EXPECT_EQ(model.DELTA, 1e98);
  EXPECT_EQ(model.NRAY, 3);
  EXPECT_EQ(model.WPOS, 0.1);
  EXPECT_EQ(model.WANG, 2.5);
  EXPECT_EQ(model.NINNER, -3);
  EXPECT_EQ(model.NLINE, 4);
  EXPECT_EQ(model.DSTEP, 0.125);
  // The ray columns run X, Y, U, V, then the targets.
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE("ray " + std::to_string(r));
    const int row = 15 + r;
    EXPECT_EQ(model.X0[r], ray_cell(1, row));
    EXPECT_EQ(model.Y0[r], ray_cell(2, row));
    EXPECT_EQ(model.U0[r], ray_cell(3, row));
    EXPECT_EQ(model.V0[r], ray_cell(4, row));
    EXPECT_EQ(model.XT[r], ray_cell(5, row));
    EXPECT_EQ(model.YT[r], ray_cell(6, row));
    EXPECT_EQ(model.UT[r], ray_cell(7, row));
    EXPECT_EQ(model.VT[r], ray_cell(8, row));
  }
  EXPECT_EQ(model.X0[3], kOld);
  EXPECT_EQ(model.VT[3], kOld);
  const std::vector<std::string> written = {"NITER", "DELTA", "NRAY", "WPOS", "WANG", "NINNER", "NLINE", "DSTEP",
                                            "X0",    "Y0",    "U0",   "V0",   "XT",   "YT",     "UT",    "VT"};
  EXPECT_EQ(changed_fields(before, model), written);
}

TEST_F(SettingsLoader, EmptySheetGivesZeroSettingsAndNoRays) {
  save_settings(Sheet().set(0, 0, ""));
  input_test::fill_model_with_old_values();
  input::load_settings();
  EXPECT_EQ(model.NITER, 0);
  EXPECT_EQ(model.NRAY, 0);
  EXPECT_EQ(model.NINNER, 0);
  EXPECT_EQ(model.NLINE, 0);
  EXPECT_EQ(model.DELTA, 0.0);
  EXPECT_EQ(model.WPOS, 0.0);
  EXPECT_EQ(model.WANG, 0.0);
  EXPECT_EQ(model.DSTEP, 0.0);
  EXPECT_EQ(model.X0[0], kOld);
}

struct RayCountCase {
  const char* nray;
  int expected;
  bool corrected;  // a line on standard error says NRAY was limited
};

TEST_F(SettingsLoader, LimitsTheRayCountToTheRaySet) {
  const RayCountCase cases[] = {
      {"3", 3, false}, {"0", 0, false}, {"-5", -5, false}, {"101", 101, false}, {"102", 101, true}, {"135", 101, true},
  };
  for (const RayCountCase& c : cases) {
    SCOPED_TRACE(std::string("NRAY ") + c.nray);
    save_settings(ray_sheet(c.nray));
    input_test::fill_model_with_old_values();

    const input_test::Printed printed = capture_printed(input::load_settings);

    EXPECT_EQ(model.NRAY, c.expected);
    const int rays = std::max(c.expected, 0);
    for (int r = 0; r < optics::kMaxRays; ++r) {
      ASSERT_EQ(model.X0[r], r < rays ? ray_cell(1, 15 + r) : kOld) << "ray " << r;
      ASSERT_EQ(model.VT[r], r < rays ? ray_cell(8, 15 + r) : kOld) << "ray " << r;
    }
    // Nothing beyond the ray set: the ray record after it stays as it was.
    EXPECT_EQ(model.ray.X[0], 0.0);
    EXPECT_EQ(model.JOB, kOldInt);
    EXPECT_EQ(printed.output, "");
    ASSERT_EQ(printed.error_lines.size(), c.corrected ? 1u : 0u);
    if (c.corrected) {
      EXPECT_NE(printed.error_lines[0].find("NRAY"), std::string::npos) << printed.error_lines[0];
    }
  }
}

TEST_F(SettingsLoader, FewerRaysLeaveLaterEntriesAsTheyWere) {
  save_settings(ray_sheet("3"));
  input::load_settings();
  Sheet second;
  second.set(2, 4, "1").set(1, 15, "7").set(5, 15, "8");
  save_settings(second);
  input::load_settings();
  EXPECT_EQ(model.NRAY, 1);
  EXPECT_EQ(model.X0[0], 7.0);
  EXPECT_EQ(model.Y0[0], 0.0);
  EXPECT_EQ(model.XT[0], 8.0);
  for (int r = 1; r < 3; ++r) {
    EXPECT_EQ(model.X0[r], ray_cell(1, 15 + r));
    EXPECT_EQ(model.XT[r], ray_cell(5, 15 + r));
  }
}

TEST_F(SettingsLoader, MissingFileReadsAsEmptySheet) {
  input_test::fill_model_with_old_values();
  const input_test::Printed printed = capture_printed(input::load_settings);
  EXPECT_EQ(model.NITER, 0);
  EXPECT_EQ(model.NRAY, 0);
  EXPECT_EQ(model.DELTA, 0.0);
  EXPECT_EQ(model.X0[0], kOld);
  EXPECT_EQ(printed.output, "");
  ASSERT_EQ(printed.error_lines.size(), 1u);
  EXPECT_NE(printed.error_lines[0].find("IN_FM2.txt"), std::string::npos) << printed.error_lines[0];
}

}  // namespace
