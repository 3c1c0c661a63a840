#include "optics/asphere_shape.h"

#include <cmath>

namespace optics {

bool has_polynomial_terms(const AsphereTerms& terms) {
  for (double a : terms.A) {
    if (a != 0) return true;
  }
  return false;
}

bool has_aspheric_terms(const AsphereTerms& terms) { return terms.K != 0 || has_polynomial_terms(terms); }

SagPoint asphere_sag_point(double c, const AsphereTerms& terms, double x, double y) {
  const double r2 = x * x + y * y;
  const double S2 = 1 - (1 + terms.K) * c * c * r2;
  if (!(S2 >= 0)) return SagPoint{false, NAN, NAN, NAN};
  const double S = std::sqrt(S2);
  const double r = std::sqrt(r2);
  // Horner from a_16 down: p = sum a_i r^(i-1), dp = sum i a_i r^(i-1).
  double p = terms.A[kAsphereTerms - 1];
  double dp = kAsphereTerms * terms.A[kAsphereTerms - 1];
  for (int i = kAsphereTerms - 1; i >= 1; --i) {
    p = p * r + terms.A[i - 1];
    dp = dp * r + i * terms.A[i - 1];
  }
  // (dz/dr) / r of the polynomial; at the vertex the r^2 term's 2 a_2 (the
  // cone of a_1 has no slope there).
  double slope;
  if (r > 0) {
    slope = dp / r;
  } else {
    slope = 2 * terms.A[1];
  }
  return SagPoint{true, c * r2 / (1 + S) + p * r, S, slope};
}

double asphere_sag(double c, const AsphereTerms& terms, double r) { return asphere_sag_point(c, terms, r, 0).sag; }

double asphere_rim_radius(double c, double K) {
  if (c == 0 || 1 + K <= 0) return INFINITY;
  return 1 / (std::fabs(c) * std::sqrt(1 + K));
}

}  // namespace optics
