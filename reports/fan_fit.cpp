/*
 * Fits a polynomial to the fan held in the shared model.ABV and leaves the result in the shared
 * linear system, so ABV must be filled first and SOL read before the next solve.
 */
#include "reports/fan_fit.h"

#include <cmath>

#include "optics/optical_model.h"
#include "numerics/linear_solver.h"

namespace reports {

using numerics::linear_system;
using optics::model;

void fit_fan_polynomial(int nscan) {
  constexpr int kUnknowns = kFanFitDegree + 1;
  linear_system.NEQ = kUnknowns;
  double S[2 * kFanFitDegree + 1] = {};  // S[p] = sum of t^p
  double T[kFanFitDegree + 1] = {};      // T[p] = sum of ABV * t^p
  for (int i = -nscan; i <= nscan; ++i) {
    const double a = model.ABV[i + nscan];
    // Scaling to -1..1 keeps the high powers small: unscaled, i = 50 would reach 50^12.
    const double t = static_cast<double>(i) / static_cast<double>(nscan);
    S[0] += 1;
    S[1] += t;
    for (int p = 2; p <= 2 * kFanFitDegree; ++p) S[p] += std::pow(t, p);
    T[0] += a;
    T[1] += a * t;
    for (int p = 2; p <= kFanFitDegree; ++p) T[p] += std::pow(t, p) * a;
  }
  for (int j = 1; j <= kUnknowns; ++j) {
    linear_system.B[j] = T[j - 1];
    // Indices start at 1, so A[2][3] takes S[3].
    for (int k = 1; k <= kUnknowns; ++k) linear_system.A[j][k] = S[j + k - 2];
  }
  numerics::solve_linear_system();
}

}  // namespace reports
