// Jobs 5 and 6: the Newton steps over one and two spacings on merits of
// known shape, the merit evaluation and its chain of curvature steps, and the
// reports of whole runs compared with the same chain run here step by step.
#include "optimise/spacing_search_jobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "input/settings_loader.h"
#include "optimise/design_variables.h"
#include "optimise/gauss_newton_step.h"
#include "optimise_fixtures.h"
#include "reports/number_format.h"
#include "reports/report_headings.h"

namespace {

using optics::model;
using optimise_test::same_bits;
using reports::NumberFormat;
using test_support::report_lines;
using test_support::split_cells;

// ---------------------------------------------------------------------------
// The Newton steps on their own.

TEST(OneSpacingNewtonStep, LandsOnTheVertexOfAParabola) {
  struct Case {
    double alpha, vertex, beta, d, s;
  };
  const Case cases[] = {
      {2, 5.3, 0.1, 5, 0.05},     // vertex six steps away
      {-0.7, 4.2, 3, 5, 0.1},     // a maximum is stationary too
      {1e-3, 12, 0, 10, 0.5},     // shallow, far off
      {50, 0.98, 1e-4, 1, 0.01},  // steep, close by
      {1, 7, 0.25, 7, 0.2},       // already there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("vertex " + std::to_string(c.vertex));
    double E[5];
    for (int j = 0; j < 5; ++j) {
      const double x = (j - 2) * c.s + c.d;
      E[j] = c.alpha * (x - c.vertex) * (x - c.vertex) + c.beta;
    }
    double d = c.d;
    optimise::one_spacing_newton_step(E, 2 * c.s, d);
    EXPECT_NEAR(d, c.vertex, 1e-9 * std::fabs(c.vertex));
  }
}

TEST(OneSpacingNewtonStep, FlatOrStraightMeritsGiveNoFiniteSpacing) {
  const double flat[5] = {0.5, 0.5, 0.5, 0.5, 0.5};
  double d = 3;
  optimise::one_spacing_newton_step(flat, 0.2, d);
  EXPECT_TRUE(std::isnan(d));
  const double straight[5] = {0, 1, 2, 3, 4};
  d = 3;
  optimise::one_spacing_newton_step(straight, 1, d);
  EXPECT_TRUE(std::isinf(d));
}

// q: x*, y*, then the coefficients of dx^2, dy^2, dx*dy and the constant.
double quadratic(double x, double y, const double q[6]) {
  const double dx = x - q[0], dy = y - q[1];
  return q[2] * dx * dx + q[3] * dy * dy + q[4] * dx * dy + q[5];
}

void fill_grid(double G[5][5], double d1, double d2, double s, const double q[6]) {
  for (int a = 0; a < 5; ++a) {
    for (int b = 0; b < 5; ++b) G[a][b] = quadratic((a - 2) * s + d1, (b - 2) * s + d2, q);
  }
}

TEST(TwoSpacingNewtonStep, LandsOnTheStationaryPointOfAQuadratic) {
  const double cases[][6] = {
      {5.3, 2.1, 1, 2, 0.5, 0.01},      // minimum
      {4.0, 3.5, 1, -1, 0.3, 2},        // saddle
      {10, -1, -0.2, -0.5, 0.1, 0},     // maximum
      {0.95, 1.02, 40, 30, -25, 1e-3},  // steep, strongly coupled
  };
  const double d1 = 5, d2 = 3, s = 0.1;
  for (const auto& q : cases) {
    SCOPED_TRACE("stationary point " + std::to_string(q[0]) + ", " + std::to_string(q[1]));
    double G[5][5];
    fill_grid(G, d1, d2, s, q);
    double x = d1, y = d2;
    optimise::two_spacing_newton_step(G, 2 * s, x, y);
    EXPECT_NEAR(x, q[0], 1e-9 * std::fabs(q[0]));
    EXPECT_NEAR(y, q[1], 1e-9 * std::fabs(q[1]));

    // Only 13 samples enter: the other twelve may hold anything.
    const int unused[12][2] = {{0, 0}, {0, 1}, {0, 3}, {0, 4}, {1, 0}, {1, 4},
                               {3, 0}, {3, 4}, {4, 0}, {4, 1}, {4, 3}, {4, 4}};
    for (const auto& ab : unused) G[ab[0]][ab[1]] = std::nan("");
    double x2 = d1, y2 = d2;
    optimise::two_spacing_newton_step(G, 2 * s, x2, y2);
    EXPECT_TRUE(same_bits(x2, x));
    EXPECT_TRUE(same_bits(y2, y));
  }
}

TEST(TwoSpacingNewtonStep, EachMixedDifferenceIsUsedWhereItsOrderBelongs) {
  // With h = 1 the two mixed differences agree but for rounding: taken along
  // D1 first, (1 - 1e-17) - (1 - 0) is 0; along D2 first, 0 - (1e-17 - 0) is
  // -1e-17. The gradient has one component only, so the change of the other
  // spacing is made of the mixed difference alone: 0 where it is 0 exactly.
  struct Case {
    const char* name;
    double g33_g13_g31_g11[4];
    double g12, g32, g21, g23;
    double d1, d2;
  };
  const Case cases[] = {
      {"H12 = 0, H21 = -1e-17, gradient (0, 1)", {1, 1e-17, 1, 0}, 1, 1, -0.5, 0.5, 0, -0.5},
      {"H12 = -1e-17, H21 = 0, gradient (1, 0)", {1, 1, 1e-17, 0}, -0.5, 0.5, 1, 1, -0.5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double G[5][5] = {};
    G[2][2] = 0;
    G[4][2] = G[0][2] = G[2][4] = G[2][0] = 1;  // H11 = H22 = 2
    G[3][3] = c.g33_g13_g31_g11[0];
    G[1][3] = c.g33_g13_g31_g11[1];
    G[3][1] = c.g33_g13_g31_g11[2];
    G[1][1] = c.g33_g13_g31_g11[3];
    G[1][2] = c.g12;
    G[3][2] = c.g32;
    G[2][1] = c.g21;
    G[2][3] = c.g23;
    double d1 = 0, d2 = 0;
    optimise::two_spacing_newton_step(G, 1, d1, d2);
    EXPECT_TRUE(same_bits(d1, c.d1)) << d1;
    EXPECT_TRUE(same_bits(d2, c.d2)) << d2;
  }
}

TEST(TwoSpacingNewtonStep, SingularHessianGivesNoFiniteSpacings) {
  const double one_direction[6] = {5, 0, 1, 0, 0, 0.5};
  double G[5][5];
  fill_grid(G, 5.2, 3, 0.1, one_direction);
  double x = 5.2, y = 3;
  optimise::two_spacing_newton_step(G, 0.2, x, y);
  EXPECT_FALSE(std::isfinite(x));
  EXPECT_FALSE(std::isfinite(y));
}

TEST(TwoSpacingNewtonStep, OneSpacingSearchedTwiceGetsBothChanges) {
  const double q[6] = {5.3, 2.1, 1, 2, 0.5, 0.01};
  double G[5][5];
  fill_grid(G, 5, 3, 0.1, q);
  double first = 5, second = 0;
  optimise::two_spacing_newton_step(G, 0.2, first, second);  // second = its change alone
  double same = 5;
  optimise::two_spacing_newton_step(G, 0.2, same, same);
  EXPECT_TRUE(same_bits(same, first + second));
}

// ---------------------------------------------------------------------------
// The merit evaluation.

// The ten-surface triplet with curvature variables on 2, 5 and 7, searching
// the rear air gap D[4] (job 5) and also the back spacing D[6] (job 6).
optimise_test::LensSystem search_lens(int job) {
  optimise_test::LensSystem lens = optimise_test::ten_surface_triplet();
  lens.job = job;
  lens.di1 = 4;
  lens.di2 = 6;
  return lens;
}

optimise_test::OptimiserSettings search_settings(int nline, int ninner = 2) {
  optimise_test::OptimiserSettings settings;
  settings.delta = 1e-5;
  settings.ninner = ninner;
  settings.nline = nline;
  settings.dstep = 0.2;
  settings.rays = optimise_test::rays_to_axis();
  return settings;
}

std::vector<double> copy_of(const double* values) {
  return std::vector<double>(values, values + optics::kSurfaceCapacity);
}

TEST(SpacingMerit, RunsTheInnerStepsFromTheCurvaturesAtTheTrialSpacings) {
  optimise_test::reset_engine_state();
  optimise_test::install(search_lens(5), search_settings(0));
  double T[optics::kSurfaceCapacity] = {};
  for (int k = 0; k < model.NUMB; ++k) T[k] = model.D[k];
  T[6] = 31.5;
  const std::vector<double> d_before = copy_of(model.D);
  const std::vector<double> curv_start = copy_of(model.CURV);

  // The same two steps by hand: from CURV, at the trial vertex positions.
  optics::accumulate_vertex_positions(T, model.ZV, model.NUMB);
  double expected[optics::kSurfaceCapacity] = {};
  for (int k = 0; k < model.NUMB; ++k) expected[k] = model.CURV[k];
  optimise::gauss_newton_curvature_step(expected);
  optimise::apply_step(expected);
  const std::vector<double> before_last = copy_of(expected);
  optimise::gauss_newton_curvature_step(expected);
  optimise::apply_step(expected);
  const double expected_stats[5] = {model.E, model.Xa, model.Xs, model.Ya, model.Ys};
  ASSERT_TRUE(std::isfinite(model.E));

  std::copy(curv_start.begin(), curv_start.end(), model.CURV);
  for (int k = 0; k < optics::kSurfaceCapacity; ++k) model.ZV[k] = -1;
  double work[optics::kSurfaceCapacity] = {};
  for (int k = 0; k < optics::kSurfaceCapacity; ++k) work[k] = 77;
  optimise::evaluate_spacing_merit(work, T);

  const double stats[5] = {model.E, model.Xa, model.Xs, model.Ya, model.Ys};
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(same_bits(stats[i], expected_stats[i])) << "statistic " << i;
  for (int k = 0; k < model.NUMB; ++k) EXPECT_TRUE(same_bits(work[k], expected[k])) << "WORK " << k;
  // CURV is left at the point of the last step, one update behind WORK.
  for (int k : {2, 5, 7}) EXPECT_TRUE(same_bits(model.CURV[k], before_last[k])) << "CURV " << k;
  EXPECT_NE(model.CURV[2], work[2]);
  // The trial spacings reach the trace through ZV only.
  EXPECT_EQ(copy_of(model.D), d_before);
  double z = T[0];
  EXPECT_EQ(model.ZV[0], z);
  for (int k = 1; k < model.NUMB; ++k) EXPECT_EQ(model.ZV[k], z = z + T[k]) << k;
  EXPECT_EQ(model.ZV[model.NUMB], -1);
}

TEST(SpacingMerit, WithoutInnerStepsOnlyRefillsWork) {
  optimise_test::reset_engine_state();
  optimise_test::install(search_lens(5), search_settings(0, 0));
  model.E = 123;
  double T[optics::kSurfaceCapacity] = {};
  for (int k = 0; k < model.NUMB; ++k) T[k] = 2 * model.D[k];
  double work[optics::kSurfaceCapacity] = {};
  optimise::evaluate_spacing_merit(work, T);
  EXPECT_EQ(model.E, 123);
  for (int k = 0; k < model.NUMB; ++k) EXPECT_TRUE(same_bits(work[k], model.CURV[k])) << k;
  double z = T[0];
  for (int k = 1; k < model.NUMB; ++k) z = z + T[k];
  EXPECT_EQ(model.ZV[model.NUMB - 1], z);
}

// ---------------------------------------------------------------------------
// Whole runs.

std::string formatted(NumberFormat format, double value) {
  std::string text;
  reports::append_number(text, format, value);
  return text;
}

const char* kCurvatureLabels = "1/R(0)\t1/R(1)\t1/R(2)\t";

TEST(SpacingSearchJobs, CycleCountFollowsNLine) {
  for (int job : {5, 6}) {
    for (int nline : {-1, 0, 1}) {
      SCOPED_TRACE("job " + std::to_string(job) + ", NLINE " + std::to_string(nline));
      test_support::ScratchDir dir;
      optimise_test::save_inputs(dir, search_lens(job), search_settings(nline, 1));
      ASSERT_EQ(test_support::run_lens_run(dir.path()), 0);
      const auto lines = report_lines(test_support::read_file(dir.file("OUT_M.xls")));
      ASSERT_EQ(lines.size(), static_cast<std::size_t>(2 + (nline < 0 ? 0 : nline + 1)));
      EXPECT_EQ(lines[0], job == 5 ? reports::kOneSpacingSearchHeading : reports::kTwoSpacingSearchHeading);
      EXPECT_EQ(lines[1], std::string(job == 5 ? "No\tD1\tE\tXa\tXs\tYa\tYs\t" : "No\tD1\tD2\tE\tXa\tXs\tYa\tYs\t") +
                              kCurvatureLabels);
      for (std::size_t i = 2; i < lines.size(); ++i) {
        const auto cells = split_cells(lines[i]);
        ASSERT_EQ(cells.size(), job == 5 ? 11u : 12u) << lines[i];
        EXPECT_EQ(cells[0], std::to_string(i - 2));
        EXPECT_EQ(cells.back(), "");
      }
    }
  }
}

// The rows that the job must write, computed here through the merit
// evaluation: one chain of curvature steps over all samples and cycles, or
// with `restart` set, a chain restarted from the prescription every cycle
// (which the job must not do).
struct ExpectedSearch {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> centre_merits;  // E of the centre sample of each cycle
};

ExpectedSearch expected_search(const optimise_test::LensSystem& lens, const optimise_test::OptimiserSettings& settings,
                               bool restart) {
  optimise_test::reset_engine_state();
  optimise_test::install(lens, settings);
  const std::vector<double> prescription_curv = copy_of(model.CURV);
  const double s = model.DSTEP;
  const double h = 2 * s;
  const int di1 = model.DI1, di2 = model.DI2;
  double work[optics::kSurfaceCapacity] = {};
  double T[optics::kSurfaceCapacity] = {};
  ExpectedSearch out;
  for (int n = 0; n <= model.NLINE; ++n) {
    if (restart) std::copy(prescription_curv.begin(), prescription_curv.end(), model.CURV);
    for (int k = 0; k < model.NUMB; ++k) T[k] = model.D[k];
    std::vector<std::string> row = {std::to_string(n)};
    if (lens.job == 5) {
      double E[5];
      for (int j = 0; j < 5; ++j) {
        T[di1] = (j - 2) * s + model.D[di1];
        optimise::evaluate_spacing_merit(work, T);
        E[j] = model.E;
      }
      out.centre_merits.push_back(formatted(NumberFormat::Exponent, E[2]));
      optimise::one_spacing_newton_step(E, h, model.D[di1]);
      row.push_back(formatted(NumberFormat::Exponent, model.D[di1]));
    } else {
      double G[5][5];
      for (int a = 0; a < 5; ++a) {
        T[di1] = (a - 2) * s + model.D[di1];
        for (int b = 0; b < 5; ++b) {
          T[di2] = (b - 2) * s + model.D[di2];
          optimise::evaluate_spacing_merit(work, T);
          G[a][b] = model.E;
        }
      }
      out.centre_merits.push_back(formatted(NumberFormat::Exponent, G[2][2]));
      optimise::two_spacing_newton_step(G, h, model.D[di1], model.D[di2]);
      row.push_back(formatted(NumberFormat::Exponent, model.D[di1]));
      row.push_back(formatted(NumberFormat::Exponent, model.D[di2]));
    }
    for (double value : {model.E, model.Xa, model.Xs, model.Ya, model.Ys}) {
      EXPECT_TRUE(std::isfinite(value));
      row.push_back(formatted(NumberFormat::Exponent, value));
    }
    for (int k : {2, 5, 7}) row.push_back(formatted(NumberFormat::General, work[k]));
    row.push_back("");
    out.rows.push_back(row);
  }
  return out;
}

TEST(SpacingSearchJobs, RowsContinueOneChainOfCurvatureSteps) {
  for (int job : {5, 6}) {
    SCOPED_TRACE("job " + std::to_string(job));
    const optimise_test::LensSystem lens = search_lens(job);
    const optimise_test::OptimiserSettings settings = search_settings(job == 5 ? 2 : 1);
    const ExpectedSearch chained = expected_search(lens, settings, false);
    const ExpectedSearch restarted = expected_search(lens, settings, true);
    const optimise_test::JobRun run = optimise_test::run_in_process(lens, settings);
    ASSERT_EQ(run.lines.size(), 2 + chained.rows.size());
    EXPECT_EQ(run.errors, "");
    for (std::size_t n = 0; n < chained.rows.size(); ++n) {
      const auto cells = split_cells(run.lines[2 + n]);
      EXPECT_EQ(cells, chained.rows[n]) << "cycle " << n;
      // The printed merit is that of the last sample, not of the centre one.
      const std::size_t e_column = job == 5 ? 2 : 3;
      EXPECT_NE(cells[e_column], chained.centre_merits[n]) << "cycle " << n;
    }
    // The restarted chain prints other curvatures from the second cycle on,
    // so the comparison above tells the two apart.
    EXPECT_NE(chained.rows[1], restarted.rows[1]);
  }
}

TEST(SpacingSearchJobs, SearchedIndexOutsideTheSpacingTableRunsNoCycle) {
  struct Case {
    int job, di1, di2;
  };
  const Case cases[] = {{5, -1, 4}, {5, 101, 4}, {6, -1, 4}, {6, 6, 101}, {6, 200, -5}};
  for (const Case& c : cases) {
    SCOPED_TRACE("job " + std::to_string(c.job) + ", DI1 " + std::to_string(c.di1) + ", DI2 " + std::to_string(c.di2));
    optimise_test::LensSystem lens = search_lens(c.job);
    lens.di1 = c.di1;
    lens.di2 = c.di2;
    const optimise_test::JobRun run = optimise_test::run_in_process(lens, search_settings(2, 1));
    ASSERT_EQ(run.lines.size(), 2u);
    EXPECT_EQ(run.lines[0], c.job == 5 ? reports::kOneSpacingSearchHeading : reports::kTwoSpacingSearchHeading);
    EXPECT_EQ(run.lines[1].substr(run.lines[1].size() - 7), "1/R(2)\t");
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
  }
}

TEST(SpacingSearchJobs, LastIndexOfTheTableStillRuns) {
  // Spacing 100 moves no surface of a ten-surface system; the search is
  // degenerate but allowed, and nothing is reported.
  for (int job : {5, 6}) {
    SCOPED_TRACE("job " + std::to_string(job));
    optimise_test::LensSystem lens = search_lens(job);
    lens.di1 = 100;
    const optimise_test::JobRun run = optimise_test::run_in_process(lens, search_settings(1, 1));
    EXPECT_EQ(run.lines.size(), 4u);
    EXPECT_EQ(run.errors, "");
  }
}

}  // namespace
