// One Gauss-Newton step on curvatures or spacings, checked against a plain
// re-computation of the same step written out in the test: the traces at the
// base point and at +-DELTA, the Jacobian, the normal equations, the 2x2
// elimination and the statistics, all in the order the step uses.
#include "optimise/gauss_newton_step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "optics/ray_trace.h"
#include "optimise/step_acceleration.h"
#include "support/speed_paths.h"
#include "optimise_fixtures.h"

namespace {

using numerics::linear_system;
using optics::model;
using optimise_test::same_bits;
using optimise_test::TestRay;

// Start plane; a positive singlet (1-2) and a meniscus (3-4); image plane 5.
// Curvature variables on surfaces 1 and 2; surface 3 follows surface 1 and
// surface 4 follows surface 2 negated.
optimise_test::LensSystem singlet_pair() {
  optimise_test::LensSystem lens;
  lens.waves = {486.1, 656.3};
  // Each ray that is used adds 1 + 0.5 = 1.5 to WSUM.
  lens.weights = {1, 0.5};
  // The curvature 0.5 on surfaces 3 and 4 survives only in spacing runs. In curvature runs the
  // pick-ups replace it, with 0.025 on surface 3 and 0.01 on surface 4.
  lens.surfaces = {
      {0, 0, 8, "", 0, {1, 1}},         {0, 0.025, 3, "V", 0, {1.52, 1.51}}, {0, -0.01, 1, "V", 0, {1, 1}},
      {0, 0.5, 3, "P", 1, {1.6, 1.58}}, {0, 0.5, 80, "M", 2, {1, 1}},        {0, 0, 0, "", 0, {1, 1}},
  };
  return lens;
}

// Four start values, then four targets. Two rays at two wavelengths give sixteen residuals for the
// two unknowns.
const TestRay kRayA = {1.0, 0.5, 0.002, -0.001, 0.05, -0.02, 0.01, 0.0};
const TestRay kRayB = {-0.8, 1.5, 0, 0.003, 0, 0.1, 0, -0.01};
const TestRay kNoStart = {0, 0, 0, 0, 0.3, -0.2, 0.01, 0.02};  // skipped, whatever its targets

optimise_test::OptimiserSettings two_rays(std::vector<TestRay> rays = {kRayA, kRayB}) {
  optimise_test::OptimiserSettings settings;
  settings.delta = 1e-5;
  // Position and angle weights differ, so exchanging them would change B, the step and E.
  settings.wpos = 2;
  settings.wang = 0.5;
  settings.rays = std::move(rays);
  return settings;
}

// Selects the design array a step works on: CURV through gauss_newton_curvature_step, or D through
// gauss_newton_spacing_step.
enum class Target { Curvatures, Spacings };

// The surfaces each of the two variables sets, with the tags of the fixture:
// curvatures 1 (and 3) for variable 0, 2 (and -4) for variable 1; for
// spacings the meniscus pick-up is dropped, so D[4] stays fixed.
void set_variables(Target target, double v0, double v1) {
  if (target == Target::Curvatures) {
    model.CURV[1] = v0;
    model.CURV[2] = v1;
    model.CURV[3] = v0;
    model.CURV[4] = -v1;
  } else {
    model.D[1] = v0;
    model.D[2] = v1;
    model.D[3] = v0;
    // Vertex positions are running sums of the spacings, so a change of D[1] shifts each vertex
    // from surface 1 onwards. They are summed from front to back, because another order could
    // change the last bits.
    model.ZV[0] = model.D[0];
    for (int k = 1; k < model.NUMB; ++k) model.ZV[k] = model.ZV[k - 1] + model.D[k];
  }
}

void install(Target target, const optimise_test::LensSystem& lens, const optimise_test::OptimiserSettings& settings) {
  optimise_test::reset_engine_state();
  optimise_test::install(lens, settings);
  // As a spacing pick-up, surface 4 would get -D[2] = -1 in place of its own 80. Clearing the
  // first byte of the label makes it fixed.
  if (target == Target::Spacings) model.TAG[4][0] = '\0';
}

// Indices start at 1 as in linear_system, with room for two variables. Only plain_step fills x and
// y; engine_step leaves them empty, and expect_same_step does not compare them.
struct StepResult {
  double A[3][3] = {};
  double B[3] = {};
  double SOL[3] = {};
  double E = 0, Xa = 0, Xs = 0, Ya = 0, Ys = 0, WSUM = 0;
  std::vector<double> x, y;  // the weighted residuals of every ray used, in order
};

// The step written out plainly for nvar = 0 or 2 variables.
StepResult plain_step(Target target, const double* work, int nvar) {
  // The last surface, where the position and direction of a traced ray are compared with the
  // targets.
  const int n = model.NUMB - 1;
  const double delta = model.DELTA;
  const double v0 = work[1];
  const double v1 = work[2];
  StepResult out;
  double S = 0, sx = 0, sx2 = 0, sy = 0, sy2 = 0;
  for (int w = 0; w < model.NWAVE; ++w) {
    // The indices of this wavelength must be in NCUR before any of its rays is traced.
    for (int k = 0; k < model.NUMB; ++k) model.NCUR[k] = model.NTAB[w][k];
    const double g = model.WGT[w];
    for (int r = 0; r < model.NRAY; ++r) {
      // The ray is dropped before WSUM grows, so it leaves no mark on any sum. Negative zeros
      // compare equal to 0 and are dropped too.
      if (model.X0[r] == 0 && model.Y0[r] == 0 && model.U0[r] == 0 && model.V0[r] == 0) continue;
      // Both variables and the ray's start are set again for each trace, because the trace before
      // may have left the other variable displaced.
      auto trace = [&](double a, double b, double out4[4]) {
        if (nvar > 0) {
          set_variables(target, a, b);
        } else if (target == Target::Curvatures) {
          model.CURV[3] = work[1];  // the pick-ups still follow their fixed surfaces
          model.CURV[4] = -work[2];
        }
        model.ray.X[0] = model.X0[r];
        model.ray.Y[0] = model.Y0[r];
        model.ray.U[0] = model.U0[r];
        model.ray.V[0] = model.V0[r];
        optics::trace_ray();
        out4[0] = model.ray.X[n];
        out4[1] = model.ray.Y[n];
        out4[2] = model.ray.U[n];
        out4[3] = model.ray.V[n];
      };
      double base[4];
      trace(v0, v1, base);
      // Residuals are traced value minus target, times the weight. The Jacobian below is built
      // from unweighted traces, so WPOS and WANG enter B once and A not at all.
      const double x = (base[0] - model.XT[r]) * model.WPOS;
      const double y = (base[1] - model.YT[r]) * model.WPOS;
      const double u = (base[2] - model.UT[r]) * model.WANG;
      const double v = (base[3] - model.VT[r]) * model.WANG;
      double J[2][4] = {};
      for (int t = 0; t < nvar; ++t) {
        double minus[4], plus[4];
        if (t == 0) {
          trace(v0 + -delta, v1, minus);
          trace(v0 + delta, v1, plus);
        } else {
          trace(v0, v1 + -delta, minus);
          trace(v0, v1 + delta, plus);
        }
        // Central difference: the two traces lie 2 * delta apart, so with delta = 1e-5 their
        // difference is divided by 2e-5. The base trace serves the residuals only.
        for (int q = 0; q < 4; ++q) J[t][q] = (plus[q] - minus[q]) / (2 * delta);
      }
      for (int t = 0; t < nvar; ++t) {
        for (int s = 0; s < nvar; ++s) {
          // The brackets fix the order of the additions. Floating-point addition is not
          // associative, and the result has to match the engine's to the last bit; the same holds
          // for B and S.
          out.A[t + 1][s + 1] += g *
                                 (((J[t][0] * J[s][0] + J[t][1] * J[s][1]) + J[t][2] * J[s][2]) + J[t][3] * J[s][3]);
        }
        out.B[t + 1] -= g * (((J[t][0] * x + J[t][1] * y) + J[t][2] * u) + J[t][3] * v);
      }
      out.WSUM += g;
      // These four sums are taken without the wavelength weight g, while WSUM and S include it. A
      // wavelength of weight 0 therefore still moves the mean and the deviation.
      sx += x;
      sx2 += x * x;
      sy += y;
      sy2 += y * y;
      S += g * (((x * x + y * y) + u * u) + v * v);
      out.x.push_back(x);
      out.y.push_back(y);
    }
  }
  if (nvar == 2) {
    // Fraction-free elimination of row 2 by row 1, then back substitution.
    const double h = out.A[1][1];
    // Both factors are copied first, since A[2][1] is overwritten before the line for A[2][2]
    // needs its old value. The eliminated entry becomes h * gg - gg * h = 0.
    const double gg = out.A[2][1];
    out.B[2] = h * out.B[2] - gg * out.B[1];
    out.A[2][1] = h * out.A[2][1] - gg * out.A[1][1];
    out.A[2][2] = h * out.A[2][2] - gg * out.A[1][2];
    out.SOL[2] = out.B[2] / out.A[2][2];
    double sum = 0;
    sum += out.A[1][2] * out.SOL[2];
    out.SOL[1] = (out.B[1] - sum) / out.A[1][1];
  }
  out.E = std::sqrt(S / out.WSUM);
  out.Xa = sx / out.WSUM;
  // Sample deviation with WSUM in place of the count. For two rays at weights 1 and 0.5, four
  // residuals are summed but WSUM is 3, so the divisor is 2. WSUM = 1 leads to 0 / 0.
  out.Xs = std::sqrt((sx2 - sx * sx / out.WSUM) / (out.WSUM - 1));
  out.Ya = sy / out.WSUM;
  out.Ys = std::sqrt((sy2 - sy * sy / out.WSUM) / (out.WSUM - 1));
  return out;
}

StepResult engine_step(Target target, const double* work, int nvar) {
  if (target == Target::Curvatures) {
    optimise::gauss_newton_curvature_step(work);
  } else {
    optimise::gauss_newton_spacing_step(work);
  }
  StepResult out;
  // Results are copied out of the shared linear_system and model, which the next install or step
  // overwrites. A and B are taken after the elimination, the same state plain_step returns. With
  // nvar = 0 they stay zero here, whatever the solver holds.
  for (int j = 1; j <= nvar; ++j) {
    for (int k = 1; k <= nvar; ++k) out.A[j][k] = linear_system.A[j][k];
    out.B[j] = linear_system.B[j];
    out.SOL[j] = linear_system.SOL[j];
  }
  out.E = model.E;
  out.Xa = model.Xa;
  out.Xs = model.Xs;
  out.Ya = model.Ya;
  out.Ys = model.Ys;
  out.WSUM = model.WSUM;
  return out;
}

// The statement is left open at its end, so a caller can stream more text, such as the index of
// the entry. Arguments are evaluated again when a message is built and should have no side
// effects.
#define EXPECT_BITS(a, b) EXPECT_TRUE(same_bits(a, b)) << #a << " = " << (a) << ", " << #b << " = " << (b)

void expect_same_step(const StepResult& actual, const StepResult& expected, int nvar) {
  for (int j = 1; j <= nvar; ++j) {
    for (int k = 1; k <= nvar; ++k) EXPECT_BITS(actual.A[j][k], expected.A[j][k]) << " at A[" << j << "][" << k << "]";
    EXPECT_BITS(actual.B[j], expected.B[j]) << " at B[" << j << "]";
    EXPECT_BITS(actual.SOL[j], expected.SOL[j]) << " at SOL[" << j << "]";
  }
  EXPECT_BITS(actual.E, expected.E);
  EXPECT_BITS(actual.Xa, expected.Xa);
  EXPECT_BITS(actual.Xs, expected.Xs);
  EXPECT_BITS(actual.Ya, expected.Ya);
  EXPECT_BITS(actual.Ys, expected.Ys);
  EXPECT_BITS(actual.WSUM, expected.WSUM);
}

// Installs the case, computes the plain step on a copy of the start point,
// installs the case again and runs the engine's step on the same point.
struct Comparison {
  StepResult expected;
  StepResult actual;
};

Comparison compare(
    Target target, const optimise_test::LensSystem& lens, const optimise_test::OptimiserSettings& settings, int nvar,
    const std::function<void()>& adjust = [] {}) {
  Comparison c;
  double work[optics::kSurfaceCapacity] = {};
  install(target, lens, settings);
  adjust();
  const double* array = target == Target::Curvatures ? model.CURV : model.D;
  // The start point is copied, because tracing overwrites the model array. The same copy serves
  // both computations, so they begin from identical numbers even though the case is installed
  // twice.
  for (int k = 0; k < model.NUMB; ++k) work[k] = array[k];
  c.expected = plain_step(target, work, nvar);
  install(target, lens, settings);
  adjust();
  c.actual = engine_step(target, work, nvar);
  return c;
}

// Every test runs on the plain path and on the accelerated ones, which must
// agree with it to the last bit.
class GaussNewtonStep : public ::testing::TestWithParam<test_support::SpeedPath> {
 protected:
  void SetUp() override { test_support::use_speed_path(GetParam()); }
  // The chosen path outlasts the test object, so the default has to be put back for the tests that
  // follow.
  void TearDown() override { test_support::use_default_speed(); }
};

// Runs each test once per entry of kSpeedPaths. The entry's name becomes part of the test name, so
// it has to be unique and in the form GoogleTest accepts for parameter names.
INSTANTIATE_TEST_SUITE_P(Paths, GaussNewtonStep, ::testing::ValuesIn(test_support::kSpeedPaths),
                         [](const ::testing::TestParamInfo<test_support::SpeedPath>& param_info) {
                           return param_info.param.name;
                         });

TEST_P(GaussNewtonStep, CurvatureStepMatchesThePlainComputation) {
  const Comparison c = compare(Target::Curvatures, singlet_pair(), two_rays(), 2);
  // Finite, non-zero values are required first; otherwise two degenerate results could agree and
  // the comparison would prove little.
  ASSERT_TRUE(std::isfinite(c.expected.SOL[1]) && std::isfinite(c.expected.SOL[2]) && std::isfinite(c.expected.Xs));
  ASSERT_NE(c.expected.SOL[1], 0);
  EXPECT_EQ(c.expected.WSUM, 3);  // two rays at weights 1 and 0.5
  expect_same_step(c.actual, c.expected, 2);
}

// Variable 0 moves D[1] together with the pick-up D[3], while variable 1 moves D[2] alone. Either
// one shifts the vertices behind it as well.
TEST_P(GaussNewtonStep, SpacingStepMatchesThePlainComputation) {
  const Comparison c = compare(Target::Spacings, singlet_pair(), two_rays(), 2);
  ASSERT_TRUE(std::isfinite(c.expected.SOL[1]) && std::isfinite(c.expected.SOL[2]));
  ASSERT_NE(c.expected.SOL[2], 0);
  expect_same_step(c.actual, c.expected, 2);
}

// The weights scale the residuals but not the Jacobian, so A stays the same while B, the solution
// and E double. Equality can be exact because a factor of 2 changes only the exponent of a
// floating-point number.
TEST_P(GaussNewtonStep, DoublingBothWeightsDoublesTheStepExactly) {
  optimise_test::OptimiserSettings settings = two_rays();
  install(Target::Curvatures, singlet_pair(), settings);
  double work[optics::kSurfaceCapacity] = {};
  for (int k = 0; k < model.NUMB; ++k) work[k] = model.CURV[k];
  const StepResult once = engine_step(Target::Curvatures, work, 2);
  settings.wpos *= 2;
  settings.wang *= 2;
  install(Target::Curvatures, singlet_pair(), settings);
  const StepResult twice = engine_step(Target::Curvatures, work, 2);
  EXPECT_EQ(twice.A[1][1], once.A[1][1]);
  EXPECT_EQ(twice.A[1][2], once.A[1][2]);
  EXPECT_EQ(twice.B[1], 2 * once.B[1]);
  EXPECT_EQ(twice.SOL[1], 2 * once.SOL[1]);
  EXPECT_EQ(twice.SOL[2], 2 * once.SOL[2]);
  EXPECT_EQ(twice.E, 2 * once.E);
}

TEST_P(GaussNewtonStep, SkipTestLooksAtTheStartValuesOnly) {
  struct Case {
    const char* name;
    TestRay ray;
    bool skipped;
  };
  // The comparison with zero has no tolerance: a start value of 1e-300 is enough for a ray to be
  // used.
  const Case cases[] = {
      {"zero start, non-zero targets", kNoStart, true},
      {"negative zeros", {-0.0, 0, -0.0, -0.0, 1, 1, 0, 0}, true},
      {"only V0 set", {0, 0, 0, 1e-3, 0, 0, 0, 0}, false},
      {"only X0 set, tiny", {1e-300, 0, 0, 0, 0, 0, 0, 0}, false},
      {"only U0 set", {0, 0, 2e-3, 0, 0.1, 0, 0, 0}, false},
  };
  install(Target::Curvatures, singlet_pair(), two_rays());
  double work[optics::kSurfaceCapacity] = {};
  for (int k = 0; k < model.NUMB; ++k) work[k] = model.CURV[k];
  const StepResult without = engine_step(Target::Curvatures, work, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The extra ray goes between the two others, so a skipped ray must also leave the order of the
    // sums, and with it their last bits, unchanged.
    install(Target::Curvatures, singlet_pair(), two_rays({kRayA, c.ray, kRayB}));
    const StepResult with = engine_step(Target::Curvatures, work, 2);
    if (c.skipped) {
      expect_same_step(with, without, 2);
    } else {
      // A used ray counts at both wavelengths, 1 + 0.5.
      EXPECT_EQ(with.WSUM, without.WSUM + 1.5);
    }
  }
}

TEST_P(GaussNewtonStep, NoRayUsedGivesNotANumberAndLeavesTheCurvatures) {
  struct Case {
    const char* name;
    std::vector<TestRay> rays;
    std::function<void()> adjust;
  };
  const std::vector<Case> cases = {
      {"every ray skipped", {kNoStart, kNoStart}, [] {}},
      {"no ray", {}, [] {}},
      {"no wavelength", {kRayA}, [] { model.NWAVE = 0; }},
      {"no surface", {kRayA, kRayB}, [] { model.NUMB = 0; }},
      {"negative surface count", {kRayA, kRayB}, [] { model.NUMB = -1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    install(Target::Curvatures, singlet_pair(), two_rays(c.rays));
    // These values differ from the prescription, so resolving them into CURV would be noticed by
    // the comparison at the end.
    double work[optics::kSurfaceCapacity] = {0, 0.03, -0.02, 0.1, 0.2, 0.3};
    // The counts are changed after the install, which would otherwise set them again. NVAR keeps
    // the 2 found by the numbering, so a system of two unknowns is still solved.
    c.adjust();
    const std::vector<double> curv_before(model.CURV, model.CURV + optics::kSurfaceCapacity);
    const StepResult step = engine_step(Target::Curvatures, work, 2);
    EXPECT_EQ(step.WSUM, 0);
    // With nothing accumulated, the statistics divide 0 by WSUM = 0, and the solver divides 0 by a
    // zero pivot. Both give NaN.
    for (double value : {step.E, step.Xa, step.Xs, step.Ya, step.Ys, step.SOL[1], step.SOL[2]}) {
      EXPECT_TRUE(std::isnan(value)) << value;
    }
    for (int k = 0; k < optics::kSurfaceCapacity; ++k) EXPECT_TRUE(same_bits(model.CURV[k], curv_before[k])) << k;
  }
}

TEST_P(GaussNewtonStep, WithoutVariablesOnlyTheStatisticsAreComputed) {
  optimise_test::LensSystem lens = singlet_pair();
  // An empty label and one starting with a lower-case letter both make a surface fixed, while the
  // pick-ups on 3 and 4 keep their links to these surfaces.
  lens.surfaces[1].tag = "";
  lens.surfaces[2].tag = "fixed";
  const Comparison c = compare(Target::Curvatures, lens, two_rays(), 0, [] {
    // Planted values show that, without variables, the step leaves the matrix and the solution of
    // an earlier system alone.
    linear_system.SOL[1] = 42;
    linear_system.A[1][1] = 43;
  });
  ASSERT_EQ(model.NVAR, 0);
  ASSERT_TRUE(std::isfinite(c.expected.Xs));
  expect_same_step(c.actual, c.expected, 0);
  EXPECT_EQ(linear_system.NEQ, 0);
  EXPECT_EQ(linear_system.SOL[1], 42);
  EXPECT_EQ(linear_system.A[1][1], 43);
  EXPECT_EQ(model.CURV[3], model.CURV[1]);  // a pick-up of a fixed surface is still resolved
  EXPECT_EQ(model.CURV[4], -model.CURV[2]);

  double work[optics::kSurfaceCapacity] = {};
  for (int k = 0; k < model.NUMB; ++k) work[k] = model.CURV[k];
  const StepResult again = engine_step(Target::Curvatures, work, 0);
  expect_same_step(again, c.actual, 0);
}

TEST_P(GaussNewtonStep, ZeroWeightWavelengthEntersOnlyTheUnweightedSums) {
  optimise_test::LensSystem lens = singlet_pair();
  // Weight 0 removes the second wavelength from WSUM, S, A and B, but its residuals still enter
  // the mean: Xa is the sum of four x residuals divided by WSUM = 2.
  lens.weights = {1, 0};
  const Comparison both = compare(Target::Curvatures, lens, two_rays(), 2);
  expect_same_step(both.actual, both.expected, 2);
  EXPECT_EQ(both.actual.WSUM, 2);
  ASSERT_EQ(both.expected.x.size(), 4u);
  EXPECT_TRUE(same_bits(both.actual.Xa,
                        (((both.expected.x[0] + both.expected.x[1]) + both.expected.x[2]) + both.expected.x[3]) / 2));

  // Dropping the weightless wavelength leaves A, B, the step and E as they were.
  optimise_test::LensSystem first_only = lens;
  first_only.waves = {486.1};
  first_only.weights = {1};
  const Comparison one = compare(Target::Curvatures, first_only, two_rays(), 2);
  // Terms of weight 0 only add zeros to A, B and S, so these must agree in every bit with the run
  // that has one wavelength.
  for (int j = 1; j <= 2; ++j) {
    EXPECT_TRUE(same_bits(both.actual.B[j], one.actual.B[j])) << j;
    EXPECT_TRUE(same_bits(both.actual.SOL[j], one.actual.SOL[j])) << j;
    for (int k = 1; k <= 2; ++k) EXPECT_TRUE(same_bits(both.actual.A[j][k], one.actual.A[j][k])) << j << k;
  }
  EXPECT_TRUE(same_bits(both.actual.E, one.actual.E));
  EXPECT_FALSE(same_bits(both.actual.Xa, one.actual.Xa));
}

TEST_P(GaussNewtonStep, TwoWavelengthsOfOneRayGiveSampleStatistics) {
  optimise_test::LensSystem lens = singlet_pair();
  lens.weights = {1, 1};
  // The first ray is skipped, so ray A is the only one, counted once per wavelength. With both
  // weights at 1, WSUM equals the true number of residuals.
  const Comparison c = compare(Target::Curvatures, lens, two_rays({kNoStart, kRayA}), 2);
  expect_same_step(c.actual, c.expected, 2);
  ASSERT_EQ(c.expected.x.size(), 2u);
  const double x1 = c.expected.x[0], x2 = c.expected.x[1];
  const double y1 = c.expected.y[0], y2 = c.expected.y[1];
  ASSERT_NE(x1, x2);
  EXPECT_EQ(c.actual.WSUM, 2);
  EXPECT_TRUE(same_bits(c.actual.Xa, (x1 + x2) / 2));
  // The divisor WSUM - 1 is 1 here, which is why the expected expression has no outer division.
  EXPECT_TRUE(same_bits(c.actual.Xs, std::sqrt(x1 * x1 + x2 * x2 - (x1 + x2) * (x1 + x2) / 2)));
  EXPECT_TRUE(same_bits(c.actual.Ya, (y1 + y2) / 2));
  EXPECT_TRUE(same_bits(c.actual.Ys, std::sqrt(y1 * y1 + y2 * y2 - (y1 + y2) * (y1 + y2) / 2)));
}

TEST_P(GaussNewtonStep, UnguardedCasesGiveTheirNonFiniteValues) {
  double work[optics::kSurfaceCapacity] = {};
  {
    SCOPED_TRACE("DELTA = 0");
    optimise_test::OptimiserSettings settings = two_rays();
    // Without a displacement the two traces coincide, and each Jacobian entry is 0 / 0. The NaN
    // spreads through A and B into the solution, while E and the statistics depend on the base
    // trace alone.
    settings.delta = 0;
    install(Target::Curvatures, singlet_pair(), settings);
    for (int k = 0; k < model.NUMB; ++k) work[k] = model.CURV[k];
    const StepResult step = engine_step(Target::Curvatures, work, 2);
    EXPECT_TRUE(std::isnan(step.SOL[1]) && std::isnan(step.SOL[2]));
    EXPECT_TRUE(std::isfinite(step.E) && std::isfinite(step.Xs));
  }
  {
    SCOPED_TRACE("one ray at one wavelength: WSUM = 1");
    optimise_test::LensSystem lens = singlet_pair();
    lens.waves = {486.1};
    lens.weights = {1};
    // work still holds the curvatures copied in the block above. With a single residual, the
    // squared sum over WSUM = 1 equals the sum of squares, so the deviation is 0 / 0 while the
    // mean remains defined.
    install(Target::Curvatures, lens, two_rays({kRayA}));
    const StepResult step = engine_step(Target::Curvatures, work, 2);
    EXPECT_EQ(step.WSUM, 1);
    EXPECT_TRUE(std::isfinite(step.E) && std::isfinite(step.Xa) && std::isfinite(step.Ya));
    EXPECT_TRUE(std::isnan(step.Xs) && std::isnan(step.Ys));
  }
  {
    // The curvature of surface 0 is never traced: its column of the
    // Jacobian is zero, and so are its row and column of A and its B.
    SCOPED_TRACE("a variable without influence");
    optimise_test::LensSystem lens = singlet_pair();
    lens.surfaces[0].tag = "V";
    lens.surfaces[2].tag = "";
    lens.surfaces[4] = {0, 0.01, 80, "", 0, {1, 1}};
    install(Target::Curvatures, lens, two_rays());
    // The variables are now surfaces 0 and 1, so the column without influence is the first pivot.
    ASSERT_EQ(model.NVAR, 2);
    for (int k = 0; k < model.NUMB; ++k) work[k] = model.CURV[k];
    const StepResult step = engine_step(Target::Curvatures, work, 2);
    EXPECT_TRUE(same_bits(step.A[1][1], 0) && same_bits(step.A[1][2], 0) && same_bits(step.B[1], 0));
    EXPECT_EQ(step.A[2][2], 0);  // eliminated by the zero pivot
    EXPECT_TRUE(std::isnan(step.SOL[1]) && std::isnan(step.SOL[2]));
    EXPECT_TRUE(std::isfinite(step.E));
  }
}

TEST_P(GaussNewtonStep, SameWorkGivesTheSameStepWhateverTheCurvaturesHeld) {
  install(Target::Curvatures, singlet_pair(), two_rays());
  double work[optics::kSurfaceCapacity] = {};
  for (int k = 0; k < model.NUMB; ++k) work[k] = model.CURV[k];
  work[1] = 0.028;  // a point away from the prescription
  work[2] = -0.004;
  work[3] = 0.7;  // entries of pick-ups are never read
  const std::vector<double> work_before(work, work + optics::kSurfaceCapacity);

  // The array is filled with values unlike those in work, because the step must take its point
  // from work alone.
  model.CURV[1] = 0.3;
  model.CURV[2] = -0.2;
  model.CURV[3] = 0.1;
  model.CURV[4] = 0.05;
  const StepResult first = engine_step(Target::Curvatures, work, 2);
  ASSERT_TRUE(std::isfinite(first.SOL[1]));
  for (int k = 0; k < optics::kSurfaceCapacity; ++k) EXPECT_TRUE(same_bits(work[k], work_before[k])) << k;

  // After the step the curvatures hold the resolved point, not the step.
  EXPECT_EQ(model.CURV[0], 0);
  EXPECT_EQ(model.CURV[1], 0.028);
  EXPECT_EQ(model.CURV[2], -0.004);
  EXPECT_EQ(model.CURV[3], 0.028);
  EXPECT_EQ(model.CURV[4], 0.004);
  EXPECT_EQ(model.CURV[5], 0);

  // CURV now holds the resolved point and no longer the values set before the first call, yet the
  // second result must be the same.
  const StepResult second = engine_step(Target::Curvatures, work, 2);
  expect_same_step(second, first, 2);
}

TEST_P(GaussNewtonStep, SpacingStepLeavesTheLastTracedVertices) {
  install(Target::Spacings, singlet_pair(), two_rays());
  const std::vector<double> curv_before(model.CURV, model.CURV + optics::kSurfaceCapacity);
  double work[optics::kSurfaceCapacity] = {};
  for (int k = 0; k < model.NUMB; ++k) work[k] = model.D[k];
  work[1] = 3.5;
  work[2] = 0.75;
  work[3] = 99;  // a pick-up entry, never read
  // The last surface is fixed, so its spacing passes through the step unchanged and still enters
  // ZV[5].
  model.D[5] = 12;
  for (int k = 0; k < optics::kSurfaceCapacity; ++k) model.ZV[k] = -1;  // need not agree with D on entry
  engine_step(Target::Spacings, work, 2);

  // Surface 3 shows 3.5 from work[1] and not the 99 stored in its own entry.
  const double resolved[6] = {8, 3.5, 0.75, 3.5, 80, 12};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(model.D[k], resolved[k]) << k;
  // The last trace had variable 1, the spacing of surface 2, at +DELTA.
  double last_traced[6] = {8, 3.5, 0.75 + model.DELTA, 3.5, 80, 12};
  // D is back at the resolved 0.75 while ZV still belongs to the displaced trace. The sums run 8,
  // 11.5, 12.25 + DELTA and so on, added in the engine's order so that they match exactly.
  double z = last_traced[0];
  EXPECT_EQ(model.ZV[0], z);
  for (int k = 1; k < 6; ++k) {
    z = z + last_traced[k];
    EXPECT_EQ(model.ZV[k], z) << k;
  }
  // The system has six surfaces, so the entry after the last vertex must keep the value set above.
  EXPECT_EQ(model.ZV[6], -1);
  for (int k = 0; k < optics::kSurfaceCapacity; ++k) EXPECT_TRUE(same_bits(model.CURV[k], curv_before[k])) << k;
  EXPECT_EQ(model.CURV[3], 0.5);  // a spacing pick-up keeps its own curvature
}

}  // namespace
