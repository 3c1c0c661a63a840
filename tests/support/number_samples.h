// Seeded doubles for checking the report's number conversions against the C
// library's printf: every bit pattern (huge, tiny, subnormal, not finite),
// exact rounding ties of every conversion, values next to a change of
// decade or of the "%G" style, signed zeros and the limits.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace test_support {

class NumberSamples {
 public:
  explicit NumberSamples(std::uint64_t seed) : random_(seed) {}

  double next() {
    const std::uint64_t kind = counter_++ % 8;
    switch (kind) {
      case 0: return any_bit_pattern();
      case 1: return sign() * std::pow(10.0, uniform(-30, 30));
      case 2: return exact_tie();
      case 3: return decade_edge();
      case 4: return style_edge();
      case 5: return sign() * static_cast<double>(random_() % 2000001) / 1000.0;
      case 6: return sign() * uniform(0, 2) * std::pow(10.0, static_cast<double>(random_() % 9) - 4);
      default: return limit();
    }
  }

 private:
  double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random_); }
  double sign() { return (random_() & 1) != 0 ? -1.0 : 1.0; }

  double any_bit_pattern() {
    const std::uint64_t bits = random_();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  // m / 2^k has exactly k digits after the point, the last a 5: a tie for
  // every conversion that keeps one digit fewer.
  double exact_tie() {
    const int k = 1 + static_cast<int>(random_() % 30);
    const std::uint64_t m = (random_() >> (random_() % 60)) | 1;
    return sign() * std::ldexp(static_cast<double>(m), -k);
  }

  // A few ulps around 10^n and around the point where the sixth or seventh
  // significant digit rounds up into the next decade.
  double decade_edge() {
    const int n = static_cast<int>(random_() % 60) - 30;
    double value = std::pow(10.0, n);
    if ((random_() & 1) != 0) value *= 0.9999995;
    if ((random_() & 1) != 0) value *= 0.99999995;
    const int steps = static_cast<int>(random_() % 9) - 4;
    for (int s = 0; s < steps; ++s) value = std::nextafter(value, DBL_MAX);
    for (int s = 0; s > steps; --s) value = std::nextafter(value, 0.0);
    return sign() * value;
  }

  // Where "%G" turns from fixed to exponent style, and 7- and 8-digit
  // integers ending in 5 (ties for "%G" and "%E").
  double style_edge() {
    switch (random_() % 4) {
      case 0: return sign() * std::nextafter(999999.5, (random_() & 1) != 0 ? DBL_MAX : 0.0);
      case 1: return sign() * std::nextafter(0.0000999995, (random_() & 1) != 0 ? DBL_MAX : 0.0);
      case 2: return sign() * static_cast<double>(1000000 + random_() % 9000000 / 10 * 10 + 5);
      default: return sign() * static_cast<double>(10000000 + random_() % 90000000 / 10 * 10 + 5);
    }
  }

  double limit() {
    const double limits[] = {0.0,
                             -0.0,
                             DBL_MAX,
                             DBL_MIN,
                             std::numeric_limits<double>::denorm_min(),
                             DBL_EPSILON,
                             0.5,
                             0.0000005,
                             0.00000049999999999999999,
                             1e-7,
                             std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    return sign() * limits[random_() % (sizeof limits / sizeof limits[0])];
  }

  std::mt19937_64 random_;
  std::uint64_t counter_ = 0;
};

// Seeded doubles for the fixed-point conversion's own integer path (below
// 2^43 in magnitude) and its edges: report-sized values, exact ties of the
// sixth decimal (odd multiples of 1/128) and the doubles next to them, values
// that carry into the next integer digit (x.9999995), values near half a
// millionth, subnormals, values next to 2^43 (where the path ends) and every
// bit pattern below it.
class FixedPointSamples {
 public:
  explicit FixedPointSamples(std::uint64_t seed) : random_(seed) {}

  double next() {
    const double value = unsigned_value();
    return (random_() & 1) != 0 ? -value : value;
  }

 private:
  double unsigned_value() {
    switch (random_() % 8) {
      case 0: return std::uniform_real_distribution<double>(0, 2000)(random_);
      case 1:
        return std::uniform_real_distribution<double>(0, 1)(random_) *
               std::pow(10.0, static_cast<double>(random_() % 20) - 8);
      case 2: return nudged(std::ldexp(static_cast<double>((random_() >> (20 + random_() % 30)) | 1), -7));
      case 3: return nudged(static_cast<double>(random_() % 100000) + 0.9999995);
      case 4: return nudged(5e-7 * static_cast<double>(1 + random_() % 3));
      case 5: return std::ldexp(static_cast<double>(random_() >> 12), -1074 + static_cast<int>(random_() % 60));
      case 6: return nudged(std::ldexp(1.0, 43 - static_cast<int>(random_() % 2)));
      default: {
        double value;
        const std::uint64_t bits = random_() % (std::uint64_t{1066} << 52);  // below 2^43
        std::memcpy(&value, &bits, sizeof value);
        return value;
      }
    }
  }

  // The value itself or up to three doubles either side.
  double nudged(double value) {
    const int steps = static_cast<int>(random_() % 7) - 3;
    for (int s = 0; s < steps; ++s) value = std::nextafter(value, DBL_MAX);
    for (int s = 0; s > steps; --s) value = std::nextafter(value, 0.0);
    return value;
  }

  std::mt19937_64 random_;
};

}  // namespace test_support
