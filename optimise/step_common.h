// Pieces that the plain and the accelerated Gauss-Newton steps share, so that
// both form their sums and statistics with the very same expressions.
#pragma once

#include <cmath>

#include "optics/optical_model.h"
#include "numerics/linear_solver.h"

namespace optimise {

enum class StepTarget { Curvatures, Spacings };

inline double* step_target_array(StepTarget target) {
  return target == StepTarget::Curvatures ? optics::model.CURV : optics::model.D;
}

// A ray whose four start values are all exactly 0 takes no part.
inline bool is_skipped_ray(int r) {
  const optics::OpticalModel& m = optics::model;
  return m.X0[r] == 0 && m.Y0[r] == 0 && m.U0[r] == 0 && m.V0[r] == 0;
}

inline int step_variable_count() {
  return optics::model.NVAR < numerics::kMaxEquations ? optics::model.NVAR : numerics::kMaxEquations;
}

inline int step_ray_count() { return optics::model.NRAY < optics::kMaxRays ? optics::model.NRAY : optics::kMaxRays; }

// NEQ, A, B, WSUM and the running sums cleared for a step with nvar unknowns.
inline void clear_step(int nvar) {
  numerics::LinearSystem& s = numerics::linear_system;
  s.NEQ = nvar;
  for (int j = 0; j <= nvar; ++j) {
    s.B[j] = 0;
    for (int k = 1; k <= nvar; ++k) s.A[j][k] = 0;
  }
  optics::OpticalModel& m = optics::model;
  m.WSUM = 0;
  m.SUMX = 0;
  m.SUMX2 = 0;
  m.SUMY = 0;
  m.SUMY2 = 0;
}

// The weighted residuals of one ray on the image surface.
struct Residuals {
  double x;
  double y;
  double u;
  double v;
};

inline Residuals residuals_at(const optics::RayRecord& ray, int n, int r) {
  const optics::OpticalModel& m = optics::model;
  return Residuals{(ray.X[n] - m.XT[r]) * m.WPOS, (ray.Y[n] - m.YT[r]) * m.WPOS, (ray.U[n] - m.UT[r]) * m.WANG,
                   (ray.V[n] - m.VT[r]) * m.WANG};
}

// Adds one ray's statistics; S is the weighted sum of squares.
inline void accumulate_statistics(double g, const Residuals& p, double& S) {
  optics::OpticalModel& m = optics::model;
  m.WSUM += g;
  m.SUMX += p.x;
  m.SUMX2 += p.x * p.x;
  m.SUMY += p.y;
  m.SUMY2 += p.y * p.y;
  S += g * (((p.x * p.x + p.y * p.y) + p.u * p.u) + p.v * p.v);
}

// Adds one ray's normal equations and statistics.
inline void accumulate_ray(double g, const Residuals& p, const double* JX, const double* JY, const double* JU,
                           const double* JV, int nvar, double& S) {
  numerics::LinearSystem& s = numerics::linear_system;
  for (int t = 0; t < nvar; ++t) {
    for (int c = 0; c < nvar; ++c) {
      s.A[t + 1][c + 1] += g * (((JX[t] * JX[c] + JY[t] * JY[c]) + JU[t] * JU[c]) + JV[t] * JV[c]);
    }
    s.B[t + 1] -= g * (((JX[t] * p.x + JY[t] * p.y) + JU[t] * p.u) + JV[t] * p.v);
  }
  accumulate_statistics(g, p, S);
}

// The statistics of the point of the step.
inline void finish_statistics(double S) {
  optics::OpticalModel& m = optics::model;
  m.E = std::sqrt(S / m.WSUM);
  m.Xa = m.SUMX / m.WSUM;
  m.Xs = std::sqrt((m.SUMX2 - m.SUMX * m.SUMX / m.WSUM) / (m.WSUM - 1));
  m.Ya = m.SUMY / m.WSUM;
  m.Ys = std::sqrt((m.SUMY2 - m.SUMY * m.SUMY / m.WSUM) / (m.WSUM - 1));
}

// Solves the normal equations, then the statistics of the point of the step.
inline void finish_step(double S) {
  numerics::solve_linear_system();
  finish_statistics(S);
}

// The step that traces every ray in turn through the model itself.
void plain_gauss_newton_step(StepTarget target, const double* WORK);

// The same step with prefix reuse, lanes and parallel rays; identical
// results. Without derivatives it traces the base rays only and leaves E,
// the statistics and the model array as the full step does, the linear
// system cleared and unsolved.
void accelerated_gauss_newton_step(StepTarget target, const double* WORK, bool derivatives = true);

}  // namespace optimise
