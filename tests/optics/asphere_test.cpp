// Conic and polynomial aspheres against independent references: the sag
// formula evaluated apart from the engine (long double), the textbook foci
// of a paraboloid and an ellipsoid, and an independent program's real rays
// through three aspheric prescriptions (tests/data/aspheres/).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "input/prescription_loader.h"
#include "optics/asphere_shape.h"
#include "optics/lane_trace.h"
#include "optics/optical_model.h"
#include "optics/ray_trace.h"
#include "optics/trace_failure.h"
#include "optics_fixture.h"
#include "support/test_support.h"
#include "zmx/json_value.h"

namespace {

using optics::model;
using optics_fixture::Row;
using optics_fixture::sphere;

// A rotationally symmetric surface apart from its curvature: K is the conic constant, and a term
// (i, a_i) adds a_i * r^i to the sag.
struct Shape {
  double K;
  std::vector<std::pair<int, double>> terms;  // (i, a_i)
};

// Replaces the whole record of surface k, so terms from an earlier shape do not linger. Powers
// count from 1 and the array from 0: the r^4 coefficient goes to A[3]. A power of 0 would write
// before the array.
void set_shape(int k, const Shape& shape) {
  optics::AsphereTerms terms{};
  terms.K = shape.K;
  for (const auto& [i, a] : shape.terms) terms.A[i - 1] = a;
  model.ASPH[k] = terms;
}

// The sag written out on its own, in long double.
long double reference_sag(double c, const Shape& shape, long double r) {
  // Widened before the products are formed; otherwise c * c would be rounded to double and the
  // reference would be no better than the value under test.
  const long double cc = c;
  // This form of the conic needs no radius, so c = 0 simply gives 0. Past the rim, where (1 + K)
  // c^2 r^2 exceeds 1, the root is not a number.
  long double z = cc * r * r / (1 + std::sqrt(1 - (1 + static_cast<long double>(shape.K)) * cc * cc * r * r));
  for (const auto& [i, a] : shape.terms) z += static_cast<long double>(a) * std::pow(r, static_cast<long double>(i));
  return z;
}

struct SagCase {
  const char* name;
  double c;
  Shape shape;
  double sx;
  double sy;
  double n_after;  // negative: a mirror
  double height;   // the start rays' half-width
};

TEST(Asphere, EveryIntersectionLiesOnTheSurfaceWithin1e12) {
  const SagCase cases[] = {
      {"paraboloid", 0.025, {-1, {}}, 0, 0, 1.5, 8},
      {"prolate ellipsoid", 0.04, {-0.6, {}}, 0, 0, 1.6, 6},
      {"oblate ellipsoid", 0.03, {1.5, {}}, 0, 0, 1.6, 5},
      {"hyperboloid", -0.02, {-3.2, {}}, 0, 0, 1.7, 10},
      {"even polynomial", 0.04, {-0.8, {{4, -1.2e-5}, {6, 3e-8}, {8, -5e-11}, {16, 5e-21}}}, 0, 0, 1.69, 8},
      {"odd terms", 0.01, {0, {{1, 1e-3}, {3, 2e-5}, {5, -1e-7}}}, 0, 0, 1.5, 6},
      {"r^2 term only", 0.0, {0, {{2, 0.01}}}, 0, 0, 1.5, 5},
      {"decentred", 0.03, {-1.2, {{4, 1e-5}}}, 0.7, -0.4, 1.5, 6},
      {"hyperbolic mirror", 0.0038888888888888883, {-2.4693877551020407, {{4, -1e-9}, {6, -1e-13}}}, 0, 0, -1, 60},
      {"nearly flat", 1e-9, {-5, {{4, 1e-8}}}, 0, 0, 1.5, 10},
  };
  // A fixed seed makes the rays repeatable. The generator runs on from case to case, so inserting
  // a case changes the rays of those after it.
  std::mt19937_64 random(24);
  for (const SagCase& t : cases) {
    SCOPED_TRACE(t.name);
    optics_fixture::load_system(
        {sphere(0, 12, 1), Row{optics::kSphere, t.c, t.sx, t.sy, 10, t.n_after}, sphere(0, 0, t.n_after < 0 ? -1 : 1)});
    set_shape(1, t.shape);
    std::uniform_real_distribution<double> position(-t.height, t.height);
    std::uniform_real_distribution<double> angle(-0.05, 0.05);
    for (int n = 0; n < 300; ++n) {
      optics_fixture::set_start_ray(position(random), position(random), angle(random), angle(random));
      optics::trace_ray();
      const optics::RayRecord& ray = model.ray;
      // Fatal, because the coordinates of a failed ray are not finite and the residuals below
      // would mean nothing.
      ASSERT_EQ(ray.FAIL[1], optics::kNoFailure) << ray.X[0] << " " << ray.Y[0];
      // The sag formula measures r from the surface's own axis, so the decentre is taken off
      // first.
      const long double x = static_cast<long double>(ray.X[1]) - t.sx;
      const long double y = static_cast<long double>(ray.Y[1]) - t.sy;
      // The vertex of surface 1 is held in ZV[0], one index lower than the ray's own Z[1].
      const long double z = static_cast<long double>(ray.Z[1]) - model.ZV[0];
      const long double residual = z - reference_sag(t.c, t.shape, std::sqrt(x * x + y * y));
      // After a mirror Z is stored in the mirrored frame.
      const long double mirrored = -z - reference_sag(t.c, t.shape, std::sqrt(x * x + y * y));
      // The residual is measured along z, not at right angles to the surface.
      EXPECT_LT(std::fabs(t.n_after < 0 ? mirrored : residual), 1e-12L) << "ray " << n;
    }
  }
}

// With K = -1 and c = -1/(2f) the sag is -r^2/(4f), whose focus lies f from the vertex, and the
// image plane stands there. For f = 50 the curvature is -0.01.
TEST(Asphere, AParaboloidalMirrorFocusesAnAxialBeamToOnePoint) {
  for (const double f : {50.0, 400.0, 2500.0}) {
    SCOPED_TRACE("focal length " + std::to_string(f));
    // Concave towards the light, as the primary of a telescope: c = -1/(2f).
    optics_fixture::load_system({sphere(0, 100, 1), sphere(-1 / (2 * f), f, -1), sphere(0, 0, -1)});
    set_shape(1, Shape{-1, {}});
    // Heights reach f / 2, far outside the paraxial region, where a sphere of the same curvature
    // would miss the focus plainly.
    for (const double h : {0.5, 5.0, f / 4, f / 2}) {
      for (const double phi : {0.0, 1.0, 2.5}) {
        optics_fixture::set_start_ray(h * std::cos(phi), h * std::sin(phi), 0, 0);
        optics::trace_ray();
        EXPECT_NEAR(model.ray.X[2], 0, 1e-12 * f) << "height " << h;
        EXPECT_NEAR(model.ray.Y[2], 0, 1e-12 * f) << "height " << h;
      }
    }
  }
}

// The light starts in one focus and the image plane passes through the other. For a = 100 and b =
// 60 the eccentricity is 0.8, the vertex radius 36, K = -0.64, and the foci lie 20 and 180 from
// the vertex; 1/20 + 1/180 = 2/36 confirms the mirror equation.
TEST(Asphere, AnEllipsoidalMirrorImagesOneFocusOntoTheOther) {
  struct Ellipse {
    double a;  // semi-axis along the axis
    double b;
  };
  for (const Ellipse e : {Ellipse{100, 60}, Ellipse{300, 280}, Ellipse{50, 10}}) {
    SCOPED_TRACE("a " + std::to_string(e.a) + ", b " + std::to_string(e.b));
    const double eccentricity = std::sqrt(1 - e.b * e.b / (e.a * e.a));
    const double radius = e.b * e.b / e.a;
    const double near_focus = e.a * (1 - eccentricity);
    const double far_focus = e.a * (1 + eccentricity);
    optics_fixture::load_system({sphere(0, near_focus, 1), sphere(-1 / radius, far_focus, -1), sphere(0, 0, -1)});
    set_shape(1, Shape{-eccentricity * eccentricity, {}});
    for (const double u : {0.01, 0.1, 0.3, -0.2}) {
      for (const double v : {0.0, 0.05, -0.15}) {
        optics_fixture::set_start_ray(0, 0, u, v);
        optics::trace_ray();
        EXPECT_EQ(model.ray.FAIL[1], optics::kNoFailure);
        // The tolerance grows with the size of the ellipse, as the rounding error of the
        // coordinates does.
        EXPECT_NEAR(model.ray.X[2], 0, 1e-12 * e.a) << u << " " << v;
        EXPECT_NEAR(model.ray.Y[2], 0, 1e-12 * e.a) << u << " " << v;
      }
    }
  }
}

// The independent program's rays at the image, for every spot ray of each
// wavelength of the three reference prescriptions.
TEST(Asphere, ReferencePrescriptionsMatchAnIndependentProgramAtTheImageWithin1e8) {
  for (const char* name : {"conic-parabola-singlet", "even-asphere-singlet", "cassegrain-asphere"}) {
    SCOPED_TRACE(name);
    const std::string folder = std::string(LENS_SOURCE_DIR) + "/tests/data/aspheres/" + name;
    const zmx_test::JsonValue expected = zmx_test::read_json_file(folder + "/expected.json");
    test_support::ScratchDir dir;
    test_support::copy_file(folder + "/IN_FM.txt", dir.file("IN_FM.txt"));
    // load_prescription takes no path, so the copied sheet must be in place and its directory
    // entered before the call.
    dir.enter();
    // Starts from an empty model, so that nothing of the previous prescription in the loop can
    // carry over.
    model = optics::OpticalModel{};
    input::load_prescription();
    optics::compute_vertex_positions();
    const int image = model.NUMB - 1;
    // Guards the test itself: a prescription that loaded without aspheric terms would not exercise
    // what is being compared.
    bool aspheric = false;
    for (int k = 0; k < model.NUMB; ++k) aspheric = aspheric || optics::has_aspheric_terms(model.ASPH[k]);
    EXPECT_TRUE(aspheric);
    double worst = 0;
    const zmx_test::JsonValue& blocks = expected["blocks"];
    // Fatal, since the blocks are indexed by wavelength below.
    ASSERT_EQ(static_cast<int>(blocks.items.size()), model.NWAVE);
    for (int w = 0; w < model.NWAVE; ++w) {
      // Must come before the rays of this block are traced, as the expected values differ by
      // wavelength.
      optics::load_wavelength(w);
      const zmx_test::JsonValue& rays = blocks[static_cast<std::size_t>(w)]["rays"];
      // Keeps a short or empty ray list from passing without a real comparison.
      ASSERT_GT(rays.items.size(), 100u);
      for (const zmx_test::JsonValue& r : rays.items) {
        optics_fixture::set_start_ray(r["X0"].as_number(), r["Y0"].as_number(), r["U0"].as_number(),
                                      r["V0"].as_number());
        optics::trace_ray();
        const double dx = std::fabs(model.ray.X[image] - r["X"].as_number());
        const double dy = std::fabs(model.ray.Y[image] - r["Y"].as_number());
        worst = std::max(worst, std::max(dx, dy));
        // A ray that is not a number fails here too, because any ordered comparison with NaN is
        // false.
        EXPECT_LT(dx, 1e-8) << "row " << r["row"].as_number();
        EXPECT_LT(dy, 1e-8) << "row " << r["row"].as_number();
        EXPECT_NEAR(model.ray.U[image], r["U"].as_number(), 1e-9);
        EXPECT_NEAR(model.ray.V[image], r["V"].as_number(), 1e-9);
      }
    }
    RecordProperty(std::string(name) + "_worst_mm", std::to_string(worst));
  }
}

// Traces the same start rays once in lanes and once one at a time, then compares the whole path.
// Surfaces 1, 2, 3 and the mirror 5 are aspheric while the others stay plain, so lanes pass
// between both kinds.
TEST(Asphere, LanesEndBitForBitAsThePlainTraceWithTheSameFailures) {
  optics_fixture::load_system({sphere(0, 5, 1), sphere(0.04, 7, 1.69), sphere(-0.0125, 10, 1), sphere(0.02, 6, 1.5),
                               sphere(0, 20, 1), sphere(-0.01, 15, -1), sphere(0, 0, -1)});
  set_shape(1, Shape{-0.8, {{4, -1.2e-5}, {6, 3e-8}}});
  set_shape(2, Shape{0, {{4, 5e-6}, {6, -1e-8}}});
  set_shape(3, Shape{2.0, {}});  // an oblate ellipsoid: rays far out pass its rim
  set_shape(5, Shape{-1, {{3, 1e-6}}});
  // Taken after the last set_shape, so that it describes the finished surfaces.
  const optics::SurfaceView view = optics::model_surfaces();
  std::mt19937_64 random(2424);
  std::uniform_real_distribution<double> position(-12, 12);
  std::uniform_real_distribution<double> angle(-0.3, 0.3);
  int failed = 0;
  for (int round = 0; round < 300; ++round) {
    for (int count = 2; count <= optics::kMaxLanes; ++count) {
      optics::RayRecord lanes_rays[optics::kMaxLanes];
      optics::RayRecord alone[optics::kMaxLanes];
      optics::LaneSet lanes;
      for (int l = 0; l < count; ++l) {
        // Clears the whole record, so that fields not set below start out the same in both copies.
        std::memset(&lanes_rays[l], 0, sizeof lanes_rays[l]);
        lanes_rays[l].X[0] = position(random);
        lanes_rays[l].Y[0] = position(random);
        lanes_rays[l].U[0] = angle(random);
        lanes_rays[l].V[0] = angle(random);
        // The copy must be made before tracing: trace_lanes writes its results into the records
        // handed to add, so lanes_rays also has to outlive that call.
        alone[l] = lanes_rays[l];
        lanes.add(view, lanes_rays[l]);
      }
      optics::trace_lanes(lanes, 0);
      for (int l = 0; l < count; ++l) {
        optics::trace_segments(view, alone[l], 0);
        for (int k = 0; k < view.NUMB; ++k) {
          for (const auto member : {&optics::RayRecord::X, &optics::RayRecord::Y, &optics::RayRecord::Z,
                                    &optics::RayRecord::U, &optics::RayRecord::V}) {
            const double a = (lanes_rays[l].*member)[k];
            const double b = (alone[l].*member)[k];
            // Compares bits, so even 0 and -0 count as different; two NaNs match whatever their
            // sign and payload.
            ASSERT_TRUE(std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b))) << k;
          }
          ASSERT_EQ(lanes_rays[l].FAIL[k], alone[l].FAIL[k]);
        }
        if (!std::isfinite(alone[l].X[view.NUMB - 1])) ++failed;
      }
    }
  }
  EXPECT_GT(failed, 0);  // the case covers failing rays too
}

TEST(Asphere, FailuresAreMarkedOnTheSurfaceWhereTheRayFirstFails) {
  struct Case {
    const char* name;
    double c;
    Shape shape;
    double x;
    // The slope, not the angle; it is turned into an angle below. A positive slope lowers x, so
    // the ray reaches the vertex plane, 10 further on, at x - 10 tU. The hyperboloid's ray gets
    // there at 5 + 10 = 15.
    double tU;
    int failure;
  };
  // A conic ends at r = 1 / (c sqrt(1 + K)). For c = 0.05 and K = 1 that is 14.14, so a level ray
  // at 15 misses and one at 2 meets it; for c = 0.2 and K = -0.5 it is 7.07, less than 8. The
  // hyperboloid's line x = 15 + z has roots z = 20.8 and -10.8, and the nearer one is on the wrong
  // sheet.
  const Case cases[] = {
      {"past an ellipsoid's rim", 0.05, {1.0, {}}, 15, 0, optics::kMissedSurface},
      // The root nearest the vertex plane lies on the hyperboloid's other sheet.
      {"a hyperboloid's other sheet", 0.1, {-3, {}}, 5, -1, optics::kOutsideConicDomain},
      {"misses a strong sphere's conic", 0.2, {-0.5, {}}, 8, 0, optics::kMissedSurface},
      // z = r^2 / 2 and the line x = 4 - z tU with tU = -0.2 never meet.
      {"a polynomial the ray passes by", 0.0, {0, {{2, 0.5}}}, 2, -0.2, optics::kNoConvergence},
      {"meets it", 0.05, {1.0, {}}, 2, 0, optics::kNoFailure},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    optics_fixture::load_system({sphere(0, 10, 1), sphere(t.c, 10, 1.5), sphere(-0.05, 10, 1), sphere(0, 0, 1)});
    set_shape(1, t.shape);
    optics_fixture::set_start_ray(t.x, 0, std::atan(t.tU), 0);
    optics::trace_ray();
    EXPECT_EQ(model.ray.FAIL[1], t.failure) << optics::trace_failure_text(model.ray.FAIL[1]);
    EXPECT_EQ(std::isfinite(model.ray.X[1]), t.failure == optics::kNoFailure);
    // Later surfaces carry the not-a-number on, unmarked.
    if (t.failure != optics::kNoFailure) {
      // Marking just the first failing surface lets the ray count once, under the surface that
      // caused the failure.
      EXPECT_EQ(model.ray.FAIL[2], optics::kNoFailure);
    }
    optics::TraceFailureCounts counts;
    counts.add(model.ray, model.NUMB);
    EXPECT_EQ(counts.total_failed(), t.failure == optics::kNoFailure ? 0 : 1);
    if (t.failure != optics::kNoFailure) {
      // The counts are indexed by surface first and by reason second.
      EXPECT_EQ(counts.failed[1][t.failure], 1);
    }
  }
}

// Fixes the shared formulas by values that can be worked out by hand, including what they return
// at and beyond the rim.
TEST(Asphere, SagAndRimOfTheSharedFormula) {
  optics::AsphereTerms sphere_terms{};
  EXPECT_FALSE(optics::has_aspheric_terms(sphere_terms));
  // A sphere of radius 10 at height 5 has the sag 10 - sqrt(100 - 25), about 1.34.
  EXPECT_NEAR(optics::asphere_sag(0.1, sphere_terms, 5), 10 - std::sqrt(75.0), 1e-14);
  EXPECT_DOUBLE_EQ(optics::asphere_rim_radius(0.1, 0), 10);
  // From K = -1 downwards the conic is open and has no rim, so the radius is infinite.
  EXPECT_TRUE(std::isinf(optics::asphere_rim_radius(0.1, -1)));
  EXPECT_TRUE(std::isinf(optics::asphere_rim_radius(0.1, -2.5)));
  // The height 10.5 lies past the rim at 10, where the root has a negative argument.
  EXPECT_TRUE(std::isnan(optics::asphere_sag(0.1, sphere_terms, 10.5)));
  optics::AsphereTerms parabola{};
  parabola.K = -1;
  // With K = -1 the root is exactly 1, which leaves c r^2 / 2 = 4.5.
  EXPECT_NEAR(optics::asphere_sag(0.01, parabola, 30), 0.01 * 900 / 2, 1e-14);
  optics::AsphereTerms odd{};
  // A[0] and A[2] belong to r and r^3: at r = 2 they give 0.1 * 2 + 0.001 * 8 = 0.208.
  odd.A[0] = 0.1;
  odd.A[2] = 0.001;
  EXPECT_NEAR(optics::asphere_sag(0, odd, 2), 0.2 + 0.008, 1e-15);
}

}  // namespace
