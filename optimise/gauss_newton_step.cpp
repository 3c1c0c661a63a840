#include "optimise/gauss_newton_step.h"

#include <cmath>

#include "optics/optical_model.h"
#include "optics/ray_trace.h"
#include "optimise/design_variables.h"
#include "optimise/linear_solver.h"

namespace optimise {

using optics::model;

namespace {

enum class Target { Curvatures, Spacings };

double* target_array(Target target) { return target == Target::Curvatures ? model.CURV : model.D; }

// Traces the start ray with the model array as it now stands.
void trace_current(Target target) {
  if (target == Target::Spacings) optics::compute_vertex_positions();
  optics::trace_ray();
}

bool is_skipped(int r) { return model.X0[r] == 0 && model.Y0[r] == 0 && model.U0[r] == 0 && model.V0[r] == 0; }

void clear_step(int nvar) {
  LinearSystem& s = linear_system;
  s.NEQ = nvar;
  for (int j = 0; j <= nvar; ++j) {
    s.B[j] = 0;
    for (int k = 1; k <= nvar; ++k) s.A[j][k] = 0;
  }
  model.WSUM = 0;
  model.SUMX = 0;
  model.SUMX2 = 0;
  model.SUMY = 0;
  model.SUMY2 = 0;
}

void gauss_newton_step(Target target, const double* WORK) {
  const int nvar = model.NVAR < kMaxEquations ? model.NVAR : kMaxEquations;
  const int nray = model.NRAY < optics::kMaxRays ? model.NRAY : optics::kMaxRays;
  const int n = model.NUMB - 1;  // the surface where rays meet their targets
  double* M = target_array(target);
  optics::RayRecord& ray = model.ray;
  LinearSystem& s = linear_system;

  clear_step(nvar);
  double S = 0;
  double JX[kSystemCapacity];
  double JY[kSystemCapacity];
  double JU[kSystemCapacity];
  double JV[kSystemCapacity];

  for (int w = 0; w < model.NWAVE; ++w) {
    optics::load_wavelength(w);
    const double g = model.WGT[w];
    if (n < 0) continue;  // no image surface: no ray is used
    for (int r = 0; r < nray; ++r) {
      if (is_skipped(r)) continue;
      ray.X[0] = model.X0[r];
      ray.Y[0] = model.Y0[r];
      ray.U[0] = model.U0[r];
      ray.V[0] = model.V0[r];

      resolve_variables(M, WORK);
      trace_current(target);
      const double x = (ray.X[n] - model.XT[r]) * model.WPOS;
      const double y = (ray.Y[n] - model.YT[r]) * model.WPOS;
      const double u = (ray.U[n] - model.UT[r]) * model.WANG;
      const double v = (ray.V[n] - model.VT[r]) * model.WANG;

      for (int t = 0; t < nvar; ++t) {
        perturb_variable(M, WORK, t, -model.DELTA);
        trace_current(target);
        const double Xm = ray.X[n];
        const double Ym = ray.Y[n];
        const double Um = ray.U[n];
        const double Vm = ray.V[n];
        perturb_variable(M, WORK, t, +model.DELTA);
        trace_current(target);
        JX[t] = (ray.X[n] - Xm) / (2 * model.DELTA);
        JY[t] = (ray.Y[n] - Ym) / (2 * model.DELTA);
        JU[t] = (ray.U[n] - Um) / (2 * model.DELTA);
        JV[t] = (ray.V[n] - Vm) / (2 * model.DELTA);
        perturb_variable(M, WORK, t, 0);
      }

      for (int t = 0; t < nvar; ++t) {
        for (int c = 0; c < nvar; ++c) {
          s.A[t + 1][c + 1] += g * (((JX[t] * JX[c] + JY[t] * JY[c]) + JU[t] * JU[c]) + JV[t] * JV[c]);
        }
        s.B[t + 1] -= g * (((JX[t] * x + JY[t] * y) + JU[t] * u) + JV[t] * v);
      }

      model.WSUM += g;
      model.SUMX += x;
      model.SUMX2 += x * x;
      model.SUMY += y;
      model.SUMY2 += y * y;
      S += g * (((x * x + y * y) + u * u) + v * v);
    }
  }

  solve_linear_system();

  model.E = std::sqrt(S / model.WSUM);
  model.Xa = model.SUMX / model.WSUM;
  model.Xs = std::sqrt((model.SUMX2 - model.SUMX * model.SUMX / model.WSUM) / (model.WSUM - 1));
  model.Ya = model.SUMY / model.WSUM;
  model.Ys = std::sqrt((model.SUMY2 - model.SUMY * model.SUMY / model.WSUM) / (model.WSUM - 1));
}

}  // namespace

void gauss_newton_curvature_step(const double* WORK) { gauss_newton_step(Target::Curvatures, WORK); }

void gauss_newton_spacing_step(const double* WORK) { gauss_newton_step(Target::Spacings, WORK); }

}  // namespace optimise
