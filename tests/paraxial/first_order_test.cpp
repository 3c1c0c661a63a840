// First-order data against textbook formulas, and against the engine's own
// real trace of rays close to the axis, for refracting systems, mirrors in
// the mirrored frame, ideal lenses and imported lenses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "optics/optical_model.h"
#include "optics/ray_trace.h"
#include "paraxial/first_order.h"
#include "support/lens_fixture.h"
#include "zmx/tool_runs.h"

namespace {

using optics::model;

// A lens of one wavelength, loaded into the model by the shared fixture.
struct Table {
  test_support::Lens lens;

  void add(int kind, double c, double spacing, double n) {
    lens.waves = {550};
    lens.weights = {1};
    test_support::LensSurface s;
    s.kind = kind;
    s.curv = c;
    s.d = spacing;
    s.index = {n};
    lens.surfaces.push_back(s);
  }
  // Loads it and gives the engine's own view of the model at that wavelength.
  optics::SurfaceView view() const {
    test_support::load_lens(lens);
    optics::load_wavelength(0);
    return optics::model_surfaces();
  }
};

TEST(FirstOrder, ThickLensByGullstrand) {
  const double n = 1.5168, c1 = 0.02, c2 = -0.015, t = 4;
  Table lens;
  lens.add(optics::kSphere, 0, 10, 1);
  lens.add(optics::kSphere, c1, t, n);
  lens.add(optics::kSphere, c2, 48, 1);
  lens.add(optics::kSphere, 0, 0, 1);
  const paraxial::FirstOrder f = paraxial::compute_first_order(lens.view());
  const double p1 = c1 * (n - 1), p2 = c2 * (1 - n);
  const double power = p1 + p2 - t / n * p1 * p2;
  EXPECT_NEAR(f.efl, 1 / power, 1e-12);
  EXPECT_NEAR(f.bfl, (1 - t * p1 / n) / power, 1e-12);
  EXPECT_NEAR(f.ffl, -(1 - t * p2 / n) / power, 1e-12);
  EXPECT_NEAR(f.pp1, f.ffl + 1 / power, 1e-12);
  EXPECT_NEAR(f.pp2, f.bfl - 1 / power, 1e-12);
  EXPECT_NEAR(f.petzval, c1 * (n - 1) / n + c2 * (1 - n) / n, 1e-15);
  // The start plane, 10 mm in front: 1/l' = 1/l + power for the thin-lens
  // limit does not hold here; the Lagrange invariant does: m = u / u'.
  EXPECT_TRUE(std::isfinite(f.image_distance));
  EXPECT_EQ(f.tilted_planes, 0);
}

TEST(FirstOrder, ConcaveMirrorFocusesAtHalfItsRadius) {
  Table mirror;
  mirror.add(optics::kSphere, 0, 150, 1);
  mirror.add(optics::kSphere, -0.01, 50, -1);  // R = -100, concave towards the light
  mirror.add(optics::kSphere, 0, 0, 1);
  const paraxial::FirstOrder f = paraxial::compute_first_order(mirror.view());
  EXPECT_NEAR(f.efl, 50, 1e-12);
  EXPECT_NEAR(f.bfl, 50, 1e-12);  // along +z of the mirrored frame
  EXPECT_NEAR(f.ffl, -50, 1e-12);
  EXPECT_NEAR(f.petzval, 2 * -0.01 / 1, 1e-15);
  // An object 150 mm away images 75 mm away, reversed by half (m = -1/2).
  EXPECT_NEAR(f.image_distance, 75, 1e-12);
  EXPECT_NEAR(f.magnification, -0.5, 1e-12);
}

// The ideal lens maps the front focal plane of its segment onto the back one.
TEST(FirstOrder, IdealLensIsItsExactParaxialTransfer) {
  Table ideal;
  ideal.add(optics::kSphere, 0, 40, 1);
  ideal.add(optics::kIdealLens, 0, 25, 1);
  ideal.add(optics::kSphere, 0, 0, 1);
  const paraxial::FirstOrder f = paraxial::compute_first_order(ideal.view());
  EXPECT_NEAR(f.efl, 40, 1e-12);
  EXPECT_NEAR(f.bfl, 0, 1e-12);
  EXPECT_NEAR(f.ffl, -40, 1e-12);
  EXPECT_NEAR(f.pp1, 0, 1e-12);
  EXPECT_NEAR(f.pp2, -40, 1e-12);
  EXPECT_EQ(f.petzval, 0);
  EXPECT_FALSE(f.ideal_lens_on_image);
}

TEST(FirstOrder, WithoutPowerInfAndNan) {
  Table afocal;  // two confocal ideal lenses: a telescope of magnification -1
  afocal.add(optics::kSphere, 0, 30, 1);
  afocal.add(optics::kIdealLens, 0, 30, 1);
  afocal.add(optics::kIdealLens, 0, 5, 1);
  afocal.add(optics::kSphere, 0, 0, 1);
  const paraxial::FirstOrder f = paraxial::compute_first_order(afocal.view());
  EXPECT_EQ(f.efl, INFINITY);
  EXPECT_TRUE(std::isnan(f.bfl));
  EXPECT_TRUE(std::isnan(f.ffl));
  EXPECT_TRUE(std::isnan(f.pp1));
  EXPECT_TRUE(std::isnan(f.pp2));

  Table flat_mirror;
  flat_mirror.add(optics::kSphere, 0, 10, 1);
  flat_mirror.add(optics::kSphere, 0, 10, -1);
  flat_mirror.add(optics::kSphere, 0, 0, 1);
  EXPECT_EQ(paraxial::compute_first_order(flat_mirror.view()).efl, INFINITY);

  Table nothing;
  nothing.add(optics::kSphere, 0, 0, 1);
  const paraxial::FirstOrder none = paraxial::compute_first_order(nothing.view());
  EXPECT_TRUE(std::isnan(none.efl));
  EXPECT_TRUE(std::isnan(none.petzval));
}

TEST(FirstOrder, TiltedPlaneIsTakenAsAFlat) {
  Table tilted, flat;
  for (Table* t : {&tilted, &flat}) {
    t->add(optics::kSphere, 0, 10, 1);
    t->add(optics::kSphere, 0.02, 4, 1.5);
    t->add(optics::kSphere, 0, 6, 1);
    t->add(t == &tilted ? optics::kTiltedPlane : optics::kSphere, 0, 3, 1.6);
    t->add(optics::kSphere, 0, 20, 1);
    t->add(optics::kSphere, 0, 0, 1);
  }
  const paraxial::FirstOrder a = paraxial::compute_first_order(tilted.view());
  const paraxial::FirstOrder b = paraxial::compute_first_order(flat.view());
  EXPECT_EQ(a.efl, b.efl);
  EXPECT_EQ(a.bfl, b.bfl);
  EXPECT_EQ(a.tilted_planes, 1);
  EXPECT_EQ(b.tilted_planes, 0);
}

// ---- Against the engine's real trace of rays close to the axis ----------

struct RealFocus {
  double efl;
  double bfl;
};

// A ray parallel to the axis at height h, traced by the engine; its focus
// measured from the vertex of surface NUMB-2 along the trace's +z.
RealFocus real_focus(double h) {
  model.ray.X[0] = 0;
  model.ray.Y[0] = h;
  model.ray.U[0] = 0;
  model.ray.V[0] = 0;
  optics::trace_ray();
  const int last = model.NUMB - 2;
  const double slope = -std::tan(model.ray.V[last]);
  const double vertex = model.ZV[last - 1];
  const double n_image = std::fabs(model.NCUR[last]);
  return {-h / (n_image * slope), model.ray.Z[last] - model.ray.Y[last] / slope - vertex};
}

// Rays at h and 2h, extrapolated to h = 0: the h^2 aberration term cancels.
RealFocus paraxial_limit(double h) {
  const RealFocus a = real_focus(h);
  const RealFocus b = real_focus(2 * h);
  return {(4 * a.efl - b.efl) / 3, (4 * a.bfl - b.bfl) / 3};
}

void expect_agreement_with_real_rays(const std::string& what) {
  SCOPED_TRACE(what);
  optics::compute_vertex_positions();
  for (int w = 0; w < model.NWAVE; ++w) {
    optics::load_wavelength(w);
    const paraxial::FirstOrder f = paraxial::compute_first_order(optics::model_surfaces());
    const RealFocus real = paraxial_limit(0.1);
    EXPECT_NEAR(real.efl, f.efl, 1e-8 * std::fabs(f.efl)) << "wavelength " << w;
    EXPECT_NEAR(real.bfl, f.bfl, 1e-8 * std::fabs(f.efl)) << "wavelength " << w;
  }
}

TEST(FirstOrderAgainstRealRays, HandWrittenAndImportedLenses) {
  zmx_test::load_prescription_from(std::string(LENS_SOURCE_DIR) + "/examples/triplet");
  expect_agreement_with_real_rays("examples/triplet");

  for (const char* sample : {"lens1.zmx", "US00583336-2-scaled.zmx", "lens_floa.zmx"}) {
    test_support::ScratchDir scratch;
    const zmx_test::ToolRun run = zmx_test::run_import(scratch, "\"" + zmx_test::sample_path(sample) + "\" \"" +
                                                                    scratch.path() + "\"");
    ASSERT_EQ(run.status, 0) << run.err;
    zmx_test::load_prescription_from(scratch.path());
    expect_agreement_with_real_rays(sample);
  }
}

TEST(FirstOrderAgainstRealRays, MirrorsAndIdealLenses) {
  Table two_mirrors;  // a concave primary and a convex secondary, image behind
  two_mirrors.add(optics::kSphere, 0, 50, 1);
  two_mirrors.add(optics::kSphere, -0.005, 70, -1);
  two_mirrors.add(optics::kSphere, -0.008, 120, -1);
  two_mirrors.add(optics::kSphere, 0, 0, 1);
  two_mirrors.view();
  expect_agreement_with_real_rays("two mirrors");

  Table mangin;  // N-BK7-like glass with a silvered back, in the mirrored frame
  mangin.add(optics::kSphere, 0, 10, 1);
  mangin.add(optics::kSphere, -0.004, 6, 1.5168);
  mangin.add(optics::kSphere, -0.006, 6, -1.5168);
  mangin.add(optics::kSphere, 0.004, 80, 1);
  mangin.add(optics::kSphere, 0, 0, 1);
  mangin.view();
  expect_agreement_with_real_rays("Mangin mirror");

  Table ideal;  // an ideal lens, then a singlet
  ideal.add(optics::kSphere, 0, 50, 1);
  ideal.add(optics::kIdealLens, 0, 20, 1);
  ideal.add(optics::kSphere, 0.02, 5, 1.6);
  ideal.add(optics::kSphere, -0.01, 30, 1);
  ideal.add(optics::kSphere, 0, 0, 1);
  ideal.view();
  expect_agreement_with_real_rays("ideal lens and singlet");
}

}  // namespace
