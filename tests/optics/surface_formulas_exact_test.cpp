// Bit-for-bit agreement of the trace with a plain transcription of the surface
// formulas, evaluated left to right as written. Reports and optimisations are
// compared byte for byte, so a reordered sum or a fused multiply-add in the
// engine would show here first.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "literal_surfaces.h"
#include "optics/optical_model.h"
#include "optics/ray_trace.h"
#include "optics_fixture.h"

namespace {

using optics::model;
using optics_fixture::load_system;
using optics_fixture::Row;
using optics_fixture::sphere;

// The ideal lens of focal length f = D[i], in the same plain form.
literal::RayAt ideal_lens(const literal::RayAt& in, double f, double z0) {
  literal::RayAt out{};
  out.X = -(std::sin(in.U) * f);
  out.Y = -(std::sin(in.V) * f);
  out.U = std::asin(in.X / f);
  out.V = std::asin(in.Y / f);
  out.Z = z0;
  return out;
}

// Traces the whole system with the transcriptions alone, from the start ray.
std::vector<literal::RayAt> literal_trace(const literal::RayAt& start) {
  std::vector<literal::RayAt> rays{start};
  for (int i = 0; i + 1 < model.NUMB; ++i) {
    const int kind = model.KIND[i + 1];
    const double N1 = model.NCUR[i];
    const double N2 = model.NCUR[i + 1];
    if (kind == 1) {
      rays.push_back(ideal_lens(rays[i], model.D[i], model.ZV[i]));
    } else if (kind == 2) {
      rays.push_back(literal::tilted_plane(rays[i], model.SX[i + 1], model.SY[i + 1], model.ZV[i], N1, N2));
    } else {
      rays.push_back(
          literal::sphere(rays[i], model.CURV[i + 1], model.SX[i + 1], model.SY[i + 1], model.ZV[i], N1, N2));
    }
  }
  return rays;
}

struct ExactCase {
  const char* name;
  std::vector<Row> rows;
};
std::ostream& operator<<(std::ostream& out, const ExactCase& c) { return out << c.name; }

class SurfaceFormulas : public ::testing::TestWithParam<ExactCase> {};

TEST_P(SurfaceFormulas, TraceAgreesToTheLastBit) {
  // Skew rays over the aperture and the field, with both angles: enough of
  // them that a reordered sum shows in the last bit of some of them.
  std::vector<literal::RayAt> starts;
  for (int r = 0; r < 32; ++r) {
    const double a = 0.4 + 0.7 * r;  // turns around the axis
    const double h = 0.3 + 0.1 * (r % 29);
    starts.push_back(
        literal::RayAt{h * std::cos(a), h * std::sin(a), 0, 0.004 * (r % 17) - 0.03, 0.11 - 0.007 * (r % 31)});
  }
  for (const literal::RayAt& start : starts) {
    load_system(GetParam().rows);
    optics_fixture::set_start_ray(start.X, start.Y, start.U, start.V);
    optics::trace_ray();
    const std::vector<literal::RayAt> expected = literal_trace(start);
    for (int k = 1; k < model.NUMB; ++k) {
      SCOPED_TRACE("X0=" + std::to_string(start.X) + " surface " + std::to_string(k));
      ASSERT_TRUE(std::isfinite(expected[k].U) && std::isfinite(expected[k].X));
      EXPECT_EQ(model.ray.X[k], expected[k].X);
      EXPECT_EQ(model.ray.Y[k], expected[k].Y);
      EXPECT_EQ(model.ray.Z[k], expected[k].Z);
      EXPECT_EQ(model.ray.U[k], expected[k].U);
      EXPECT_EQ(model.ray.V[k], expected[k].V);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Systems, SurfaceFormulas,
    ::testing::Values(
        // Decentred refracting spheres of both signs of curvature.
        ExactCase{"DecentredSpheres",
                  {sphere(0, 8, 1), Row{0, 0.045, 0.3, -0.2, 3.5, 1.62}, Row{0, -0.015, -0.1, 0.25, 6, 1.0},
                   Row{0, -0.05, 0.05, 0.05, 2, 1.75}, Row{0, 0.012, 0, -0.3, 20, 1}, sphere(0, 0, 1)}},
        // Decentred curved mirrors, then refraction after a mirror (negative
        // incoming index) on a sphere.
        ExactCase{"DecentredMirrors",
                  {sphere(0, 60, 1), Row{0, -0.008, 0.5, -0.3, 40, -1}, Row{0, 0.01, -0.2, 0.1, 30, -1},
                   Row{0, 0.03, 0.1, 0, 4, 1.5}, Row{0, -0.02, 0, 0, 25, 1}, sphere(0, 0, 1)}},
        // Tilted planes in glass, behind a mirror, and mixed with spheres.
        ExactCase{"TiltedPlanes",
                  {sphere(0, 5, 1), Row{2, 0, 0.1, -0.05, 3, 1.5}, Row{2, 0.3, -0.2, 0.12, 10, 1},
                   Row{0, 0, 0, 0, 5, -1}, Row{2, 0, 0.07, 0.03, 4, 1.5}, Row{0, 0.02, 0, 0, 12, 1},
                   Row{2, 0, -0.15, -0.1, 6, 1.3}, sphere(0, 0, 1.3)}},
        // Every kind in one system: sphere, mirror, tilted plane, ideal lens.
        ExactCase{"AllKinds",
                  {sphere(0, 10, 1), Row{0, 0.03, 0.2, -0.1, 3, 1.6}, Row{0, -0.02, 0, 0.15, 20, 1},
                   Row{0, -0.005, 0, 0, 30, -1}, Row{2, 0, 0.05, -0.08, 4, 1.5}, Row{0, 0, 0, 0, 25, 1},
                   Row{1, 0, 0, 0, 20, 1}, Row{0, 0.04, 0.1, 0.1, 5, 1.5}, sphere(0, 0, 1)}}),
    [](const ::testing::TestParamInfo<ExactCase>& param_info) { return std::string(param_info.param.name); });

// The segment functions work on any surface view and ray record: the same
// bits come out of a record that is not the model's.
TEST(SurfaceFormulas, SegmentFunctionsOnAPrivateRecord) {
  load_system({sphere(0, 8, 1), Row{0, 0.045, 0.3, -0.2, 3.5, 1.62}, Row{2, 0, -0.2, 0.12, 10, 1},
               Row{0, -0.008, 0.5, -0.3, 40, -1}, sphere(0, 0, 1)});
  optics::RayRecord mine{};
  mine.X[1] = 1.5;
  mine.Y[1] = -0.25;
  mine.Z[1] = 8.125;  // a ray that starts the segment off the start plane
  mine.U[1] = 0.04;
  mine.V[1] = -0.06;
  const optics::SurfaceView view = optics::model_surfaces();
  optics::trace_tilted_plane(view, mine, 1);
  optics::trace_sphere(view, mine, 2);
  const literal::RayAt at1{1.5, -0.25, 8.125, 0.04, -0.06};
  const literal::RayAt at2 = literal::tilted_plane(at1, -0.2, 0.12, model.ZV[1], model.NCUR[1], model.NCUR[2]);
  const literal::RayAt at3 = literal::sphere(at2, -0.008, 0.5, -0.3, model.ZV[2], model.NCUR[2], model.NCUR[3]);
  for (const auto& [k, e] : {std::pair<int, literal::RayAt>{2, at2}, {3, at3}}) {
    EXPECT_EQ(mine.X[k], e.X) << k;
    EXPECT_EQ(mine.Y[k], e.Y) << k;
    EXPECT_EQ(mine.Z[k], e.Z) << k;
    EXPECT_EQ(mine.U[k], e.U) << k;
    EXPECT_EQ(mine.V[k], e.V) << k;
  }
}

}  // namespace
