// Rounding can make |k.n| come out just above 1 when a ray meets a curved
// surface along its normal: an axial ray on a centred mirror, or a ray aimed
// through the centre of curvature. The angle of incidence is then 0 instead
// of the not-a-number that acos would give; every |k.n| within 1 keeps the
// plain arccosine to the last bit.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "literal_surfaces.h"
#include "optics/optical_model.h"
#include "optics/ray_trace.h"
#include "optics_fixture.h"

namespace {

using optics::model;
using optics_fixture::load_system;
using optics_fixture::ray_at;
using optics_fixture::set_start_ray;
using optics_fixture::sphere;

// |k.n| on surface k+1 as the sphere computes it from the ray on surface k.
double incidence_dot(int k) {
  double d = 0;
  literal::sphere(ray_at(k), model.CURV[k + 1], model.SX[k + 1], model.SY[k + 1], model.ZV[k], model.NCUR[k],
                  model.NCUR[k + 1], &d);
  return d;
}

void expect_on_axis_and_finite() {
  for (int k = 1; k < model.NUMB; ++k) {
    SCOPED_TRACE("surface " + std::to_string(k));
    EXPECT_EQ(model.ray.X[k], 0.0);
    EXPECT_EQ(model.ray.Y[k], 0.0);
    EXPECT_EQ(model.ray.U[k], 0.0);
    EXPECT_EQ(model.ray.V[k], 0.0);
    EXPECT_TRUE(std::isfinite(model.ray.Z[k]));
    EXPECT_NEAR(model.ray.Z[k], model.ZV[k - 1], 1e-9);
  }
}

struct Telescope {
  const char* name;
  double primary_curvature;  // concave: centre on the side of the incoming light
  double primary_distance;
  double secondary_curvature;  // convex, in the frame unfolded at the primary
  double separation;
  double back_focus;
};
std::ostream& operator<<(std::ostream& out, const Telescope& t) { return out << t.name; }

class TwoMirrorTelescope : public ::testing::TestWithParam<Telescope> {};

TEST_P(TwoMirrorTelescope, AxialRayComesOutFiniteOnEverySurface) {
  const Telescope& t = GetParam();
  load_system({sphere(0, t.primary_distance, 1), sphere(t.primary_curvature, t.separation, -1),
               sphere(t.secondary_curvature, t.back_focus, -1), sphere(0, 0, 1)});
  set_start_ray(0, 0, 0, 0);
  optics::trace_ray();
  expect_on_axis_and_finite();
  // Surface by surface the same as the plain formulas with the guard.
  for (int k = 0; k < 3; ++k) {
    const literal::RayAt expected = literal::sphere(ray_at(k), model.CURV[k + 1], 0, 0, model.ZV[k], model.NCUR[k],
                                                    model.NCUR[k + 1]);
    EXPECT_EQ(model.ray.Z[k + 1], expected.Z) << "surface " << k + 1;
    EXPECT_EQ(model.ray.U[k + 1], expected.U) << "surface " << k + 1;
  }
}

TEST_P(TwoMirrorTelescope, FieldRaysStillReachTheImage) {
  const Telescope& t = GetParam();
  load_system({sphere(0, t.primary_distance, 1), sphere(t.primary_curvature, t.separation, -1),
               sphere(t.secondary_curvature, t.back_focus, -1), sphere(0, 0, 1)});
  for (double h : {1.0, 5.0, 20.0}) {
    set_start_ray(h, -h / 2, 0.001, -0.0005);
    optics::trace_ray();
    for (int k = 1; k < model.NUMB; ++k) {
      EXPECT_TRUE(std::isfinite(model.ray.X[k]) && std::isfinite(model.ray.U[k])) << "h=" << h << " surface " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Telescopes, TwoMirrorTelescope,
                         ::testing::Values(Telescope{"F450Primary", -0.00111, 20, 0.00102, 300, 217},
                                           Telescope{"F200Primary", -0.0025, 100, 0.00750000001875, 150, 199.65}),
                         [](const ::testing::TestParamInfo<Telescope>& param_info) {
                           return std::string(param_info.param.name);
                         });

// The first telescope is chosen so that both mirrors meet |k.n| > 1 on the
// axis: without the guard the arccosine would make the whole trace NaN.
TEST(RoundingGuard, TheTelescopeNeedsTheGuardOnBothMirrors) {
  load_system({sphere(0, 20, 1), sphere(-0.00111, 300, -1), sphere(0.00102, 217, -1), sphere(0, 0, 1)});
  set_start_ray(0, 0, 0, 0);
  optics::trace_ray();
  for (int k = 0; k < 2; ++k) {
    const double d = incidence_dot(k);
    EXPECT_GT(d, 1.0) << "mirror " << k + 1;
    EXPECT_TRUE(std::isnan(std::acos(d)));
  }
  expect_on_axis_and_finite();
}

// Many centred concave mirrors: the axial ray stays finite and on the axis
// whether or not rounding takes |k.n| past 1, and some of them do.
TEST(RoundingGuard, AxialRayOnManyCentredMirrors) {
  int beyond_one = 0;
  for (int ic = 50; ic <= 300; ic += 3) {
    for (int z = 0; z <= 400; z += 20) {
      const double c = -ic * 1e-5;
      load_system({sphere(0, z, 1), sphere(c, 100, -1), sphere(0, 0, 1)});
      set_start_ray(0, 0, 0, 0);
      optics::trace_ray();
      SCOPED_TRACE("c=" + std::to_string(c) + " z0=" + std::to_string(z));
      if (incidence_dot(0) > 1) ++beyond_one;
      ASSERT_EQ(model.ray.U[1], 0.0);
      ASSERT_EQ(model.ray.U[2], 0.0);
      ASSERT_EQ(model.ray.X[2], 0.0);
      ASSERT_TRUE(std::isfinite(model.ray.Z[1]));
    }
  }
  EXPECT_GT(beyond_one, 0);
}

// A ray aimed through the centre of curvature meets a refracting sphere along
// its normal. Where |k.n| rounds past 1 it passes undeviated; elsewhere the
// engine agrees with the plain arccosine to the last bit.
TEST(RoundingGuard, RayThroughTheCentreOfCurvatureOfARefractingSphere) {
  int beyond_one = 0;
  for (double c : {0.02, 0.05, -0.02}) {
    const double z0 = 10;
    for (int ih = 1; ih <= 200; ++ih) {
      const double h = ih * 0.01;
      const double U = std::atan(h / (z0 + 1 / c));
      load_system({sphere(0, z0, 1), sphere(c, 20, 1.5), sphere(0, 0, 1.5)});
      set_start_ray(h, 0, U, 0);
      optics::trace_ray();
      SCOPED_TRACE("c=" + std::to_string(c) + " h=" + std::to_string(h));
      const double d = incidence_dot(0);
      const literal::RayAt expected = literal::sphere(ray_at(0), c, 0, 0, z0, model.NCUR[0], model.NCUR[1]);
      ASSERT_TRUE(std::isfinite(model.ray.U[1]));
      ASSERT_EQ(model.ray.U[1], expected.U);
      ASSERT_EQ(model.ray.X[1], expected.X);
      ASSERT_EQ(model.ray.Z[1], expected.Z);
      if (d > 1) {
        ++beyond_one;
        EXPECT_NEAR(model.ray.U[1], U, 1e-16);
        EXPECT_EQ(model.ray.V[1], 0.0);
      } else {
        EXPECT_NEAR(model.ray.U[1], U, 1e-7);  // acos near 1 is ill-conditioned
      }
    }
  }
  EXPECT_GT(beyond_one, 0);
}

}  // namespace
