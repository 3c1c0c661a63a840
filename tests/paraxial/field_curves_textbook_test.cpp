// lens-info's field curves on two systems whose curves are known in closed
// form, through the parts of the trace that the reference lenses leave out:
//   an ideal lens of focal length f with the start plane in its front focal
//     plane and the image in its back one, which maps the angle to f sin(angle)
//     (the engine's own mapping): distortion 100 (cos(angle) - 1), every
//     pencil focused on the image (foci 0);
//   a concave spherical mirror of radius R with the stop (the start plane) at
//     its centre of curvature, the image at the paraxial focus R/2: every
//     chief ray meets the mirror normally, so each pencil is the axial one
//     turned, focused R/2 from the mirror along its chief ray: both foci
//     (R/2)(1 - cos(angle)) behind the flat image, heights (R/2) tan(angle),
//     no distortion; traced in the engine's mirrored frame.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/lens_fixture.h"
#include "support/test_support.h"
#include "zmx/tool_runs.h"

namespace {

using test_support::ScratchDir;

constexpr double kLargestAngle = 0.3;  // rad

struct Case {
  const char* name;
  std::vector<test_support::LensSurface> surfaces;
  double (*height)(double angle);
  double (*distortion)(double angle);
  double (*focus)(double angle);
  double tolerance;  // of the foci, mm
};

test_support::LensSurface surface(int kind, double curvature, double spacing, double index) {
  test_support::LensSurface s;
  s.kind = kind;
  s.curv = curvature;
  s.d = spacing;
  s.index = {index};
  return s;
}

TEST(FieldCurvesTextbook, IdealLensAndConcentricMirror) {
  const Case cases[] = {
      {"ideal lens f = 50",
       {surface(0, 0, 50, 1), surface(1, 0, 0, 1), surface(0, 0, 0, 1)},
       [](double a) { return 50 * std::sin(a); },
       [](double a) { return 100 * (std::cos(a) - 1); },
       [](double) { return 0.0; },
       1e-9},
      {"concave mirror R = 100, stop at its centre",
       {surface(0, 0, 100, 1), surface(0, -0.01, 50, -1), surface(0, 0, 0, -1)},
       [](double a) { return 50 * std::tan(a); },
       [](double) { return 0.0; },
       [](double a) { return 50 * (1 - std::cos(a)); },
       1e-8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    test_support::Lens lens;
    lens.scan_mode = 1;
    lens.nscan = 2;
    lens.scanx = 10;
    lens.waves = {550};
    lens.weights = {1};
    lens.surfaces = c.surfaces;
    test_support::prescription_sheet(lens)
        .set(0, 120, "field")
        .set(2, 120, -kLargestAngle)
        .save(scratch.file("IN_FM.txt"));
    const zmx_test::ToolRun run = zmx_test::run_info(scratch, "--fields --steps 4 --tsv \"" + scratch.path() + "\"");
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    std::string line;
    std::getline(lines, line);
    int rows = 0;
    while (std::getline(lines, line)) {
      const std::vector<std::string> row = test_support::split_cells(line);
      ASSERT_EQ(row.size(), 9u) << line;
      const double angle = std::stod(row[2]);
      SCOPED_TRACE(angle);
      EXPECT_NEAR(angle, kLargestAngle * rows / 4, 1e-15);
      EXPECT_NEAR(std::stod(row[3]), c.height(angle), 1e-11);
      EXPECT_NEAR(std::stod(row[5]), c.distortion(angle), 1e-10);
      EXPECT_NEAR(std::stod(row[6]), c.focus(angle), c.tolerance);
      EXPECT_NEAR(std::stod(row[7]), c.focus(angle), c.tolerance);
      ++rows;
    }
    EXPECT_EQ(rows, 5);
  }
}

}  // namespace

// Every field on the axis: every point is the axial one, with no distortion
// to give (0, not 0/0) and the axial foci.
TEST(FieldCurvesTextbook, FieldsOnTheAxisOnly) {
  ScratchDir scratch;
  test_support::Lens lens;
  lens.scan_mode = 1;
  lens.nscan = 2;
  lens.scanx = 10;
  lens.waves = {550};
  lens.weights = {1};
  lens.surfaces = {surface(0, 0, 50, 1), surface(1, 0, 0, 1), surface(0, 0, 0, 1)};
  test_support::prescription_sheet(lens).set(0, 120, "field").save(scratch.file("IN_FM.txt"));
  const zmx_test::ToolRun run = zmx_test::run_info(scratch, "--fields --steps 2 --tsv \"" + scratch.path() + "\"");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.substr(run.out.find('\n') + 1),
            "550\t0\t0\t0\t0\t0\t0\t0\t0\n550\t0.5\t0\t0\t0\t0\t0\t0\t0\n550\t1\t0\t0\t0\t0\t0\t0\t0\n");
}
