// The math functions compiled into the engine from the GNU C library's
// sources (cmake/glibc-math.cmake) against the system's own C library, called
// side by side on the same seeded arguments: the edge values first (signed
// zeros, subnormals, the limits, the infinities, not-a-number with and
// without payload, the ends of each domain), then arguments of every kind
// (every bit pattern, every magnitude, a few ulps around multiples of pi/2,
// the ranges the formulas use). Results must be equal bit for bit, the sign
// and payload of a not-a-number included. Linux with the compiled functions
// only (LENS_GLIBC_MATH_COMPILED); the unit test runs a short comparison, the
// math benchmark a long one.
#pragma once

#include <dlfcn.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace test_support {

enum class MathDomain { kAngle, kTangent, kArcSine, kArcTangent, kPower, kPlane, kLogarithm };

// One function as the engine calls it (the compiled one, which replaces the
// C library's name at link time) and as the system's library defines it.
struct MathFunction {
  const char* name;
  MathDomain domain;
  double (*engine_unary)(double);
  double (*engine_binary)(double, double);
  void (*engine_pair)(double, double*, double*);
};

inline double engine_sin(double x) { return std::sin(x); }
inline double engine_cos(double x) { return std::cos(x); }
inline double engine_tan(double x) { return std::tan(x); }
inline double engine_atan(double x) { return std::atan(x); }
inline double engine_asin(double x) { return std::asin(x); }
inline double engine_acos(double x) { return std::acos(x); }
inline double engine_log(double x) { return std::log(x); }
inline double engine_log10(double x) { return std::log10(x); }
inline double engine_pow(double x, double y) { return std::pow(x, y); }
inline double engine_atan2(double y, double x) { return std::atan2(y, x); }
inline double engine_hypot(double x, double y) { return std::hypot(x, y); }
inline void engine_sincos(double x, double* s, double* c) { ::sincos(x, s, c); }

inline const std::vector<MathFunction>& math_functions() {
  static const std::vector<MathFunction> functions = {
      {"sin", MathDomain::kAngle, engine_sin, nullptr, nullptr},
      {"cos", MathDomain::kAngle, engine_cos, nullptr, nullptr},
      {"sincos", MathDomain::kAngle, nullptr, nullptr, engine_sincos},
      {"tan", MathDomain::kTangent, engine_tan, nullptr, nullptr},
      {"atan", MathDomain::kArcTangent, engine_atan, nullptr, nullptr},
      {"asin", MathDomain::kArcSine, engine_asin, nullptr, nullptr},
      {"acos", MathDomain::kArcSine, engine_acos, nullptr, nullptr},
      {"pow", MathDomain::kPower, nullptr, engine_pow, nullptr},
      {"atan2", MathDomain::kPlane, nullptr, engine_atan2, nullptr},
      {"hypot", MathDomain::kPlane, nullptr, engine_hypot, nullptr},
      {"log", MathDomain::kLogarithm, engine_log, nullptr, nullptr},
      {"log10", MathDomain::kLogarithm, engine_log10, nullptr, nullptr},
  };
  return functions;
}

// The system C library's definition of a name, from libm itself (not the
// engine's definition that the executable's own calls resolve to).
inline void* system_math_symbol(const char* name) {
  static void* const library = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
  return library == nullptr ? nullptr : dlsym(library, name);
}

inline std::uint64_t bits_of(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline double from_bits(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Seeded arguments for one domain: the fixed edge values first, then a mix
// of kinds.
class MathArguments {
 public:
  MathArguments(MathDomain domain, std::uint64_t seed) : domain_(domain), random_(seed) {}

  // The next argument (x, and y for pow).
  void next(double* x, double* y) {
    const std::vector<double>& edges = edge_values();
    if (domain_ == MathDomain::kPower || domain_ == MathDomain::kPlane) {
      const std::size_t n = edges.size();
      if (counter_ < n * n) {
        *x = edges[counter_ / n];
        *y = edges[counter_ % n];
      } else if (domain_ == MathDomain::kPower) {
        power_arguments(x, y);
      } else {
        plane_arguments(x, y);
      }
    } else {
      *x = counter_ < edges.size() ? edges[counter_] : argument();
      *y = 0.0;
    }
    ++counter_;
  }

  static const std::vector<double>& edge_values() {
    static const std::vector<double> values = [] {
      const double inf = std::numeric_limits<double>::infinity();
      const double pi = 3.141592653589793;
      std::vector<double> positive = {0.0,
                                      std::numeric_limits<double>::denorm_min(),
                                      2 * std::numeric_limits<double>::denorm_min(),
                                      from_bits(0x000fffffffffffffULL),
                                      DBL_MIN,
                                      std::nextafter(DBL_MIN, 1.0),
                                      DBL_EPSILON,
                                      0x1p-27,
                                      0x1p-26,
                                      1e-8,
                                      1e-300,
                                      0.25,
                                      0.5,
                                      std::nextafter(0.5, 0.0),
                                      std::nextafter(1.0, 0.0),
                                      1.0,
                                      std::nextafter(1.0, 2.0),
                                      1.5,
                                      2.0,
                                      3.0,
                                      10.0,
                                      pi / 4,
                                      pi / 2,
                                      std::nextafter(pi / 2, 0.0),
                                      std::nextafter(pi / 2, 4.0),
                                      pi,
                                      3 * pi / 2,
                                      2 * pi,
                                      1e6,
                                      0x1p27,
                                      0x1p52,
                                      0x1p53,
                                      1e22,
                                      0x1p63,
                                      0x1p64,
                                      1e100,
                                      1e300,
                                      DBL_MAX,
                                      inf,
                                      std::numeric_limits<double>::quiet_NaN(),
                                      from_bits(0x7ff8000000012345ULL),
                                      from_bits(0x7ff0000000000001ULL)};
      std::vector<double> all = positive;
      for (double value : positive) all.push_back(-value);
      return all;
    }();
    return values;
  }

 private:
  double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random_); }
  double sign() { return (random_() & 1) != 0 ? -1.0 : 1.0; }
  double any_bit_pattern() { return from_bits(random_()); }
  double any_magnitude() { return sign() * std::pow(10.0, uniform(-320, 308)); }
  double ulps_from(double value, int steps) {
    for (int i = 0; i < steps; ++i) value = std::nextafter(value, 0.0);
    for (int i = 0; i > steps; --i) value = std::nextafter(value, DBL_MAX);
    return value;
  }

  // A few ulps around k pi/2, k up to 2^40 (where the reduction of the
  // argument is hardest), and around the largest multiples of any size.
  double near_multiple_of_half_pi() {
    const double half_pi = 1.5707963267948966;
    const int bits = 1 + static_cast<int>(random_() % 40);
    const double k = static_cast<double>(random_() >> (64 - bits));
    double value = k * half_pi;
    if ((random_() % 8) == 0)
      value = std::ldexp(half_pi * static_cast<double>(random_() >> 11), static_cast<int>(random_() % 960));
    return sign() * ulps_from(value, static_cast<int>(random_() % 33) - 16);
  }

  double argument() {
    const std::uint64_t kind = random_() % 8;
    switch (kind) {
      case 0: return any_bit_pattern();
      case 1: return any_magnitude();
      case 2: return near_multiple_of_half_pi();
      default: break;
    }
    switch (domain_) {
      case MathDomain::kAngle:
      case MathDomain::kTangent: return kind < 6 ? uniform(-4, 4) : uniform(-1e6, 1e6);
      case MathDomain::kArcSine:
        if (kind == 7) return sign() * ulps_from(1.0, static_cast<int>(random_() % 64) - 8);
        return kind < 6 ? uniform(-1, 1) : uniform(-0.01, 0.01);
      case MathDomain::kArcTangent: return kind < 6 ? uniform(-3, 3) : uniform(-1e4, 1e4);
      case MathDomain::kLogarithm:
        if (kind == 7) return ulps_from(1.0, static_cast<int>(random_() % 64) - 32);
        return kind < 6 ? uniform(0, 10) : std::fabs(any_magnitude());
      case MathDomain::kPower:
      case MathDomain::kPlane: break;
    }
    return uniform(-1, 1);
  }

  // pow: positive bases and exponents of the formulas' size, integer and
  // half-integer exponents of negative bases, bases near 1 with large
  // exponents (the results near overflow and underflow), and any bits.
  void power_arguments(double* x, double* y) {
    switch (random_() % 6) {
      case 0:
        *x = any_bit_pattern();
        *y = any_bit_pattern();
        return;
      case 1:
        *x = uniform(0, 10);
        *y = uniform(-3, 3);
        return;
      case 2:
        *x = uniform(-10, 10);
        *y = static_cast<double>(static_cast<int>(random_() % 41) - 20) / ((random_() & 1) != 0 ? 1.0 : 2.0);
        return;
      case 3:
        *x = ulps_from(1.0, static_cast<int>(random_() % 2001) - 1000);
        *y = sign() * std::pow(10.0, uniform(0, 19));
        return;
      case 4:
        *x = std::fabs(any_magnitude());
        *y = uniform(-2, 2);
        return;
      default:
        *x = uniform(0, 2);
        *y = sign() * uniform(0, 1100);
        return;
    }
  }

  // atan2 and hypot: the two coordinates of a point, of the formulas' size,
  // of any magnitude each (one far smaller than the other), near a diagonal,
  // and any bits.
  void plane_arguments(double* x, double* y) {
    switch (random_() % 5) {
      case 0:
        *x = any_bit_pattern();
        *y = any_bit_pattern();
        return;
      case 1:
        *x = uniform(-10, 10);
        *y = uniform(-10, 10);
        return;
      case 2:
        *x = any_magnitude();
        *y = any_magnitude();
        return;
      case 3:
        *x = uniform(-2, 2);
        *y = ulps_from(*x, static_cast<int>(random_() % 9) - 4);
        return;
      default:
        *x = uniform(-1, 1);
        *y = *x * std::pow(10.0, uniform(-300, 300));
        return;
    }
  }

  MathDomain domain_;
  std::mt19937_64 random_;
  std::uint64_t counter_ = 0;
};

// The outcome for one function: how many arguments, how many results
// differed, and the first few as text.
struct MathComparison {
  std::uint64_t arguments = 0;
  std::uint64_t differences = 0;
  std::vector<std::string> examples;
  bool system_found = false;
};

inline MathComparison compare_with_system(const MathFunction& function, std::uint64_t count, std::uint64_t seed) {
  MathComparison result;
  void* symbol = system_math_symbol(function.name);
  if (symbol == nullptr) return result;
  result.system_found = true;
  auto note = [&](double x, double y, double engine, double system) {
    ++result.differences;
    if (result.examples.size() >= 8) return;
    char text[200];
    std::snprintf(text, sizeof text, "%s(%a, %a): engine %a (%016llx), system %a (%016llx)", function.name, x, y,
                  engine, static_cast<unsigned long long>(bits_of(engine)), system,
                  static_cast<unsigned long long>(bits_of(system)));
    result.examples.emplace_back(text);
  };
  MathArguments arguments(function.domain, seed);
  for (std::uint64_t i = 0; i < count; ++i) {
    double x, y;
    arguments.next(&x, &y);
    if (function.engine_pair != nullptr) {
      auto system = reinterpret_cast<void (*)(double, double*, double*)>(symbol);
      double engine_sin = 0, engine_cos = 0, system_sin = 0, system_cos = 0;
      function.engine_pair(x, &engine_sin, &engine_cos);
      system(x, &system_sin, &system_cos);
      if (bits_of(engine_sin) != bits_of(system_sin)) note(x, y, engine_sin, system_sin);
      if (bits_of(engine_cos) != bits_of(system_cos)) note(x, y, engine_cos, system_cos);
    } else if (function.engine_binary != nullptr) {
      auto system = reinterpret_cast<double (*)(double, double)>(symbol);
      const double engine = function.engine_binary(x, y);
      const double expected = system(x, y);
      if (bits_of(engine) != bits_of(expected)) note(x, y, engine, expected);
    } else {
      auto system = reinterpret_cast<double (*)(double)>(symbol);
      const double engine = function.engine_unary(x);
      const double expected = system(x);
      if (bits_of(engine) != bits_of(expected)) note(x, y, engine, expected);
    }
    ++result.arguments;
  }
  return result;
}

}  // namespace test_support
