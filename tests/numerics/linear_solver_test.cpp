// The shared solver: fraction-free elimination without pivoting, back
// substitution, and the exact power-of-two rescaling of rows that keeps large
// systems inside the exponent range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "numerics/linear_solver.h"

namespace {

using numerics::linear_system;
using numerics::LinearSystem;

using Matrix = std::vector<std::vector<double>>;

const double kNan = std::numeric_limits<double>::quiet_NaN();

void load(LinearSystem& s, const Matrix& a, const std::vector<double>& b) {
  s = LinearSystem{};
  s.NEQ = static_cast<int>(b.size());
  for (std::size_t j = 0; j < b.size(); ++j) {
    s.B[j + 1] = b[j];
    for (std::size_t k = 0; k < b.size(); ++k) s.A[j + 1][k + 1] = a[j][k];
  }
}

// The elimination with no rescaling at all, written out as the method reads:
// each lower row becomes pivot * row - factor * pivot row, then back
// substitution.
void plain_solve(LinearSystem& s) {
  const int n = s.NEQ;
  for (int i = 1; i <= n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      const double h = s.A[i][i];
      const double g = s.A[j][i];
      s.B[j] = h * s.B[j] - g * s.B[i];
      for (int k = 1; k <= n; ++k) s.A[j][k] = h * s.A[j][k] - g * s.A[i][k];
    }
  }
  s.SOL[n] = s.B[n] / s.A[n][n];
  for (int r = n - 1; r >= 1; --r) {
    double sum = 0;
    for (int k = r + 1; k <= n; ++k) sum += s.A[r][k] * s.SOL[k];
    s.SOL[r] = (s.B[r] - sum) / s.A[r][r];
  }
}

std::vector<double> solve(const Matrix& a, const std::vector<double>& b) {
  load(linear_system, a, b);
  numerics::solve_linear_system();
  return std::vector<double>(linear_system.SOL + 1, linear_system.SOL + 1 + b.size());
}

std::vector<double> plain(const Matrix& a, const std::vector<double>& b) {
  auto s = std::make_unique<LinearSystem>();
  load(*s, a, b);
  plain_solve(*s);
  return std::vector<double>(s->SOL + 1, s->SOL + 1 + b.size());
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct SolverCase {
  const char* name;
  Matrix a;
  std::vector<double> b;
  std::vector<double> expected;  // NaN: must be not-a-number
};

TEST(LinearSolver, SmallSystemsAndTheirFailures) {
  const SolverCase cases[] = {
      {"2x2", {{2, 1}, {1, 3}}, {3, 5}, {0.8, 1.4}},
      {"zero leading pivot: no row exchange", {{0, 1}, {1, 0}}, {1, 2}, {kNan, 1}},
      {"one equation", {{4}}, {2}, {0.5}},
      {"all zero 3x3", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {0, 0, 0}, {kNan, kNan, kNan}},
      {"3x3", {{4, -2, 1}, {-2, 4, -2}, {1, -2, 4}}, {3, 0, 9}, {1, 2, 3}},
      {"upper triangular", {{2, 1, 1}, {0, 4, 2}, {0, 0, 8}}, {6, 10, 8}, {1.5, 2, 1}},
  };
  for (const SolverCase& c : cases) {
    const std::vector<double> sol = solve(c.a, c.b);
    for (std::size_t k = 0; k < sol.size(); ++k) {
      if (std::isnan(c.expected[k])) {
        EXPECT_TRUE(std::isnan(sol[k])) << c.name << " SOL[" << k + 1 << "] = " << sol[k];
      } else {
        EXPECT_EQ(sol[k], c.expected[k]) << c.name << " SOL[" << k + 1 << "]";
      }
    }
  }
}

TEST(LinearSolver, EliminationStateOfTheTwoByTwo) {
  load(linear_system, {{2, 1}, {1, 3}}, {3, 5});
  numerics::solve_linear_system();
  EXPECT_EQ(linear_system.B[2], 7.0);  // 2*5 - 1*3
  EXPECT_EQ(linear_system.A[2][1], 0.0);
  EXPECT_EQ(linear_system.A[2][2], 5.0);  // 2*3 - 1*1
  EXPECT_EQ(linear_system.A[1][1], 2.0);  // row 1 and B[1] unchanged
  EXPECT_EQ(linear_system.A[1][2], 1.0);
  EXPECT_EQ(linear_system.B[1], 3.0);
  EXPECT_EQ(linear_system.SOL[1], 0.8);
  EXPECT_EQ(linear_system.SOL[2], 1.4);
}

// A zero pivot further down is not avoided either: a regular system still
// gets non-finite entries above it.
TEST(LinearSolver, ZeroPivotAfterEliminationIsNotAvoided) {
  const std::vector<double> sol = solve({{1, 1, 0}, {1, 1, 1}, {0, 1, 1}}, {2, 3, 2});
  EXPECT_FALSE(std::isfinite(sol[0]));
  EXPECT_FALSE(std::isfinite(sol[1]));
}

TEST(LinearSolver, NoEquationsChangeNothing) {
  load(linear_system, {{2, 1}, {1, 3}}, {3, 5});
  linear_system.NEQ = 0;
  linear_system.SOL[1] = 9.0;
  linear_system.SOL[2] = 9.0;
  numerics::solve_linear_system();
  EXPECT_EQ(linear_system.SOL[1], 9.0);
  EXPECT_EQ(linear_system.SOL[2], 9.0);
  EXPECT_EQ(linear_system.A[2][2], 3.0);
  EXPECT_EQ(linear_system.B[2], 5.0);
}

// A deterministic well-conditioned system: a strong diagonal, small integer
// entries elsewhere, and an integer solution, so that B is exact.
struct Known {
  Matrix a;
  std::vector<double> b;
  std::vector<double> x;
};

Known well_conditioned(int n, double diagonal, double scale) {
  Known k;
  k.a.assign(n, std::vector<double>(n, 0));
  k.b.assign(n, 0);
  for (int i = 0; i < n; ++i) k.x.push_back(static_cast<double>((i * 5 + 3) % 7 - 3));
  for (int j = 0; j < n; ++j) {
    for (int c = 0; c < n; ++c) k.a[j][c] = j == c ? diagonal : static_cast<double>((j * 7 + c * 3) % 5 - 2);
    for (int c = 0; c < n; ++c) k.b[j] += k.a[j][c] * k.x[c];
  }
  for (auto& row : k.a) {
    for (double& v : row) v *= scale;
  }
  for (double& v : k.b) v *= scale;
  return k;
}

// The largest error relative to the largest solution entry; infinite when
// any entry is not finite.
double relative_error(const std::vector<double>& sol, const std::vector<double>& x) {
  double error = 0;
  double size = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (!std::isfinite(sol[i])) return std::numeric_limits<double>::infinity();
    error = std::fmax(error, std::fabs(sol[i] - x[i]));
    size = std::fmax(size, std::fabs(x[i]));
  }
  return error / size;
}

bool any_not_finite(const std::vector<double>& v) {
  for (double x : v) {
    if (!std::isfinite(x)) return true;
  }
  return false;
}

// Row magnitudes grow as products of the pivots: twenty unknowns with a
// diagonal of 50 overflow the plain elimination, and with every entry scaled
// by 2^-60 they underflow it. The rescaled elimination solves both, and since
// the scale is a power of two, to the same bits.
TEST(LinearSolver, RescalingSolvesSystemsThatLeaveTheExponentRange) {
  const Known unit = well_conditioned(20, 50, 1.0);
  const Known tiny = well_conditioned(20, 50, std::ldexp(1.0, -60));
  const Known huge = well_conditioned(20, 50, std::ldexp(1.0, 400));

  EXPECT_TRUE(any_not_finite(plain(unit.a, unit.b)));
  EXPECT_TRUE(any_not_finite(plain(tiny.a, tiny.b)));

  const std::vector<double> sol = solve(unit.a, unit.b);
  EXPECT_LT(relative_error(sol, unit.x), 1e-10);
  for (const Known* scaled : {&tiny, &huge}) {
    const std::vector<double> other = solve(scaled->a, scaled->b);
    for (std::size_t i = 0; i < sol.size(); ++i) EXPECT_TRUE(same_bits(other[i], sol[i])) << i << ": " << other[i];
  }
}

TEST(LinearSolver, LargerSystemsUpToTheCapacity) {
  for (int n : {8, 12, 50, 100}) {
    const Known k = well_conditioned(n, 4.0 * n, 1.0);
    const std::vector<double> sol = solve(k.a, k.b);
    EXPECT_LT(relative_error(sol, k.x), 1e-10) << n;
  }
}

// Deterministic pseudo-random entries in [-1, 1).
struct Lcg {
  std::uint64_t state;
  double next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) * 0x1.0p-53 * 2 - 1;
  }
};

// The 7 x 7 normal equations of the degree-6 fan fit for a half-count.
Known fan_fit_system(int nscan) {
  Known k;
  double S[13] = {};
  double T[7] = {};
  for (int i = -nscan; i <= nscan; ++i) {
    const double t = static_cast<double>(i) / nscan;
    const double a = 0.3 - t + 2 * t * t * t;
    S[0] += 1;
    S[1] += t;
    for (int p = 2; p <= 12; ++p) S[p] += std::pow(t, p);
    T[0] += a;
    T[1] += a * t;
    for (int p = 2; p <= 6; ++p) T[p] += std::pow(t, p) * a;
  }
  k.a.assign(7, std::vector<double>(7, 0));
  for (int j = 0; j < 7; ++j) {
    k.b.push_back(T[j]);
    for (int c = 0; c < 7; ++c) k.a[j][c] = S[j + c];
  }
  return k;
}

// Whenever the plain elimination stays in range, the rescaled one gives the
// same bits.
TEST(LinearSolver, SystemsInRangeGiveTheBitsOfThePlainElimination) {
  std::vector<Known> systems;
  Lcg random{12345};
  for (int n = 1; n <= 7; ++n) {
    for (int repeat = 0; repeat < 20; ++repeat) {
      Known k;
      k.a.assign(n, std::vector<double>(n, 0));
      for (int j = 0; j < n; ++j) {
        for (int c = 0; c < n; ++c) k.a[j][c] = random.next() * (repeat % 3 == 0 ? 1e3 : 1.0) + (j == c ? 2.0 : 0.0);
        k.b.push_back(random.next() * 100);
      }
      systems.push_back(k);
    }
  }
  for (int nscan : {3, 4, 10, 25, 50}) systems.push_back(fan_fit_system(nscan));
  for (std::size_t s = 0; s < systems.size(); ++s) {
    const std::vector<double> expected = plain(systems[s].a, systems[s].b);
    ASSERT_FALSE(any_not_finite(expected)) << "system " << s;
    const std::vector<double> sol = solve(systems[s].a, systems[s].b);
    for (std::size_t i = 0; i < sol.size(); ++i) {
      EXPECT_TRUE(same_bits(sol[i], expected[i]))
          << "system " << s << " SOL[" << i + 1 << "] " << sol[i] << " vs " << expected[i];
    }
  }
}

}  // namespace
