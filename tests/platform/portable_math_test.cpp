// hypot and atan2 from sqrt and atan: within a few units in the last place of
// the C library's own, and the same special values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "platform/portable_math.h"

namespace {

using platform::portable_atan2;
using platform::portable_hypot;

// Scales the relative error by 2^52, so near b = 1 a gap of 2^-52 counts as about 1, but just
// below b = 2 the same gap counts as about 0.5. The equality test comes first because two equal
// infinities would otherwise give NaN.
double ulps_apart(double a, double b) {
  if (a == b) return 0;
  return std::fabs(a - b) / std::nextafter(std::fabs(b), HUGE_VAL) * 0x1p52;
}

TEST(PortableMath, AgreesWithTheCLibraryOnSeededArguments) {
  std::mt19937_64 random(20270101);
  std::uniform_real_distribution<double> exponent(-300, 300);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (int i = 0; i < 200000; ++i) {
    // Magnitudes stay below 1e30, so x and y often differ hugely in size, yet their squares cannot
    // overflow.
    const double x = unit(random) * std::pow(10.0, exponent(random) / 10);
    const double y = unit(random) * std::pow(10.0, exponent(random) / 10);
    ASSERT_LE(ulps_apart(portable_hypot(x, y), std::hypot(x, y)), 2) << x << " " << y;
    // The bound is absolute, 1.6e-15, a little under four steps of a double near pi.
    ASSERT_LE(std::fabs(portable_atan2(y, x) - std::atan2(y, x)), 4e-16 * 4) << x << " " << y;
  }
}

TEST(PortableMath, SpecialValuesAsTheCLibraryGivesThem) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each pair is y, then x. Squaring 1e308 overflows although the hypotenuse, about 1.41e308, is
  // finite.
  const double cases[][2] = {{0, 0},     {-0.0, 0},    {0, -0.0},      {-0.0, -0.0},     {1, 0},   {-1, 0},
                             {0, 1},     {0, -1},      {inf, 1},       {-inf, 1},        {1, inf}, {1, -inf},
                             {inf, inf}, {-inf, -inf}, {1e308, 1e308}, {1e-320, 1e-320}, {nan, 1}, {1, nan}};
  for (const auto& c : cases) {
    const double y = c[0], x = c[1];
    SCOPED_TRACE(testing::Message() << "y " << y << " x " << x);
    const double a = portable_atan2(y, x), b = std::atan2(y, x);
    if (std::isnan(b)) {
      EXPECT_TRUE(std::isnan(a));
    } else {
      EXPECT_NEAR(a, b, 1e-15);
      // EXPECT_NEAR takes 0 and -0 as equal, so the sign needs its own check.
      EXPECT_EQ(std::signbit(a), std::signbit(b));
    }
    const double h = portable_hypot(x, y), g = std::hypot(x, y);
    if (std::isnan(g)) {
      EXPECT_TRUE(std::isnan(h));
    } else {
      EXPECT_LE(ulps_apart(h, g), 2);
    }
  }
}

}  // namespace
