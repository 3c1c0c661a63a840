// A physics check of the trace on a real photographic lens: a three-element
// air-spaced triplet of about 50 mm focal length (crown, flint, crown) traced
// for skew rays, against an independent vector-form ray tracer in long double.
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

namespace vr = vector_reference;
using optics::model;
using optics_fixture::load_system;
using optics_fixture::set_start_ray;
using optics_fixture::sphere;

constexpr double kCrown = 1.62041;  // SK16 at 587.6 nm
constexpr double kFlint = 1.61659;  // F4 at 587.6 nm
constexpr double kEntrance = 10;    // start plane to the first vertex, mm

// Radii in mm (positive: centre of curvature beyond the vertex), and the
// spacing after each surface.
const double kRadii[6] = {21.48, -124.1, -19.1, 22.0, 328.9, -16.7};
const double kSpacings[6] = {2.0, 5.26, 1.25, 4.69, 2.25, 43.06};
const double kIndexAfter[6] = {kCrown, 1, kFlint, 1, kCrown, 1};

void load_triplet() {
  std::vector<optics_fixture::Row> rows{sphere(0, kEntrance, 1)};
  for (int s = 0; s < 6; ++s) rows.push_back(sphere(1 / kRadii[s], kSpacings[s], kIndexAfter[s]));
  rows.push_back(sphere(0, 0, 1));  // the image plane
  load_system(rows);
}

struct Traced {
  vr::Vec point[8];
  vr::Vec direction[8];
};

// The independent trace: lines meet spheres by the vector quadratic, the
// direction turns by the vector form of Snell's law.
Traced reference_trace(double X0, double Y0, double U0, double V0) {
  Traced t{};
  t.point[0] = vr::Vec{X0, Y0, 0};
  t.direction[0] = vr::direction_from_angles(U0, V0);
  vr::Real vertex = kEntrance;
  vr::Real n1 = 1;
  for (int s = 0; s < 6; ++s) {
    vr::Ray in{t.point[s], t.direction[s]};
    vr::Vec hit{}, normal{};
    EXPECT_TRUE(vr::hit_sphere(in, kRadii[s], 0, 0, vertex, hit, normal)) << "surface " << s + 1;
    vr::Vec k{};
    EXPECT_TRUE(vr::refract(in.k, normal, n1, kIndexAfter[s], k)) << "surface " << s + 1;
    t.point[s + 1] = hit;
    t.direction[s + 1] = k;
    n1 = kIndexAfter[s];
    vertex += kSpacings[s];
  }
  t.point[7] = vr::hit_plane(vr::Ray{t.point[6], t.direction[6]}, vr::Vec{0, 0, vertex}, vr::Vec{0, 0, 1});
  t.direction[7] = t.direction[6];
  return t;
}

struct StartRay {
  double X;
  double Y;
  double U;
  double V;
};
std::ostream& operator<<(std::ostream& out, const StartRay& r) {
  return out << "X0=" << r.X << " Y0=" << r.Y << " U0=" << r.U << " V0=" << r.V;
}

class TripletSkewRays : public ::testing::TestWithParam<StartRay> {};

TEST_P(TripletSkewRays, AgreeWithVectorSnellOnEverySurface) {
  const StartRay& r = GetParam();
  load_triplet();
  set_start_ray(r.X, r.Y, r.U, r.V);
  optics::trace_ray();
  const Traced expected = reference_trace(r.X, r.Y, r.U, r.V);
  for (int k = 1; k <= 7; ++k) {
    SCOPED_TRACE("surface " + std::to_string(k));
    EXPECT_NEAR(model.ray.X[k], static_cast<double>(expected.point[k].x), 1e-9);
    EXPECT_NEAR(model.ray.Y[k], static_cast<double>(expected.point[k].y), 1e-9);
    EXPECT_NEAR(model.ray.Z[k], static_cast<double>(expected.point[k].z), 1e-9);
    EXPECT_NEAR(model.ray.U[k], static_cast<double>(vr::angle_U(expected.direction[k])), 1e-12);
    EXPECT_NEAR(model.ray.V[k], static_cast<double>(vr::angle_V(expected.direction[k])), 1e-12);
  }
  // The image is well off the axis in both directions: the check is not one
  // of small numbers.
  EXPECT_GT(std::fabs(model.ray.X[7]) + std::fabs(model.ray.Y[7]), 0.5);
}

INSTANTIATE_TEST_SUITE_P(FieldAndAperture, TripletSkewRays,
                         ::testing::Values(StartRay{1.0, 0.5, -0.02, 0.03}, StartRay{-2.0, 1.5, 0.05, -0.04},
                                           StartRay{3.0, -2.5, -0.08, 0.06}, StartRay{0.5, 3.0, 0.1, 0.07},
                                           StartRay{-1.2, -0.8, -0.12, -0.09}, StartRay{4.0, 0.2, 0.15, -0.02}));

// The prescription is a real lens: a paraxial parallel ray crosses the axis
// near the image plane, and the focal length comes out near 50 mm.
TEST(Triplet, FocusesNearTheImagePlaneWithAFiftyMillimetreFocalLength) {
  load_triplet();
  const double h = 0.01;
  set_start_ray(h, 0, 0, 0);
  optics::trace_ray();
  const double slope = -std::tan(model.ray.U[6]);  // dx/dz behind the lens
  const double focal_length = -h / slope;
  EXPECT_NEAR(focal_length, 50, 0.1);
  const double crossing = model.ray.Z[6] - model.ray.X[6] / slope;  // where x = 0
  EXPECT_NEAR(crossing, model.ZV[6], 0.01);
  EXPECT_LT(std::fabs(model.ray.X[7]), 1e-5);
}

}  // namespace
