// The surface-by-surface trace: spheres and mirrors, tilted planes and ideal
// lenses, the dispatch by kind, which entries a trace writes, and how failures
// flow on to the image surface.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "optics/optical_model.h"
#include "optics/ray_trace.h"
#include "optics_fixture.h"
#include "vector_reference.h"

namespace {

using optics::model;
using optics_fixture::load_system;
using optics_fixture::Row;
using optics_fixture::set_start_ray;
using optics_fixture::sphere;

// Refers to the live record in the shared model, so it shows the latest trace. A test that
// compares two traces must copy the record first, because load_system clears the model.
const optics::RayRecord& ray() { return model.ray; }

bool same_sign(double a, double b) { return (a > 0 && b > 0) || (a < 0 && b < 0); }

// ---------------------------------------------------------------------------
// Spheres and mirrors

struct AxialCase {
  // Also becomes part of the test's name through the generator below, so it must be unique in the
  // suite and made of letters, digits or underscores.
  const char* name;
  std::vector<Row> rows;
};
std::ostream& operator<<(std::ostream& out, const AxialCase& c) { return out << c.name; }

class AxialRay : public ::testing::TestWithParam<AxialCase> {};

TEST_P(AxialRay, MeetsEveryCentredSurfaceAtItsVertexAndStaysOnTheAxis) {
  load_system(GetParam().rows);
  // Comes after load_system, which resets the model and with it the ray record; set earlier, the
  // start ray would be lost.
  set_start_ray(0, 0, 0, 0);
  optics::trace_ray();
  for (int k = 1; k < model.NUMB; ++k) {
    SCOPED_TRACE("surface " + std::to_string(k));
    EXPECT_EQ(ray().X[k], 0.0);
    EXPECT_EQ(ray().Y[k], 0.0);
    EXPECT_EQ(ray().U[k], 0.0);
    EXPECT_EQ(ray().V[k], 0.0);
    // Z has a tolerance because on a curved surface it is the root of a quadratic. A curved mirror
    // fits the same check: its stored Z is mirrored in the vertex plane, and at the vertex the sag
    // is zero.
    EXPECT_NEAR(ray().Z[k], model.ZV[k - 1], 1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(
    CentredSystems, AxialRay,
    ::testing::Values(
        AxialCase{"PositiveCurvatures", {sphere(0, 10, 1), sphere(0.05, 4, 1.5), sphere(0.01, 30, 1), sphere(0, 0, 1)}},
        AxialCase{"NegativeCurvatures",
                  {sphere(0, 10, 1), sphere(-0.02, 4, 1.6), sphere(-0.07, 30, 1), sphere(0, 0, 1)}},
        AxialCase{"MixedGlasses",
                  {sphere(0, 5, 1), sphere(1 / 21.48, 2, 1.62041), sphere(-1 / 124.1, 5.26, 1),
                   sphere(-1 / 19.1, 1.25, 1.61659), sphere(1 / 22.0, 43, 1), sphere(0, 0, 1)}},
        AxialCase{"CurvedMirrors",
                  {sphere(0, 100, 1), sphere(-0.0025, 150, -1), sphere(0.0075, 200, -1), sphere(0, 0, 1)}}),
    [](const ::testing::TestParamInfo<AxialCase>& param_info) { return std::string(param_info.param.name); });

struct FlatSnellCase {
  double N1;
  double N2;
  double U;
};
std::ostream& operator<<(std::ostream& out, const FlatSnellCase& c) {
  return out << "N1=" << c.N1 << " N2=" << c.N2 << " U=" << c.U;
}

class FlatSurfaceSnell : public ::testing::TestWithParam<FlatSnellCase> {};

// V is zero, so the ray stays in the x-z plane and the sine rule applies to U by itself. From
// index 1 to 1.5, U = 0.2 gives asin(0.19867 / 1.5) = 0.1328.
TEST_P(FlatSurfaceSnell, KeepsTheSineRuleAndTheSignOfTheAngle) {
  const FlatSnellCase& p = GetParam();
  load_system({sphere(0, 12, p.N1), sphere(0, 0, p.N2)});
  set_start_ray(1.25, 0, p.U, 0);
  optics::trace_ray();
  EXPECT_NEAR(p.N2 * std::sin(ray().U[1]), p.N1 * std::sin(p.U), 4e-15);
  EXPECT_TRUE(same_sign(ray().U[1], p.U)) << ray().U[1];
  EXPECT_EQ(ray().V[1], 0.0);
  EXPECT_EQ(ray().Y[1], 0.0);
  EXPECT_EQ(ray().Z[1], 12.0);
  EXPECT_NEAR(ray().X[1], 1.25 - 12 * std::tan(p.U), 1e-14);
}

// Each pair stays below total reflection; the closest is 1.333 into 1 at 0.8, where the sine of
// the refracted angle is 0.956.
INSTANTIATE_TEST_SUITE_P(IndexPairs, FlatSurfaceSnell,
                         ::testing::Values(FlatSnellCase{1, 1.5, 0.2}, FlatSnellCase{1, 1.5, -0.35},
                                           FlatSnellCase{1.5, 1, 0.3}, FlatSnellCase{1.5, 1, -0.1},
                                           FlatSnellCase{1.7, 1.3, 0.6}, FlatSnellCase{1, 1.0001, -1.2},
                                           FlatSnellCase{1.333, 1, 0.8}));

struct SkewRay {
  double X;
  double Y;
  double U;
  double V;
};

const SkewRay kSkewRays[] = {{1.0, 0.5, 0.1, -0.05},
                             {-2.0, 1.5, -0.2, 0.15},
                             {0.3, -3.0, 0.05, 0.3},
                             {4.0, 2.0, -0.35, -0.25}};

TEST(SphereSurface, EqualIndicesLeaveTheDirection) {
  struct Surface {
    double c;
    double ex;
    double ey;
    double n;
  };
  const Surface surfaces[] = {{0, 0, 0, 1.0}, {0, 0.7, -0.4, 1.5}, {0.04, 0, 0, 1.5}, {-0.03, 0.5, 0.25, 1.0}};
  for (const Surface& s : surfaces) {
    for (const SkewRay& r : kSkewRays) {
      load_system({sphere(0, 8, s.n), Row{0, s.c, s.ex, s.ey, 0, s.n}});
      set_start_ray(r.X, r.Y, r.U, r.V);
      optics::trace_ray();
      SCOPED_TRACE("c=" + std::to_string(s.c) + " X0=" + std::to_string(r.X));
      EXPECT_NEAR(ray().U[1], r.U, 2e-15);
      EXPECT_NEAR(ray().V[1], r.V, 2e-15);
      // The hit point lies on the ray and on the surface.
      const double dz = ray().Z[1];
      EXPECT_NEAR(ray().X[1], r.X - dz * std::tan(r.U), 1e-13);
      EXPECT_NEAR(ray().Y[1], r.Y - dz * std::tan(r.V), 1e-13);
      if (s.c == 0) {
        EXPECT_EQ(ray().Z[1], 8.0);
      } else {
        const double R = 1 / s.c;
        const double x = ray().X[1] - s.ex, y = ray().Y[1] - s.ey, z = ray().Z[1] - 8 - R;
        EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), std::fabs(R), 1e-12);
        // The line of the ray crosses the sphere twice, and the far crossing would also satisfy
        // the radius check. For c = 0.04 and an axial ray the crossings are z = 8 and z = 58; the
        // hit must be the first.
        EXPECT_LT(std::fabs(ray().Z[1] - 8), std::fabs(R));  // the vertex side
      }
    }
  }
}

TEST(SphereSurface, FlatMirrorKeepsTheAnglesAndItsVertexPlane) {
  for (double mirror_index : {-1.0, -1.5}) {
    for (const SkewRay& r : kSkewRays) {
      // The mirror at z = 20, then a plane 15 further on in the unfolded frame,
      // in a medium of the mirror's index throughout.
      const double n = std::fabs(mirror_index);
      // Z goes on increasing after the mirror, so surface 2 lies at 20 + 15 = 35. It is entered
      // from the mirror's negative index into the same magnitude, so it must not bend the ray
      // either.
      load_system({sphere(0, 20, n), sphere(0, 15, mirror_index), sphere(0, 0, n)});
      set_start_ray(r.X, r.Y, r.U, r.V);
      optics::trace_ray();
      SCOPED_TRACE("N=" + std::to_string(mirror_index) + " X0=" + std::to_string(r.X));
      EXPECT_NEAR(ray().U[1], r.U, 1e-14);
      EXPECT_NEAR(ray().V[1], r.V, 1e-14);
      EXPECT_EQ(ray().Z[1], 20.0);
      EXPECT_NEAR(ray().X[1], r.X - 20 * std::tan(r.U), 1e-13);
      EXPECT_NEAR(ray().Y[1], r.Y - 20 * std::tan(r.V), 1e-13);
      // A flat mirror is invisible in the unfolded frame.
      EXPECT_NEAR(ray().X[2], r.X - 35 * std::tan(r.U), 1e-13);
      EXPECT_NEAR(ray().Y[2], r.Y - 35 * std::tan(r.V), 1e-13);
      EXPECT_NEAR(ray().U[2], r.U, 1e-14);
      EXPECT_NEAR(ray().V[2], r.V, 1e-14);
    }
  }
}

TEST(SphereSurface, CurvedMirrorStoresTheMirroredSagAndTheTrueHitPoint) {
  namespace vr = vector_reference;
  const double z0 = 40;
  for (double c : {-0.01, 0.01, -0.004}) {
    for (const SkewRay& r : {SkewRay{5, 3, 0, 0}, SkewRay{-4, 2.5, 0.03, -0.02}}) {
      load_system({sphere(0, z0, 1), sphere(c, 30, -1), sphere(0, 0, 1)});
      set_start_ray(r.X, r.Y, r.U, r.V);
      optics::trace_ray();
      SCOPED_TRACE("c=" + std::to_string(c) + " X0=" + std::to_string(r.X));

      vr::Ray in{vr::Vec{r.X, r.Y, 0}, vr::direction_from_angles(r.U, r.V)};
      vr::Vec hit{}, normal{};
      ASSERT_TRUE(vr::hit_sphere(in, 1 / static_cast<vr::Real>(c), 0, 0, z0, hit, normal));
      const double sag = static_cast<double>(hit.z) - z0;
      // With zero sag the next check could not tell z0 - sag from z0 + sag.
      EXPECT_NE(sag, 0.0);
      // For c = -0.01 and the ray at (5, 3) the sag is sqrt(10000 - 34) - 100 = -0.1701: the ray
      // meets the mirror at z = 39.8299 and the record holds 40.1701. X and Y are those of the
      // true hit.
      EXPECT_NEAR(ray().Z[1], z0 - sag, 1e-12);
      EXPECT_NEAR(ray().X[1], static_cast<double>(hit.x), 1e-12);
      EXPECT_NEAR(ray().Y[1], static_cast<double>(hit.y), 1e-12);
      // The reflected direction r continues, mirrored at z = z0, as (rx, ry, -rz).
      const vr::Vec k = vr::reflect(in.k, normal);
      // For a ray travelling forwards tan(U) is -kx/kz. Reversing kz for the unfolded frame turns
      // that into +kx/kz, which is why there is no minus here.
      EXPECT_NEAR(std::tan(ray().U[1]), static_cast<double>(k.x / k.z), 1e-14);
      EXPECT_NEAR(std::tan(ray().V[1]), static_cast<double>(k.y / k.z), 1e-14);
    }
  }
}

TEST(SphereSurface, ConcaveMirrorFocusesParallelRaysAtHalfItsRadius) {
  // Radius 100 mm, centre on the side of the incoming light: focus 50 mm in
  // front of it, which the unfolded frame places 50 mm beyond the mirror.
  for (double h : {0.01, -0.02}) {
    load_system({sphere(0, 25, 1), sphere(-0.01, 50, -1), sphere(0, 0, 1)});
    set_start_ray(h, h / 2, 0, 0);
    optics::trace_ray();
    EXPECT_GT(ray().U[1] * h, 0.0);  // heading back towards the axis
    // The tolerance is 1e-7 of the height, which leaves room for the sphere's own aberration of
    // about h^3 / (2 R^2): for |h| = 0.02 that is 4e-10 against a limit of 2e-9. Much larger
    // heights would fail, since the aberration grows with the cube of h and the limit only
    // linearly.
    EXPECT_NEAR(ray().X[2], 0.0, 1e-9 * std::fabs(h) * 100);
    EXPECT_NEAR(ray().Y[2], 0.0, 1e-9 * std::fabs(h) * 100);
    EXPECT_EQ(ray().Z[2], 75.0);
  }
}

TEST(SphereSurface, SurfaceAfterAMirrorUsesTheMagnitudeOfTheIncomingIndex) {
  // In glass of index 1.5, a flat mirror (index after it -1.5), then a flat
  // surface into glass of 1.5 again: no change of direction there.
  for (const SkewRay& r : kSkewRays) {
    load_system({sphere(0, 10, 1.5), sphere(0, 5, -1.5), sphere(0, 0, 1.5)});
    set_start_ray(r.X, r.Y, r.U, r.V);
    optics::trace_ray();
    // The sphere rule forms q = N1 * s1 / N2 = -s1 and turns its sign back because N1 is negative.
    // Without that the ray would leave on the other side of the normal. The reference is the angle
    // after the mirror, not the start angle.
    EXPECT_NEAR(ray().U[2], ray().U[1], 1e-15);
    EXPECT_NEAR(ray().V[2], ray().V[1], 1e-15);
  }
}

TEST(TiltedPlane, AfterAMirrorUsesTheIncomingIndexWithItsSign) {
  // The same system with the last surface an untilted plane of kind 2: the
  // signed rule gives q = -s1, which turns U and V into -U and -V.
  for (const SkewRay& r : kSkewRays) {
    load_system({sphere(0, 10, 1.5), sphere(0, 5, -1.5), Row{optics::kTiltedPlane, 0, 0, 0, 0, 1.5}});
    set_start_ray(r.X, r.Y, r.U, r.V);
    optics::trace_ray();
    // With q = -s1 the refracted angle is -theta1, so the ray crosses to the other side of the
    // normal, here the z axis. Kind 2 has no sign correction like the sphere's, so exchanging the
    // two kinds after a mirror changes the result.
    EXPECT_NEAR(ray().U[2], -ray().U[1], 1e-14);
    EXPECT_NEAR(ray().V[2], -ray().V[1], 1e-14);
  }
}

TEST(TiltedPlane, OppositeIndexReversesTheSlopesOnAnUntiltedPlane) {
  for (const SkewRay& r : kSkewRays) {
    // On a sphere row the index -1 would make a mirror. On kind 2 it enters the refraction formula
    // as it is: q = 1 * s1 / -1 = -s1.
    load_system({sphere(0, 10, 1.0), Row{optics::kTiltedPlane, 0, 0, 0, 0, -1.0}});
    set_start_ray(r.X, r.Y, r.U, r.V);
    optics::trace_ray();
    EXPECT_NEAR(ray().U[1], -r.U, 1e-14);
    EXPECT_NEAR(ray().V[1], -r.V, 1e-14);
    EXPECT_EQ(ray().Z[1], 10.0);  // never mirrored
  }
}

TEST(SphereSurface, DecentreDeflectsAnAxialRayOnlyOnACurvedSurface) {
  struct Case {
    double ex;
    double ey;
  };
  for (const Case& d : {Case{0.5, 0}, Case{0, -0.4}, Case{0.3, 0.2}}) {
    SCOPED_TRACE("ex=" + std::to_string(d.ex) + " ey=" + std::to_string(d.ey));
    // A positive surface moved sideways pulls the ray towards its centre.
    load_system({sphere(0, 10, 1), Row{0, 0.02, d.ex, d.ey, 0, 1.5}});
    set_start_ray(0, 0, 0, 0);
    optics::trace_ray();
    const optics::RayRecord decentred = ray();
    // A centre at +ex draws the ray towards +x, which is a negative U because X falls as U rises.
    // For ex = 0.5 the normal leans by 0.01 and U is about -0.01 * (1 - 1 / 1.5) = -0.0033. An
    // axis without decentre must give exactly zero.
    EXPECT_TRUE(d.ex == 0 ? decentred.U[1] == 0 : same_sign(decentred.U[1], -d.ex)) << decentred.U[1];
    EXPECT_TRUE(d.ey == 0 ? decentred.V[1] == 0 : same_sign(decentred.V[1], -d.ey)) << decentred.V[1];

    // Moving the sphere by e is the same as moving the ray by -e.
    load_system({sphere(0, 10, 1), sphere(0.02, 0, 1.5)});
    set_start_ray(-d.ex, -d.ey, 0, 0);
    optics::trace_ray();
    // Exact equality can be asked for because the height enters as X - ex: 0 - 0.5 and -0.5 - 0
    // are the same number. X itself is not compared, as the two rays run at different heights.
    EXPECT_EQ(decentred.U[1], ray().U[1]);
    EXPECT_EQ(decentred.V[1], ray().V[1]);
    EXPECT_EQ(decentred.Z[1], ray().Z[1]);
    EXPECT_EQ(decentred.X[1], 0.0);

    // On a plane the decentre has no effect.
    load_system({sphere(0, 10, 1), Row{0, 0, d.ex, d.ey, 0, 1.5}});
    set_start_ray(0, 0, 0, 0);
    optics::trace_ray();
    EXPECT_EQ(ray().X[1], 0.0);
    EXPECT_EQ(ray().Y[1], 0.0);
    EXPECT_EQ(ray().U[1], 0.0);
    EXPECT_EQ(ray().V[1], 0.0);
    EXPECT_EQ(ray().Z[1], 10.0);
  }
}

// ---------------------------------------------------------------------------
// Tilted planes

TEST(TiltedPlane, AxialRayBendsTowardsTheLeaningNormal) {
  // For kind 2 the two parameters are the slopes of the plane z = z0 + sx * x + sy * y; a sphere
  // row has its decentre in the same two fields.
  load_system({sphere(0, 7, 1.0), Row{optics::kTiltedPlane, 0, 0.1, 0, 0, 1.5}});
  set_start_ray(0, 0, 0, 0);
  optics::trace_ray();
  EXPECT_EQ(ray().X[1], 0.0);
  EXPECT_EQ(ray().Y[1], 0.0);
  EXPECT_EQ(ray().Z[1], 7.0);
  // The normal leans by atan(0.1) towards -x; the ray leaves at theta1 - theta2.
  const double theta1 = std::atan(0.1);
  const double theta2 = std::asin(std::sin(theta1) / 1.5);
  EXPECT_NEAR(ray().U[1], theta1 - theta2, 1e-15);
  EXPECT_NEAR(ray().U[1], 0.0333, 5e-5);
  EXPECT_EQ(ray().V[1], 0.0);
}

TEST(TiltedPlane, AgreesWithVectorSnellOnSkewRays) {
  namespace vr = vector_reference;
  struct Plane {
    double sx;
    double sy;
    double n1;
    double n2;
  };
  for (const Plane& p :
       {Plane{0.1, 0, 1, 1.5}, Plane{-0.2, 0.15, 1, 1.7}, Plane{0.05, -0.3, 1.6, 1.0}, Plane{0.4, 0.4, 1.5, 1.45}}) {
    for (const SkewRay& r : kSkewRays) {
      const double z0 = 9;
      // The curvature 0.5 must have no effect, since a tilted plane does not use it.
      load_system({sphere(0, z0, p.n1), Row{optics::kTiltedPlane, 0.5, p.sx, p.sy, 0, p.n2}});
      set_start_ray(r.X, r.Y, r.U, r.V);
      optics::trace_ray();
      SCOPED_TRACE("sx=" + std::to_string(p.sx) + " sy=" + std::to_string(p.sy) + " X0=" + std::to_string(r.X));

      vr::Ray in{vr::Vec{r.X, r.Y, 0}, vr::direction_from_angles(r.U, r.V)};
      const vr::Vec n = vr::unit(vr::Vec{-p.sx, -p.sy, 1});
      const vr::Vec hit = vr::hit_plane(in, vr::Vec{0, 0, z0}, n);
      vr::Vec k{};
      ASSERT_TRUE(vr::refract(in.k, n, p.n1, p.n2, k));
      EXPECT_NEAR(ray().X[1], static_cast<double>(hit.x), 1e-12);
      EXPECT_NEAR(ray().Y[1], static_cast<double>(hit.y), 1e-12);
      EXPECT_NEAR(ray().Z[1], static_cast<double>(hit.z), 1e-12);
      EXPECT_NEAR(ray().U[1], static_cast<double>(vr::angle_U(k)), 1e-13);
      EXPECT_NEAR(ray().V[1], static_cast<double>(vr::angle_V(k)), 1e-13);
    }
  }
}

TEST(TiltedPlane, UntiltedPlaneEqualsAFlatSphereSurface) {
  struct Indices {
    double n1;
    double n2;
  };
  // The match needs a positive incoming index, since the two kinds treat a negative one
  // differently.
  for (const Indices& n : {Indices{1, 1.5}, Indices{1.62, 1}, Indices{1.3, 1.3}}) {
    for (const SkewRay& r : kSkewRays) {
      load_system({sphere(0, 6, n.n1), Row{optics::kTiltedPlane, 0.02, 0, 0, 4, n.n2}, sphere(0, 0, 1)});
      set_start_ray(r.X, r.Y, r.U, r.V);
      optics::trace_ray();
      const optics::RayRecord tilted = ray();
      load_system({sphere(0, 6, n.n1), sphere(0, 4, n.n2), sphere(0, 0, 1)});
      set_start_ray(r.X, r.Y, r.U, r.V);
      optics::trace_ray();
      for (int k = 1; k <= 2; ++k) {
        SCOPED_TRACE("surface " + std::to_string(k) + " X0=" + std::to_string(r.X));
        // Equal to the last bit, so for a plane both kinds have to reach the same rounding at each
        // step, and surface 2 then starts from identical values.
        EXPECT_EQ(tilted.X[k], ray().X[k]);
        EXPECT_EQ(tilted.Y[k], ray().Y[k]);
        EXPECT_EQ(tilted.Z[k], ray().Z[k]);
        EXPECT_EQ(tilted.U[k], ray().U[k]);
        EXPECT_EQ(tilted.V[k], ray().V[k]);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Ideal lenses

// A surface of kind 1. Its focal length is the spacing of the segment that
// ends on it; `d` is the spacing after it.
Row ideal_lens(double d) { return Row{optics::kIdealLens, 0, 0, 0, d, 1}; }

TEST(IdealLens, ParallelRayGoesToTheAxis) {
  for (double f : {50.0, -40.0}) {
    for (double h : {2.0, -3.5}) {
      // Segment 0 of length f ends on the lens.
      load_system({sphere(0, f, 1), ideal_lens(0)});
      set_start_ray(h, h / 2, 0, 0);
      optics::trace_ray();
      EXPECT_EQ(ray().LFLAG[0], 2);
      EXPECT_EQ(ray().X[1], 0.0);
      EXPECT_EQ(ray().Y[1], 0.0);
      // The new angle is asin(X[0] / f): for h = 2 and f = 50 it is asin(0.04) = 0.04001. The
      // height on the lens depends on the old angle alone, here -f * sin(0) = 0.
      EXPECT_DOUBLE_EQ(ray().U[1], std::asin(h / f));
      EXPECT_DOUBLE_EQ(ray().V[1], std::asin(h / 2 / f));
      EXPECT_EQ(ray().Z[1], f);
    }
  }
}

TEST(IdealLens, AngledAxialRayArrivesAtHeightMinusFSinU) {
  for (double f : {30.0, -25.0}) {
    for (double u : {0.1, -0.2}) {
      load_system({sphere(0, f, 1), ideal_lens(0)});
      set_start_ray(0, 0, u, -u / 3);
      optics::trace_ray();
      EXPECT_DOUBLE_EQ(ray().X[1], -f * std::sin(u));
      EXPECT_DOUBLE_EQ(ray().Y[1], -f * std::sin(-u / 3));
      EXPECT_EQ(ray().U[1], 0.0);
      EXPECT_EQ(ray().V[1], 0.0);
    }
  }
}

TEST(IdealLens, NewAnglesComeFromTheOldHeightsAndIgnoreIndexAndCurvature) {
  load_system({sphere(0, 10, 1), sphere(0, 40, 1.5), ideal_lens(0)});
  // Whatever the surface table says about the lens surface plays no part.
  model.CURV[2] = 0.3;
  model.SX[2] = 5;
  model.SY[2] = -2;
  model.NCUR[2] = -1.7;
  set_start_ray(3, -2, 0.05, 0.04);
  optics::trace_ray();
  const double X1 = ray().X[1], Y1 = ray().Y[1], U1 = ray().U[1], V1 = ray().V[1];
  EXPECT_DOUBLE_EQ(ray().X[2], -40 * std::sin(U1));
  EXPECT_DOUBLE_EQ(ray().Y[2], -40 * std::sin(V1));
  EXPECT_DOUBLE_EQ(ray().U[2], std::asin(X1 / 40));
  EXPECT_DOUBLE_EQ(ray().V[2], std::asin(Y1 / 40));
  EXPECT_EQ(ray().Z[2], 50.0);
  EXPECT_EQ(ray().LFLAG[0], 0);
  EXPECT_EQ(ray().LFLAG[1], 2);
}

TEST(IdealLens, TwoInARowWithEqualSpacingsNegateHeightAndAngle) {
  for (int before : {0, 2}) {  // the pair starts on segment 0, or after two planes
    std::vector<Row> rows;
    for (int k = 0; k < before; ++k) rows.push_back(sphere(0, 7, 1));
    // Each lens reads the spacing before it, so the 35 has to stand on this row and on the first
    // lens.
    rows.push_back(sphere(0, 35, 1));
    rows.push_back(ideal_lens(35));
    rows.push_back(ideal_lens(0));
    load_system(rows);
    set_start_ray(1.5, -0.7, 0.03, 0.02);
    optics::trace_ray();
    const int i = before;
    SCOPED_TRACE("pair after segment " + std::to_string(i));
    // The first lens gives X' = -f * sin(U) and U' = asin(X / f); putting these through the second
    // gives -f * X / f = -X and asin(-sin(U)) = -U.
    EXPECT_NEAR(ray().X[i + 2], -ray().X[i], 1e-14);
    EXPECT_NEAR(ray().Y[i + 2], -ray().Y[i], 1e-14);
    EXPECT_NEAR(ray().U[i + 2], -ray().U[i], 1e-15);
    EXPECT_NEAR(ray().V[i + 2], -ray().V[i], 1e-15);
    EXPECT_EQ(ray().LFLAG[i], 2);
    EXPECT_EQ(ray().LFLAG[i + 1], 2);
  }
}

// ---------------------------------------------------------------------------
// Dispatch, which entries a trace writes, failures

// A system with every kind: decentred spheres of both signs, a curved mirror,
// a tilted plane, an ideal lens and a flat image.
std::vector<Row> mixed_system() {
  // The ideal lens is surface 6, so its segment is 5 and its focal length the 25 of the row before
  // it. The tilted plane comes straight after the mirror and so receives the incoming index -1.
  // Tests below rely on the lens position and on the count of 8 rows.
  return {sphere(0, 10, 1),
          Row{0, 0.03, 0.2, -0.1, 3, 1.6},
          Row{0, -0.02, 0, 0.15, 20, 1},
          Row{0, -0.005, 0, 0, 30, -1},
          Row{optics::kTiltedPlane, 0, 0.05, -0.08, 4, 1.5},
          Row{0, 0, 0, 0, 25, 1},
          Row{optics::kIdealLens, 0, 0, 0, 20, 1},
          sphere(0, 0, 1)};
}

TEST(Trace, AnyKindOtherThanOneAndTwoIsASphere) {
  const std::vector<Row> base = {sphere(0, 10, 1), Row{0, 0.03, 0.2, -0.1, 3, 1.6}, Row{0, -0.01, 0, 0.15, 30, -1},
                                 sphere(0, 0, 1)};
  load_system(base);
  set_start_ray(1, -0.5, 0.02, 0.03);
  optics::trace_ray();
  const optics::RayRecord reference = ray();
  for (int kind : {3, 7, -1, 100}) {
    load_system(base);
    // The kinds are overwritten after loading, so the rest of the table equals that of the
    // reference run. Surface 2 has index -1, so the fallback is checked for a mirror too.
    model.KIND[1] = kind;
    model.KIND[2] = kind;
    model.KIND[3] = kind;
    set_start_ray(1, -0.5, 0.02, 0.03);
    optics::trace_ray();
    for (int k = 1; k < 4; ++k) {
      SCOPED_TRACE("kind " + std::to_string(kind) + " surface " + std::to_string(k));
      EXPECT_EQ(ray().X[k], reference.X[k]);
      EXPECT_EQ(ray().Y[k], reference.Y[k]);
      EXPECT_EQ(ray().Z[k], reference.Z[k]);
      EXPECT_EQ(ray().U[k], reference.U[k]);
      EXPECT_EQ(ray().V[k], reference.V[k]);
      EXPECT_EQ(ray().LFLAG[k - 1], 0);
    }
  }
}

TEST(Trace, SurfaceZeroParametersPlayNoPart) {
  load_system(mixed_system());
  set_start_ray(1, 0.5, -0.01, 0.02);
  optics::trace_ray();
  const optics::RayRecord reference = ray();
  for (int kind : {optics::kIdealLens, optics::kTiltedPlane}) {
    load_system(mixed_system());
    // Surface 0 is where the ray starts, and nothing is intersected there. A loop that began one
    // surface too early would pick up the values set here.
    model.KIND[0] = kind;
    model.CURV[0] = 0.5;
    model.SX[0] = 3;
    model.SY[0] = -4;
    set_start_ray(1, 0.5, -0.01, 0.02);
    optics::trace_ray();
    for (int k = 1; k < model.NUMB; ++k) {
      EXPECT_EQ(ray().X[k], reference.X[k]) << k;
      EXPECT_EQ(ray().U[k], reference.U[k]) << k;
      EXPECT_EQ(ray().V[k], reference.V[k]) << k;
    }
  }
}

TEST(Trace, RewritesEveryFlagOnEachTrace) {
  load_system(mixed_system());
  // The flag 9 is neither 0 nor 2, so an entry the trace skipped is visible. The fill also
  // overwrites surface 0, so the start ray must be set after it.
  optics_fixture::fill_ray_record(0.5, 9);
  set_start_ray(1, 0.5, -0.01, 0.02);
  optics::trace_ray();
  // NUMB surfaces have NUMB - 1 segments: for 8 surfaces entries 0 to 6 are rewritten and entry 7
  // keeps the 9.
  for (int i = 0; i <= model.NUMB - 2; ++i) EXPECT_EQ(ray().LFLAG[i], i == 5 ? 2 : 0) << i;
  for (int i = model.NUMB - 1; i < optics::kSurfaceCapacity; ++i) EXPECT_EQ(ray().LFLAG[i], 9) << i;

  // Surface 6 becomes a sphere: its segment's flag goes back to 0.
  model.KIND[6] = 0;
  // Runs again without a reload: the start ray is still in entry 0 and the flags still hold the
  // first trace's values, so entry 5 must be set back from 2.
  optics::trace_ray();
  for (int i = 0; i <= model.NUMB - 2; ++i) EXPECT_EQ(ray().LFLAG[i], 0) << i;
}

void expect_untouched_from(int first, double marker, int flag) {
  for (int k = first; k < optics::kSurfaceCapacity; ++k) {
    SCOPED_TRACE("entry " + std::to_string(k));
    EXPECT_EQ(ray().X[k], marker);
    EXPECT_EQ(ray().Y[k], marker);
    EXPECT_EQ(ray().Z[k], marker);
    EXPECT_EQ(ray().U[k], marker);
    EXPECT_EQ(ray().V[k], marker);
  }
  // Flags start one entry earlier because LFLAG[k - 1] belongs to the segment that ends on surface
  // k. For first = 8 that is entry 7; the condition keeps first = 0 from reading entry -1.
  for (int k = first > 0 ? first - 1 : 0; k < optics::kSurfaceCapacity; ++k) EXPECT_EQ(ray().LFLAG[k], flag) << k;
}

TEST(Trace, WithoutASecondSurfaceComputesNothing) {
  for (int numb : {1, 0, -3}) {
    SCOPED_TRACE("NUMB " + std::to_string(numb));
    load_system({sphere(0.02, 10, 1.5)});
    model.NUMB = numb;
    optics_fixture::fill_ray_record(-555.5, 7);
    set_start_ray(1, 2, 0.1, 0.2);
    optics::trace_ray();
    EXPECT_EQ(ray().X[0], 1.0);
    EXPECT_EQ(ray().Y[0], 2.0);
    // set_start_ray does not write Z, so the marker still standing here shows that the trace did
    // not write it either.
    EXPECT_EQ(ray().Z[0], -555.5);
    EXPECT_EQ(ray().U[0], 0.1);
    EXPECT_EQ(ray().V[0], 0.2);
    expect_untouched_from(1, -555.5, 7);
  }
}

TEST(Trace, NeverWritesSurfaceZeroNorEntriesFromNumbOn) {
  for (int numb : {2, 5, 8, 100}) {
    SCOPED_TRACE("NUMB " + std::to_string(numb));
    // The eight rows are cut down for 2 and 5. For 100, weak spheres go in before the last row, so
    // the flat image plane stays at the end.
    std::vector<Row> rows = mixed_system();
    while (static_cast<int>(rows.size()) < numb) rows.insert(rows.end() - 1, Row{0, 0.001, 0, 0, 1, 1});
    rows.resize(numb);
    load_system(rows);
    // Surfaces beyond NUMB that the trace must not look at or write.
    for (int k = numb; k < optics::kSurfaceCapacity; ++k) {
      // An ideal lens leaves a flag of 2, so a trace running one surface too far would change the
      // flag as well as the ray entries.
      model.KIND[k] = optics::kIdealLens;
      model.NCUR[k] = 1;
    }
    optics_fixture::fill_ray_record(-555.5, 7);
    // The fill also put the marker into Z[0], from which the trace measures its first step;
    // without this line the ray would start at z = -555.5.
    model.ray.Z[0] = 0;
    set_start_ray(1, 0.5, -0.01, 0.02);
    optics::trace_ray();
    EXPECT_EQ(ray().X[0], 1.0);
    EXPECT_EQ(ray().Z[0], 0.0);
    for (int k = 1; k < numb; ++k) {
      // A NaN differs from the marker and would pass the next check, so the values must be shown
      // to be finite as well.
      EXPECT_TRUE(std::isfinite(ray().X[k]) && std::isfinite(ray().U[k])) << k;
      EXPECT_NE(ray().X[k], -555.5) << k;
    }
    EXPECT_NE(ray().LFLAG[numb - 2], 7);
    expect_untouched_from(numb, -555.5, 7);
  }
}

struct FailureCase {
  const char* name;
  std::vector<Row> rows;
  SkewRay start;
  int failing_surface;
};
std::ostream& operator<<(std::ostream& out, const FailureCase& c) { return out << c.name; }

class TraceFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(TraceFailure, NonFiniteValuesFlowOnToTheImageSurface) {
  const FailureCase& p = GetParam();
  load_system(p.rows);
  // The marker is a finite number, so a trace that stopped at the failure would leave it on the
  // later surfaces and fail the checks there.
  optics_fixture::fill_ray_record(-555.5, 7);
  model.ray.Z[0] = 0;
  set_start_ray(p.start.X, p.start.Y, p.start.U, p.start.V);
  optics::trace_ray();

  auto finite_at = [](int k) {
    return std::isfinite(ray().X[k]) && std::isfinite(ray().Y[k]) && std::isfinite(ray().Z[k]) &&
           std::isfinite(ray().U[k]) && std::isfinite(ray().V[k]);
  };
  for (int k = 1; k < p.failing_surface; ++k) EXPECT_TRUE(finite_at(k)) << "surface " << k;
  // One non-finite value is enough here. In a total reflection the hit point is still finite and
  // the angles are not.
  EXPECT_FALSE(finite_at(p.failing_surface));
  const int last = model.NUMB - 1;
  ASSERT_GT(last, p.failing_surface);
  for (int k = p.failing_surface + 1; k <= last; ++k) {
    SCOPED_TRACE("surface " + std::to_string(k));
    // Z is left out of this loop because a flat surface takes Z from its vertex position, whatever
    // the ray's values are.
    EXPECT_FALSE(std::isfinite(ray().X[k]));
    EXPECT_FALSE(std::isfinite(ray().Y[k]));
    EXPECT_FALSE(std::isfinite(ray().U[k]));
    EXPECT_FALSE(std::isfinite(ray().V[k]));
  }
  // The image plane's position does not depend on the ray: it was reached.
  EXPECT_EQ(ray().Z[last], model.ZV[last - 1]);
  EXPECT_EQ(ray().LFLAG[last - 1], 0);
}

// The tilted plane of slope sx = -1/tan(U) runs parallel to a ray of angle U,
// for a U where the product comes out as exactly -1.
double parallel_plane_angle() {
  for (double U = 0.3;; U += 0.01) {
    const double tU = std::tan(U);
    // This is the product sx * tan(U) from the plane's denominator sx * tan(U) + 1, which must
    // come out as exactly zero. A rounding error would leave a tiny denominator and a huge but
    // finite hit point. The angle is therefore searched in steps of 0.01 from 0.3, and the case
    // has to use the same U for the slope and the ray.
    if (-1 / tU * tU == -1) return U;
  }
}

// Gives a failed ray three more surfaces to pass, two of them curved, and ends on the flat image
// plane whose Z the test compares exactly.
const std::vector<Row> kTail = {sphere(0.02, 5, 1.5), sphere(-0.01, 30, 1), sphere(0, 0, 1)};

std::vector<Row> with_tail(std::vector<Row> head) {
  head.insert(head.end(), kTail.begin(), kTail.end());
  return head;
}

// A miss is a negative discriminant: height 12 against radius 10, or sqrt(37) = 6.08 against 5.
// Total reflection is an arcsine above 1: at U = 0.2, V = 0.9 the sine of the incidence angle is
// 0.787, and 1.6 times that is 1.26. Index 0 divides by zero, giving infinity for an oblique ray
// and 0 / 0 for the axial one; it is not negative, so it does not make a mirror. The lens of
// length 20 takes asin(30 / 20), and the one of length 0 divides the height by zero.
INSTANTIATE_TEST_SUITE_P(
    Failures, TraceFailure,
    ::testing::Values(
        FailureCase{"RayMissesTheSphere", with_tail({sphere(0, 10, 1), sphere(0.1, 4, 1.5)}), {12, 0, 0, 0}, 1},
        FailureCase{"RayMissesAConcaveSphere",
                    with_tail({sphere(0, 10, 1), sphere(0, 4, 1), sphere(-0.2, 4, 1.5)}),
                    {1, 6, 0, 0},
                    2},
        FailureCase{"TotalInternalReflection", with_tail({sphere(0, 10, 1.6), sphere(0, 4, 1.0)}), {0, 1, 0.2, 0.9}, 1},
        FailureCase{"TotalInternalReflectionOnTiltedPlane",
                    with_tail({sphere(0, 10, 1.6), Row{optics::kTiltedPlane, 0, 0.3, 0, 4, 1.0}}),
                    {0, 0, -0.7, 0},
                    1},
        FailureCase{"SphereIntoIndexZero", with_tail({sphere(0, 10, 1), sphere(0.02, 4, 0)}), {2, 1, 0.05, 0}, 1},
        FailureCase{"AxialRayIntoIndexZero", with_tail({sphere(0, 10, 1), sphere(0, 4, 0)}), {0, 0, 0, 0}, 1},
        FailureCase{"TiltedPlaneIntoIndexZero",
                    with_tail({sphere(0, 10, 1), Row{optics::kTiltedPlane, 0, 0.1, 0.2, 4, 0}}),
                    {1, 1, 0.05, 0.02},
                    1},
        FailureCase{"RayParallelToTiltedPlane",
                    with_tail({sphere(0, 10, 1),
                               Row{optics::kTiltedPlane, 0, -1 / std::tan(parallel_plane_angle()), 0, 4, 1.5}}),
                    {1, 1, parallel_plane_angle(), 0},
                    1},
        FailureCase{"IdealLensBeyondItsFocalLength", with_tail({sphere(0, 20, 1), ideal_lens(10)}), {30, 1, 0, 0}, 1},
        FailureCase{"IdealLensOfFocalLengthZero",
                    with_tail({sphere(0, 10, 1), sphere(0, 0, 1), ideal_lens(3)}),
                    {1, 1, 0.01, 0.01},
                    2},
        FailureCase{"MirrorMissed", with_tail({sphere(0, 10, 1), sphere(-0.1, 4, -1)}), {11, 0, 0, 0}, 1}),
    [](const ::testing::TestParamInfo<FailureCase>& param_info) { return std::string(param_info.param.name); });

}  // namespace
