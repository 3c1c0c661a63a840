#include "glass/dispersion.h"

#include <cmath>
#include <limits>

namespace glass {

namespace {

// n^2 = 1 + c0 + B1 l2/(l2 - C1) + B2 l2/(l2 - C2) + ..., three terms for
// most glasses, four for a few crystals.
double sellmeier(const double* c, int count, double lambda_um) {
  if (count < 1 || count % 2 != 1) return std::numeric_limits<double>::quiet_NaN();
  const double l2 = lambda_um * lambda_um;
  double n2 = 1 + c[0];
  for (int i = 1; i + 1 < count; i += 2) n2 = n2 + c[i] * l2 / (l2 - c[i + 1]);
  return std::sqrt(n2);
}

// n^2 = A + k1 lambda^p1 + k2 lambda^p2 + ...
double power_series(const double* c, int count, double lambda_um) {
  if (count < 1 || count % 2 != 1) return std::numeric_limits<double>::quiet_NaN();
  double n2 = c[0];
  for (int i = 1; i + 1 < count; i += 2) n2 = n2 + c[i] * std::pow(lambda_um, c[i + 1]);
  return std::sqrt(n2);
}

}  // namespace

double refractive_index(const Glass& glass, double lambda_um) {
  if (glass.formula == kSellmeier) return sellmeier(glass.coefficients, glass.coefficient_count, lambda_um);
  if (glass.formula == kPowerSeries) return power_series(glass.coefficients, glass.coefficient_count, lambda_um);
  return std::numeric_limits<double>::quiet_NaN();
}

bool holds_at(const Glass& glass, double lambda_um) {
  return lambda_um >= glass.lambda_min_um && lambda_um <= glass.lambda_max_um;
}

}  // namespace glass
