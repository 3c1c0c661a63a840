// The optical path of every segment of the ray just traced.
#include <gtest/gtest.h>

#include <cmath>

#include "optics/optical_model.h"
#include "optics/ray_trace.h"
#include "reports/path_lengths.h"
#include "report_fixtures.h"

namespace {

using namespace report_fixtures;
using optics::model;

// One segment from surface 0 to surface 1, set up by hand.
struct SegmentCase {
  const char* name;
  // Index in the space the segment crosses. A negative value means the light has already been
  // reflected, and the expected path then counts 1.0 whatever the magnitude.
  double n_before;  // NCUR[0]
  // Index behind the end surface. A negative value marks that surface as a mirror; zero does not.
  double n_after;   // NCUR[1]
  // Stored at index 0, the segment's start, although the value 2 describes an ideal lens at its
  // end.
  int lflag;
  // Stored Z at both ends, and the vertex position of the end surface, which matters only when
  // that surface is a mirror.
  double z0, z1, zv;
  // Ray angles in radians at the start of the segment.
  double u, v;
  double expected;
};

// Length along the ray per unit of axial travel: sqrt(1 + tan²U + tan²V), which is 1 for a ray
// parallel to the axis. The tests compare with exact equality, so even a changed order of the
// additions could alter the last bit and fail them.
double slope_factor(double u, double v) {
  const double tU = std::tan(u);
  const double tV = std::tan(v);
  return std::sqrt(tV * tV + (tU * tU + 1));
}

// Starts from a fresh model each time so that no case inherits values from the one before. Two
// surfaces make exactly one segment, and the marker in OPL[1] shows whether anything past it was
// written.
double path_of(const SegmentCase& c) {
  optics::model = optics::OpticalModel{};
  model.NUMB = 2;
  model.NCUR[0] = c.n_before;
  model.NCUR[1] = c.n_after;
  model.ZV[0] = c.zv;
  model.ray.Z[0] = c.z0;
  model.ray.Z[1] = c.z1;
  model.ray.U[0] = c.u;
  model.ray.V[0] = c.v;
  model.ray.LFLAG[0] = c.lflag;
  model.OPL[1] = 123.0;
  reports::compute_path_lengths();
  EXPECT_EQ(model.OPL[1], 123.0) << c.name << ": only segment 0 is written";
  return model.OPL[0];
}

TEST(PathLengths, SegmentFormulas) {
  const double f = slope_factor(0.1, -0.2);
  const SegmentCase cases[] = {
      {"glass, parallel ray: f = 1", 1.5, 1.0, 0, 0, 10, 10, 0, 0, 15.0},
      {"parallel ray away from z = 0", 1.3, 1.0, 0, 2, 7, 7, 0, 0, (7.0 - 2.0) * 1.3},
      {"inclined ray", 1.5, 1.0, 0, 1, 11, 11, 0.1, -0.2, (11.0 - 1.0) * 1.5 * f},
      {"backwards travel is negative", 1.5, 1.0, 0, 10, 4, 10, 0.1, -0.2, (4.0 - 10.0) * 1.5 * f},
      {"after a mirror of -1.0 counts 1.0", -1.0, 1.0, 0, 1, 11, 11, 0.1, -0.2, (11.0 - 1.0) * 1.0 * f},
      {"after a mirror of -1.5 counts 1.0", -1.5, 1.0, 0, 1, 11, 11, 0.1, -0.2, (11.0 - 1.0) * 1.0 * f},
      {"ends on an ideal lens: 0", 1.5, 1.0, 2, 0, 1000, 1000, 0.1, -0.2, 0.0},
      {"ends on a mirror: reflection undone", 1.5, -1.0, 0, 1, 14, 12, 0.1, -0.2, (2 * 12.0 - 14.0 - 1.0) * 1.5 * f},
      {"ends on a mirror of -1.5", 1.0, -1.5, 0, 1, 14, 12, 0.1, -0.2, (2 * 12.0 - 14.0 - 1.0) * 1.0 * f},
      {"mirror test before ideal-lens test", 1.5, -1.0, 2, 1, 14, 12, 0.1, -0.2, (2 * 12.0 - 14.0 - 1.0) * 1.5 * f},
      {"mirror to mirror", -1.5, -1.0, 0, 1, 14, 12, 0, 0, (2 * 12.0 - 14.0 - 1.0) * 1.0},
      {"index 0 after the segment is no mirror", 1.5, 0.0, 0, 0, 10, 10, 0, 0, 15.0},
  };
  // The comparison is exact, not approximate. For the mirror row with Z 1 and 14 and vertex 12,
  // the axial distance is 2 * 12 - 14 - 1 = 9, then multiplied by 1.5 and the slope factor.
  for (const SegmentCase& c : cases) {
    const double path = path_of(c);
    EXPECT_EQ(path, c.expected) << c.name;
  }
  // Picks rows by position: 3 is backwards travel and 4 is the segment after a mirror of -1.0.
  // Inserting a row above them means adjusting these indices.
  EXPECT_LT(path_of(cases[3]), 0);
  EXPECT_EQ(path_of(cases[4]), path_of({"index 1.0", 1.0, 1.0, 0, 1, 11, 11, 0.1, -0.2, 0}));
}

TEST(PathLengths, EverySegmentUpToTheImageSurfaceAndNoFurther) {
  optics::model = optics::OpticalModel{};
  model.NUMB = 4;
  const double Z[4] = {0, 10, 12, 30};
  const double n[4] = {1.0, 1.6, 1.0, 1.0};
  for (int k = 0; k < 4; ++k) {
    model.ray.Z[k] = Z[k];
    // Each surface gets its own angles, so taking them from the wrong end of a segment would
    // change the result.
    model.ray.U[k] = 0.01 * k;
    model.ray.V[k] = -0.02 * k;
    model.NCUR[k] = n[k];
  }
  // Marks every entry past the last segment. Four surfaces have three segments, so writing must
  // stop after index 2.
  for (int k = 3; k < optics::kSurfaceCapacity; ++k) model.OPL[k] = -7.0;
  reports::compute_path_lengths();
  for (int k = 0; k < 3; ++k) {
    // Segment 0 gives (10 - 0) * 1.0 * 1 = 10, and segment 1 gives (12 - 10) * 1.6 = 3.2 times its
    // slope factor.
    EXPECT_EQ(model.OPL[k], (Z[k + 1] - Z[k]) * n[k] * slope_factor(0.01 * k, -0.02 * k)) << k;
  }
  for (int k = 3; k < optics::kSurfaceCapacity; ++k) EXPECT_EQ(model.OPL[k], -7.0) << k;
}

TEST(PathLengths, FewerThanTwoSurfacesWriteNothing) {
  for (int numb : {1, 0, -3}) {
    optics::model = optics::OpticalModel{};
    model.NUMB = numb;
    model.NCUR[0] = 1.0;
    model.ray.Z[1] = 10;
    // A marker value: any segment computed by mistake would overwrite it.
    model.OPL[0] = 42.0;
    reports::compute_path_lengths();
    EXPECT_EQ(model.OPL[0], 42.0) << numb;
  }
}

// A traced flat mirror stores its true hit position, so the mirror formula
// gives (ZV - Z) * n * f; after it the path counts index 1.
TEST(PathLengths, TracedFlatMirror) {
  load_system({{kSphere, 0, 10, 1.0}, {kSphere, 0, 5, -1.0}, {kSphere, 0, 0, 1.0}});
  optics::compute_vertex_positions();
  optics::load_wavelength(0);
  model.ray.X[0] = 0.5;
  model.ray.Y[0] = -0.25;
  model.ray.U[0] = 0.05;
  model.ray.V[0] = 0.02;
  optics::trace_ray();
  // The shorter formula below holds only under this condition: with Z[1] equal to the vertex, 2 *
  // ZV - Z[1] - Z[0] becomes ZV - Z[0].
  ASSERT_EQ(model.ray.Z[1], model.ZV[0]);
  reports::compute_path_lengths();
  EXPECT_EQ(model.OPL[0], (model.ZV[0] - model.ray.Z[0]) * 1.0 * slope_factor(0.05, 0.02));
  EXPECT_EQ(model.OPL[1], (model.ray.Z[2] - model.ray.Z[1]) * 1.0 * slope_factor(model.ray.U[1], model.ray.V[1]));
  // The slanted ray must cover more than the 5 of axial spacing behind the mirror.
  EXPECT_GT(model.OPL[1], 5.0);
}

// A concave mirror hit off the axis: the stored Z is mirrored about the
// vertex, and the path is the true axial distance to the hit point.
TEST(PathLengths, TracedCurvedMirrorUndoesTheMirroredZ) {
  const double radius = 100;
  load_system({{kSphere, 0, 20, 1.0}, {kSphere, 1 / radius, 10, -1.0}, {kSphere, 0, 0, 1.0}});
  optics::compute_vertex_positions();
  optics::load_wavelength(0);
  const double h = 10;
  model.ray.X[0] = h;
  model.ray.Y[0] = 0;
  // With both angles zero the ray stays at height h up to the mirror and the slope factor is 1, so
  // the path is purely axial.
  model.ray.U[0] = 0;
  model.ray.V[0] = 0;
  optics::trace_ray();
  // Depth of the sphere at height h: 100 - sqrt(9900), about 0.501. The stored Z is then about
  // 19.499, and the path 2 * 20 - 19.499 is about 20.501.
  const double sag = radius - std::sqrt(radius * radius - h * h);
  EXPECT_NEAR(model.ray.Z[1], 20 - sag, 1e-12);  // mirrored about the vertex
  reports::compute_path_lengths();
  EXPECT_NEAR(model.OPL[0], 20 + sag, 1e-12);
}

}  // namespace
