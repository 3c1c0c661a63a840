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
  struct Surface {
    int kind;
    double curv, d, sx, sy;
    const char* tag;
    int link;
    double n1, n2;
  };
  const Surface surfaces[] = {
      {0, 0, 5, 0, 0, "V", 0, 1, 1},           {0, 0.02, 3, 0.1, 0, "V", 0, 1.52, 1.51},
      {0, -0.01, 2, 0, 0, "M", 1, 1, 1},       {2, 0, 4, 0.05, -0.02, "P", 4, 1.6, 1.59},
      {0, -0.015, 30, 0, 0.05, "V", 0, 1, 1}, {1, 0, 40, 0, 0, "", 0, 1, 1},
      {0, 0.004, 25, 0, 0, "", 0, 1, 1},       {0, -0.01, 15, 0, 0, "V", 0, -1, -1},
      {0, 0, 0, 0, 0, "", 0, -1, -1},
  };
  Sheet prescription;
  prescription.set(0, 0, std::to_string(job));
  prescription.set(2, 2, "1").set(2, 3, "2").set(2, 4, "2").set(2, 5, "0.01");
  prescription.set(1, 12, "9").set(1, 13, "2").set(3, 13, "4").set(4, 13, "6");
  prescription.set(8, 15, "587.6").set(9, 15, "486.1").set(8, 16, "1").set(9, 16, "0.5");
  for (int k = 0; k < 9; ++k) {
    const Surface& s = surfaces[k];
    const int row = 17 + k;
    prescription.set(1, row, std::to_string(s.kind)).set(2, row, s.curv).set(3, row, s.d);
    const char* tag = (k == 0 && job != 3) ? "" : s.tag;
    prescription.set(4, row, s.sx).set(5, row, s.sy).set(6, row, tag).set(7, row, std::to_string(s.link));
    prescription.set(8, row, s.n1).set(9, row, s.n2);
  }
  prescription.save(dir.file("IN_FM.txt"));

  Sheet settings;
  settings.set(2, 2, "3").set(2, 3, "0.0001").set(2, 4, "5").set(2, 5, "1").set(2, 6, "0.5");
  settings.set(2, 7, "2").set(2, 8, "1").set(2, 9, "0.1");
  const double rays[5][4] = {{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 2, 0.01, 0}, {-1.5, 1, 0, -0.01}, {0, 0, 0.02, 0.01}};
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 4; ++c) settings.set(1 + c, 15 + r, rays[r][c]);
    settings.set(5, 15 + r, 0.001 * r).set(6, 15 + r, 0.0);
  }
  settings.save(dir.file("IN_FM2.txt"));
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
