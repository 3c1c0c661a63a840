// The layout draws a conic or asphere by its true sag, up to its rim, and
// lens-plot counts the spot rays that fail on it.
#include <gtest/gtest.h>

#include <cmath>

#include "optics/asphere_shape.h"
#include "input/prescription_cells.h"
#include "optics/surface_kinds.h"
#include "plot/draw/surface_drawing.h"
#include "plot_test_support.h"
#include "support/lens_fixture.h"

namespace {

plot::SurfaceSketch conic_sketch(double c, double K, double a4, double sx) {
  plot::SurfaceSketch s;
  s.curvature = c;
  s.terms.K = K;
  s.terms.A[3] = a4;
  s.sx = sx;
  s.vertex_z = 30;
  s.index_after = {1.5};
  return s;
}

TEST(AsphereOutline, FollowsTheSagAndEndsAtTheRim) {
  struct Case {
    const char* name;
    plot::SurfaceSketch sketch;
    double rim;  // the largest drawable half-height
  };
  const Case cases[] = {
      {"paraboloid: no rim", conic_sketch(0.05, -1, 0, 0), INFINITY},
      {"hyperboloid: no rim", conic_sketch(-0.05, -3, 0, 0), INFINITY},
      {"oblate ellipsoid", conic_sketch(0.05, 3, 0, 0), 10},
      {"decentred sphere", conic_sketch(0.1, 0, 0, 2), 8},
      {"a flat with an r^4 term", conic_sketch(0, 0, 1e-3, 0), INFINITY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(plot::height_limit(c.sketch), c.rim);
    const double h = std::isfinite(c.rim) ? c.rim : 12;
    const std::vector<plot::Point> outline = plot::surface_outline(c.sketch, h);
    ASSERT_GT(outline.size(), 10u);
    for (const plot::Point& p : outline) {
      const double r = std::fabs(p.y - c.sketch.sx);
      const double c1 = c.sketch.curvature;
      const double K = c.sketch.terms.K;
      const double expected = c1 * r * r / (1 + std::sqrt(1 - (1 + K) * c1 * c1 * r * r)) +
                              c.sketch.terms.A[3] * r * r * r * r;
      EXPECT_NEAR(p.x - c.sketch.vertex_z, expected, 1e-12) << "at height " << p.y;
    }
  }
}

}  // namespace

namespace {

// An ellipsoid whose rim lies inside the scan: the rays past it miss, and
// lens-plot says how many on which surface, per wavelength.
TEST(AsphereLayout, FailedSpotRaysAreCountedBySurfaceAndReason) {
  test_support::ScratchDir dir;
  test_support::Lens lens;
  lens.scan_mode = 1;
  lens.nscan = 4;
  lens.scanx = 12;
  lens.waves = {550};
  lens.weights = {1};
  lens.surfaces = {{optics::kSphere, 0, 5, "", 0, {1}},
                   {optics::kSphere, 0.1, 4, "", 0, {1.5}},
                   {optics::kSphere, -0.02, 30, "", 0, {1}},
                   {optics::kSphere, 0, 0, "", 0, {1}}};
  test_support::Sheet sheet = test_support::prescription_sheet(lens);
  sheet.set(input::kFirstExtensionColumn, input::kHeaderRow, "K");
  sheet.set(input::kFirstExtensionColumn, input::surface_row(1), "1");  // rim at 1 / (0.1 sqrt 2) = 7.07 mm
  sheet.save(dir.file("IN_FM.txt"));
  ASSERT_EQ(test_support::run_lens_run(dir.path()), 0);
  const plot_test::PlotRun run = plot_test::run_lens_plot(dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  // Of the 49 rays of the disc of half-count 4 (3 mm steps), those with
  // x^2 + y^2 > 50 (i^2 + j^2 > 5.6: 28 of them) pass the rim.
  EXPECT_NE(run.err.find("550.0 nm: 28 of 49 spot rays failed: 28 on surface 1 (misses the surface)"),
            std::string::npos)
      << run.err;
}

}  // namespace
