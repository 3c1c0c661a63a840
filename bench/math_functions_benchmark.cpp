// The math functions compiled from the GNU C library's sources
// (cmake/glibc-math.cmake) against the system's own: the long equality run
// (every result bit for bit, over many millions of seeded arguments a
// function, the edge values included) and the time of a call, each way, with
// the ratio.
//
// Usage: bench_math_functions_benchmark [--millions N] (arguments a function,
// default 20) [--quick] (1 million). Exits 1 if any result differs. Linux
// builds with the compiled functions only.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__linux__) && defined(LENS_GLIBC_MATH_COMPILED)
#include "tests/support/math_comparison.h"

namespace {

// Nanoseconds a call, best of three passes over the arguments: the calls are
// independent, so a processor may overlap one with the work before it, as
// the lanes of a trace do, unless the function makes it wait.
double nanoseconds_a_call(const test_support::MathFunction& function, bool system, const std::vector<double>& xs,
                          const std::vector<double>& ys) {
  void* symbol = test_support::system_math_symbol(function.name);
  auto unary = system ? reinterpret_cast<double (*)(double)>(symbol) : function.engine_unary;
  auto binary = system ? reinterpret_cast<double (*)(double, double)>(symbol) : function.engine_binary;
  auto pair = system ? reinterpret_cast<void (*)(double, double*, double*)>(symbol) : function.engine_pair;
  double best = 1e300;
  volatile double sink = 0;
  for (int pass = 0; pass < 3; ++pass) {
    double sum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < xs.size(); ++i) {
      const double x = xs[i];
      if (function.engine_pair != nullptr) {
        double s, c;
        pair(x, &s, &c);
        sum += s + c;
      } else if (function.engine_binary != nullptr) {
        sum += binary(x, ys[i]);
      } else {
        sum += unary(x);
      }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sink = sink + sum;
    if (seconds < best) best = seconds;
  }
  return best * 1e9 / static_cast<double>(xs.size());
}

// Arguments of the size the formulas use.
void typical_arguments(test_support::MathDomain domain, std::vector<double>* xs, std::vector<double>* ys) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (std::size_t i = 0; i < xs->size(); ++i) {
    const double u = unit(random);
    switch (domain) {
      case test_support::MathDomain::kAngle:
      case test_support::MathDomain::kTangent: (*xs)[i] = 1.5 * u; break;
      case test_support::MathDomain::kArcSine: (*xs)[i] = u; break;
      case test_support::MathDomain::kArcTangent: (*xs)[i] = 3 * u; break;
      case test_support::MathDomain::kLogarithm: (*xs)[i] = 5 + 5 * u; break;
      case test_support::MathDomain::kPower: (*xs)[i] = 1.5 + u; break;
      case test_support::MathDomain::kPlane: (*xs)[i] = 3 * u; break;
    }
    (*ys)[i] = 2 * unit(random);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t millions = 20;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) millions = 1;
    if (std::strcmp(argv[i], "--millions") == 0 && i + 1 < argc) millions = std::strtoull(argv[++i], nullptr, 10);
  }
  const std::uint64_t count = millions * 1000000;
  std::printf("The math functions compiled in against the system library's, %llu million arguments a function\n\n",
              static_cast<unsigned long long>(millions));
  std::printf("%-8s %14s %11s %18s %18s %8s\n", "function", "arguments", "different", "compiled in (ns)", "system (ns)",
              "ratio");
  bool all_equal = true;
  std::uint64_t seed = 1000;
  std::vector<double> xs(1000000), ys(1000000);
  for (const test_support::MathFunction& function : test_support::math_functions()) {
    const test_support::MathComparison result = test_support::compare_with_system(function, count, seed++);
    if (!result.system_found) {
      std::printf("%-8s not in the system library\n", function.name);
      all_equal = false;
      continue;
    }
    typical_arguments(function.domain, &xs, &ys);
    const double engine = nanoseconds_a_call(function, false, xs, ys);
    const double system = nanoseconds_a_call(function, true, xs, ys);
    std::printf("%-8s %14llu %11llu %18.2f %18.2f %7.2fx\n", function.name,
                static_cast<unsigned long long>(result.arguments), static_cast<unsigned long long>(result.differences),
                engine, system, system / engine);
    for (const std::string& example : result.examples) std::printf("    %s\n", example.c_str());
    all_equal = all_equal && result.differences == 0;
  }
  std::printf("\n%s\n", all_equal ? "every result identical" : "RESULTS DIFFER");
  return all_equal ? 0 : 1;
}
#else
int main() {
  std::printf("The math functions are the system library's in this build: nothing to compare.\n");
  return 0;
}
#endif
