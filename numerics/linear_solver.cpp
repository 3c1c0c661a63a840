#include "numerics/linear_solver.h"

#include <cmath>

namespace numerics {

LinearSystem linear_system{};

namespace {

// Each elimination multiplies a row by the pivot, so row magnitudes grow as
// the product of the earlier pivots and would overflow on systems of about 8
// unknowns. A row whose largest magnitude leaves [2^-500, 2^500] is brought
// back to [1, 2) by an exact power of two; the back substitution cancels the
// factor exactly, so every result that fits the exponent range keeps its bits.
void keep_row_in_range(int row, int size) {
  LinearSystem& s = linear_system;
  double largest = std::fabs(s.B[row]);
  for (int k = 1; k <= size; ++k) {
    const double magnitude = std::fabs(s.A[row][k]);
    if (magnitude > largest) largest = magnitude;
  }
  static const double kLow = std::ldexp(1.0, -500);
  static const double kHigh = std::ldexp(1.0, 500);
  if (!(largest > 0) || !std::isfinite(largest)) return;  // nothing a factor could mend
  if (largest >= kLow && largest <= kHigh) return;
  int exponent = 0;
  std::frexp(largest, &exponent);  // largest = m * 2^exponent, m in [0.5, 1)
  const int shift = 1 - exponent;
  s.B[row] = std::ldexp(s.B[row], shift);
  for (int k = 1; k <= size; ++k) s.A[row][k] = std::ldexp(s.A[row][k], shift);
}

}  // namespace

void solve_linear_system() {
  LinearSystem& s = linear_system;
  const int n = s.NEQ > kMaxEquations ? kMaxEquations : s.NEQ;
  if (n < 1) return;

  for (int row = 1; row <= n; ++row) keep_row_in_range(row, n);
  for (int i = 1; i <= n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      const double h = s.A[i][i];
      const double g = s.A[j][i];
      s.B[j] = h * s.B[j] - g * s.B[i];
      for (int k = 1; k <= n; ++k) s.A[j][k] = h * s.A[j][k] - g * s.A[i][k];
      keep_row_in_range(j, n);
    }
  }

  s.SOL[n] = s.B[n] / s.A[n][n];
  for (int r = n - 1; r >= 1; --r) {
    double sum = 0;
    for (int k = r + 1; k <= n; ++k) sum += s.A[r][k] * s.SOL[k];
    s.SOL[r] = (s.B[r] - sum) / s.A[r][r];
  }
}

}  // namespace numerics
