// The shared direct solver: fraction-free elimination without pivoting, then
// back substitution, in place on the one process-wide linear system.
//
// The system is indexed from 1: the caller sets NEQ, A[1..NEQ][1..NEQ] and
// B[1..NEQ], calls solve_linear_system() and reads SOL[1..NEQ]. The solver
// overwrites the lower rows of A and B. A zero pivot is not tested for: it
// gives non-finite solution entries, as the reports expect.
#pragma once

namespace numerics {

constexpr int kMaxEquations = 100;
constexpr int kSystemCapacity = 101;

struct LinearSystem {
  int NEQ;
  double A[kSystemCapacity][kSystemCapacity];
  double B[kSystemCapacity];
  double SOL[kSystemCapacity];
};

extern LinearSystem linear_system;

void solve_linear_system();

}  // namespace numerics
