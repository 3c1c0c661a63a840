// The FFT against a direct sum of the definition, its inverse, and Parseval
// in two dimensions.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "image/fft.h"

namespace {

using image::Complex;

// The inputs come from fixed seeds, so a failure repeats with the same numbers. Size 1 is the edge
// case in which the transform must return its input.
TEST(Fft, MatchesTheDirectSumAndInvertsForEverySize) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> value(-1, 1);
  const double pi = std::acos(-1.0);
  for (int n : {1, 2, 4, 8, 64, 256}) {
    std::vector<Complex> data(static_cast<std::size_t>(n));
    for (Complex& c : data) c = Complex(value(random), value(random));
    std::vector<Complex> transformed = data;
    const image::FftPlan plan(n);
    // The transform works in place and does not scale. `data` keeps the input for the direct sum
    // below and for the round trip.
    plan.transform(transformed.data(), 1, -1);
    for (int m = 0; m < n; ++m) {
      Complex direct(0, 0);
      for (int k = 0; k < n; ++k) direct += data[k] * std::polar(1.0, -2 * pi * k * m / n);
      // The bound grows with n because the direct sum adds n rounded terms: 1.6e-10 at n = 16
      // would become 2.56e-9 at n = 256.
      EXPECT_NEAR(std::abs(transformed[m] - direct), 0, 1e-11 * n) << n << " " << m;
    }
    // The opposite sign undoes the first pass up to a factor n, hence the division.
    plan.transform(transformed.data(), 1, +1);
    for (int k = 0; k < n; ++k) EXPECT_NEAR(std::abs(transformed[k] / static_cast<double>(n) - data[k]), 0, 1e-12);
  }
}

TEST(Fft, TwoDimensionsKeepTheEnergy) {
  const int n = 64;
  std::vector<Complex> grid(n * n);
  std::mt19937 random(3);
  std::uniform_real_distribution<double> value(-1, 1);
  double energy = 0;
  for (Complex& c : grid) {
    c = Complex(value(random), value(random));
    energy += std::norm(c);
  }
  const image::FftPlan plan(n);
  std::vector<Complex> scratch;
  plan.transform_2d(grid.data(), -1, scratch);
  double transformed = 0;
  for (const Complex& c : grid) transformed += std::norm(c);
  // Without scaling, the transform multiplies the energy by n * n = 4096.
  EXPECT_NEAR(transformed / (n * n) / energy, 1.0, 1e-12);
  EXPECT_EQ(image::power_of_two_at_least(129), 256);
  EXPECT_EQ(image::power_of_two_at_least(128), 128);
}

}  // namespace
