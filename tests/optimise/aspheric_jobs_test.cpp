// Every job on an aspheric lens: the even-asphere singlet of
// tests/data/aspheres with its surfaces made variables. Each job gives the
// reference path's report and model on every speed path; the optimisations
// vary the curvatures and leave K and the a_i as the sheet gives them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "input/prescription_cells.h"
#include "optics/optical_model.h"
#include "support/lens_fixture.h"
#include "support/speed_paths.h"
#include "support/test_support.h"

namespace {

using namespace test_support;

// The singlet: a conic front with six terms, a back with two, at three
// wavelengths, with its extension columns.
Sheet aspheric_singlet(int job) {
  Lens lens;
  lens.job = job;
  lens.scan_mode = 1;
  lens.nscan = 4;
  lens.scanx = 6;
  lens.u0 = -0.02;
  lens.di1 = 1;
  lens.di2 = 2;
  lens.waves = {486.1327, 587.5618, 656.2725};
  lens.weights = {1, 1, 1};
  lens.surfaces = {{optics::kSphere, 0, 3, "", 0, {1, 1, 1}},
                   {optics::kSphere, 0.04, 7, "V", 0, {1.6998, 1.6910, 1.6872}},
                   {optics::kSphere, -0.0125, 30, "V", 0, {1, 1, 1}},
                   {optics::kSphere, 0, 0, "", 0, {1, 1, 1}}};
  Sheet sheet = prescription_sheet(lens);
  const char* headers[] = {"K", "A4", "A6", "A8"};
  const char* front[] = {"-0.8", "-1.2e-05", "3e-08", "-5e-11"};
  const char* back[] = {"", "5e-06", "-1e-08", ""};
  for (int c = 0; c < 4; ++c) {
    const int column = input::kFirstExtensionColumn + 2 * c;  // with empty columns between
    sheet.set(column, input::kHeaderRow, headers[c]);
    sheet.set(column, input::surface_row(1), front[c]).set(column, input::surface_row(2), back[c]);
  }
  return sheet;
}

Settings ray_set() {
  Settings settings;
  settings.niter = 2;
  settings.ninner = 2;
  settings.nline = 1;
  settings.dstep = 0.2;
  for (const double h : {1.0, 2.5, 4.0}) settings.rays.push_back(SetRay{0, h, 0, 0, 0, 0, 0, 0});
  return settings;
}

TEST(AsphericJobs, EveryJobGivesTheSameReportOnEveryPathAndKeepsTheTerms) {
  for (int job = 1; job <= 6; ++job) {
    SCOPED_TRACE("job " + std::to_string(job));
    ScratchDir dir;
    aspheric_singlet(job).save(dir.file("IN_FM.txt"));
    save_settings(dir, ray_set());
    const std::string report = expect_same_outcomes(dir);
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report.find("nan"), std::string::npos) << report;
    EXPECT_EQ(optics::model.ASPH[1].K, -0.8);
    EXPECT_EQ(optics::model.ASPH[1].A[3], -1.2e-05);
    EXPECT_EQ(optics::model.ASPH[2].A[5], -1e-08);
    if (job == 2 || job == 5 || job == 6) {
      EXPECT_NE(optics::model.CURV[1], 0.04);
    }
  }
}

}  // namespace
