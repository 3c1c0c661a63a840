// No speed-up may change a single byte of any report, nor of the model and
// the linear system a job leaves behind (a later command sees them): every
// case runs on the reference path and on every other path, each on a fresh
// model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "control/job_dispatch.h"
#include "optics/optical_model.h"
#include "numerics/linear_solver.h"
#include "optimise/step_acceleration.h"
#include "support/lens_fixture.h"
#include "support/speed_paths.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace test_support;

// Every kind of surface and every kind of label in one system: variables on
// the first and the last optimised surface (for curvatures the first that
// bends a ray, since surface 0 is the start plane), a negated pick-up and a
// pick-up of a later surface, a tilted plane, an ideal lens and a curved mirror.
void write_mixed_system(const ScratchDir& dir, int job) {
  Lens lens;
  lens.job = job;
  lens.scan_mode = 1;
  lens.nscan = 2;
  lens.scanx = 2;
  lens.scanu = 0.01;
  lens.di1 = 4;
  lens.di2 = 6;
  lens.waves = {587.6, 486.1};
  lens.weights = {1, 0.5};
  // kind, curvature, spacing, label, link, indices, SX, SY
  lens.surfaces = {
      {optics::kSphere, 0, 5, "V", 0, {1, 1}},
      {optics::kSphere, 0.02, 3, "V", 0, {1.52, 1.51}, 0.1, 0},
      {optics::kSphere, -0.01, 2, "M", 1, {1, 1}},
      {optics::kTiltedPlane, 0, 4, "P", 4, {1.6, 1.59}, 0.05, -0.02},
      {optics::kSphere, -0.015, 30, "V", 0, {1, 1}, 0, 0.05},
      {optics::kIdealLens, 0, 40, "", 0, {1, 1}},
      {optics::kSphere, 0.004, 25, "", 0, {1, 1}},
      {optics::kSphere, -0.01, 15, "V", 0, {-1, -1}},
      {optics::kSphere, 0, 0, "", 0, {-1, -1}},
  };
  if (job != 3) lens.surfaces[0].tag = "";
  save_prescription(dir, lens);

  Settings settings;
  settings.niter = 3;
  settings.delta = 0.0001;
  settings.wpos = 1;
  settings.wang = 0.5;
  settings.ninner = 2;
  settings.nline = 1;
  settings.dstep = 0.1;
  const double rays[5][4] = {{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 2, 0.01, 0}, {-1.5, 1, 0, -0.01}, {0, 0, 0.02, 0.01}};
  for (int r = 0; r < 5; ++r)
    settings.rays.push_back(SetRay{rays[r][0], rays[r][1], rays[r][2], rays[r][3], 0.001 * r, 0, 0, 0});
  save_settings(dir, settings);
}

TEST(StepAcceleration, MixedSystemReportsAreIdenticalForEveryOptimisationJob) {
  for (int job : {2, 3, 5, 6}) {
    SCOPED_TRACE("job " + std::to_string(job));
    ScratchDir dir;
    write_mixed_system(dir, job);
    EXPECT_FALSE(expect_same_outcomes(dir).empty());
  }
}

TEST(StepAcceleration, ReferenceAndExampleCasesAreIdentical) {
  std::vector<fs::path> cases;
  for (const char* root : {LENS_GOLDEN_DIR, LENS_SOURCE_DIR "/examples"}) {
    if (!fs::exists(root)) continue;
    for (const auto& entry : fs::directory_iterator(root)) {
      if (fs::exists(entry.path() / "IN_FM.txt")) cases.push_back(entry.path());
    }
  }
  std::sort(cases.begin(), cases.end());
  ASSERT_FALSE(cases.empty());
  for (const fs::path& source : cases) {
    SCOPED_TRACE(source.string());
    ScratchDir dir;
    copy_file((source / "IN_FM.txt").string(), dir.file("IN_FM.txt"));
    if (fs::exists(source / "IN_FM2.txt")) copy_file((source / "IN_FM2.txt").string(), dir.file("IN_FM2.txt"));
    expect_same_outcomes(dir);
  }
}

}  // namespace
