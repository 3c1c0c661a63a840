#include "optics/asphere_shape.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace optics {

bool has_polynomial_terms(const AsphereTerms& terms) {
  for (double a : terms.A) {
    if (a != 0) return true;
  }
  return false;
}

static_assert(sizeof(AsphereTerms) % sizeof(std::uint64_t) == 0, "the terms are read as whole words");

bool has_aspheric_terms(const AsphereTerms& terms) {
  // Every bit zero, the usual sphere, is told by one test of the words OR-ed;
  // a -0 among the values still makes a sphere.
  std::uint64_t words[sizeof(AsphereTerms) / sizeof(std::uint64_t)];
  std::memcpy(words, &terms, sizeof words);
  std::uint64_t any = 0;
  for (const std::uint64_t word : words) any |= word;
  if (any == 0) return false;
  return terms.K != 0 || has_polynomial_terms(terms);
}

SagPoint asphere_sag_point(double c, const AsphereTerms& terms, double x, double y) {
  const double r2 = x * x + y * y;
  const double S2 = 1 - (1 + terms.K) * c * c * r2;
  if (!(S2 >= 0)) return SagPoint{false, NAN, NAN, NAN};
  const double S = std::sqrt(S2);
  // The highest term present, and whether every term present is even.
  int top = kAsphereTerms;
  while (top > 0 && terms.A[top - 1] == 0) --top;
  bool even = true;
  for (int i = 1; i <= top; i += 2) even = even && terms.A[i - 1] == 0;
  double polynomial;
  double slope;
  if (even) {
    // Horner in r^2: p = sum a_2m r^(2m-2), dp = sum 2m a_2m r^(2m-2).
    double p = 0;
    double dp = 0;
    for (int m = top / 2; m >= 1; --m) {
      p = p * r2 + terms.A[2 * m - 1];
      dp = dp * r2 + 2 * m * terms.A[2 * m - 1];
    }
    polynomial = p * r2;
    slope = dp;
  } else {
    // Horner in r: p = sum a_i r^(i-1), dp = sum i a_i r^(i-1).
    const double r = std::sqrt(r2);
    double p = 0;
    double dp = 0;
    for (int i = top; i >= 1; --i) {
      p = p * r + terms.A[i - 1];
      dp = dp * r + i * terms.A[i - 1];
    }
    polynomial = p * r;
    // (dz/dr) / r; at the vertex the r^2 term's 2 a_2 (the cone of a_1 has
    // no slope there).
    slope = r > 0 ? dp / r : 2 * terms.A[1];
  }
  return SagPoint{true, c * r2 / (1 + S) + polynomial, S, slope};
}

double asphere_sag(double c, const AsphereTerms& terms, double r) { return asphere_sag_point(c, terms, r, 0).sag; }

double asphere_rim_radius(double c, double K) {
  if (c == 0 || 1 + K <= 0) return INFINITY;
  return 1 / (std::fabs(c) * std::sqrt(1 + K));
}

}  // namespace optics
