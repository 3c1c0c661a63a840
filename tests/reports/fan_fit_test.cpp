// The degree-6 least-squares fit of one aberration fan.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "optics/optical_model.h"
#include "numerics/linear_solver.h"
#include "reports/fan_fit.h"

namespace {

using numerics::linear_system;
using optics::model;

// Fills ABV with value(t) at t = i / nscan and fits it.
void fit(int nscan, const std::function<double(double)>& value) {
  // Both globals are reset so that no value from an earlier fit can leak into this one.
  optics::model = optics::OpticalModel{};
  linear_system = numerics::LinearSystem{};
  for (int i = -nscan; i <= nscan; ++i) {
    // The shift by nscan maps i = -nscan..nscan to entries 0..2 * nscan; with nscan = 3, t = -1
    // lands in entry 0 and t = 1 in entry 6.
    model.ABV[i + nscan] = value(static_cast<double>(i) / static_cast<double>(nscan));
  }
  reports::fit_fan_polynomial(nscan);
}

// The solver's unknowns count from 1, so the coefficient of t^m sits in SOL[m + 1].
double coefficient(int m) { return linear_system.SOL[m + 1]; }

TEST(FanFit, ConstantFan) {
  // 3 is the smallest half-count that determines the fit: 2 * 3 + 1 = 7 points for seven
  // coefficients.
  for (int nscan : {3, 4, 10, 50}) {
    for (double v : {1.0, -2.75, 1e-3}) {
      fit(nscan, [v](double) { return v; });
      EXPECT_EQ(linear_system.NEQ, 7);
      EXPECT_NEAR(coefficient(0), v, 1e-9 * std::fabs(v)) << "NSCAN " << nscan;
      for (int m = 1; m <= 6; ++m)
        EXPECT_NEAR(coefficient(m), 0, 1e-8 * std::fabs(v)) << "NSCAN " << nscan << " t^" << m;
    }
  }
}

TEST(FanFit, ExactPolynomialOfDegreeSixIsReproduced) {
  const double c[7] = {0.5, -2.0, 1.25, 3.0, -1.0, 0.25, 2.0};
  const auto polynomial = [&c](double t) {
    return c[0] + c[1] * t + c[2] * t * t + c[3] * std::pow(t, 3) + c[4] * std::pow(t, 4) + c[5] * std::pow(t, 5) +
           c[6] * std::pow(t, 6);
  };
  for (int nscan : {3, 5, 20, 50}) {
    fit(nscan, polynomial);
    for (int m = 0; m <= 6; ++m) EXPECT_NEAR(coefficient(m), c[m], 1e-8) << "NSCAN " << nscan << " t^" << m;
  }
}

// The points lie symmetrically about t = 0, so an odd fan leaves the even powers nothing to fit.
// The sine makes the fan no exact polynomial, so the property is tested on a true least-squares
// fit as well.
TEST(FanFit, OddFanHasNoEvenCoefficients) {
  const auto odd = [](double t) {
    return 3.0 * t - 4.0 * std::pow(t, 3) + 0.5 * std::pow(t, 5) + 0.2 * std::sin(2 * t);
  };
  for (int nscan : {3, 7, 50}) {
    fit(nscan, odd);
    for (int m : {0, 2, 4, 6}) EXPECT_NEAR(coefficient(m), 0, 1e-10) << "NSCAN " << nscan << " t^" << m;
    // Guards against a fit that passes by returning zeros. Expanding the sine puts these near 3 +
    // 0.4 = 3.4 and -4 - 0.27 = -4.27.
    EXPECT_GT(std::fabs(coefficient(1)), 1.0);
    EXPECT_GT(std::fabs(coefficient(3)), 1.0);
  }
}

// Row 1 of the normal equations is left as built: the power sums S[0..6] and
// T[0]; nothing outside the 7 x 7 block is touched.
TEST(FanFit, NormalEquationsFromPowerSums) {
  const int nscan = 4;
  optics::model = optics::OpticalModel{};
  linear_system = numerics::LinearSystem{};
  double a_sum = 0;
  double S[7] = {};
  for (int i = -nscan; i <= nscan; ++i) {
    model.ABV[i + nscan] = 0.1 * i * i - 0.3 * i + 1;
  }
  for (int i = -nscan; i <= nscan; ++i) {
    const double t = static_cast<double>(i) / nscan;
    a_sum += model.ABV[i + nscan];
    S[0] += 1;
    S[1] += t;
    // The sums are compared for exact equality below, so the order of the points and the way each
    // power is formed matter down to the last bit.
    for (int p = 2; p <= 6; ++p) S[p] += std::pow(t, p);
  }
  // Marks the cells bordering the 1-based 7 x 7 block, in the matrix and both vectors, with a
  // value that must survive the fit.
  linear_system.A[0][0] = linear_system.A[1][0] = linear_system.A[0][1] = 9.0;
  linear_system.A[1][8] = linear_system.A[8][1] = linear_system.A[8][8] = 9.0;
  linear_system.B[0] = linear_system.B[8] = 9.0;
  linear_system.SOL[0] = linear_system.SOL[8] = 9.0;
  reports::fit_fan_polynomial(nscan);
  for (int k = 1; k <= 7; ++k) EXPECT_EQ(linear_system.A[1][k], S[k - 1]) << k;
  EXPECT_EQ(linear_system.B[1], a_sum);
  EXPECT_EQ(linear_system.A[1][1], 2.0 * nscan + 1);
  for (double untouched : {linear_system.A[0][0], linear_system.A[1][0], linear_system.A[0][1], linear_system.A[1][8],
                           linear_system.A[8][1], linear_system.A[8][8], linear_system.B[0], linear_system.B[8],
                           linear_system.SOL[0], linear_system.SOL[8]}) {
    EXPECT_EQ(untouched, 9.0);
  }
  // The fan was given in i but is fitted in t = i / 4. Putting i = 4t into 0.1 i^2 - 0.3 i + 1
  // gives 1.6 t^2 - 1.2 t + 1, hence the factors of nscan.
  EXPECT_NEAR(coefficient(0), 1.0, 1e-12);
  EXPECT_NEAR(coefficient(1), -0.3 * nscan, 1e-12);
  EXPECT_NEAR(coefficient(2), 0.1 * nscan * nscan, 1e-12);
}

// A half-count of 0 makes t = 0/0: the fit carries not-a-number.
TEST(FanFit, ZeroHalfCountGivesNotANumber) {
  // The only sample is a plain 0, so the not-a-number can come only from t, not from the fan's
  // data.
  fit(0, [](double) { return 0.0; });
  for (int m = 0; m <= 6; ++m) EXPECT_TRUE(std::isnan(coefficient(m))) << m;
}

}  // namespace
