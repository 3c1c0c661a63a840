#include "optimise/gauss_newton_step.h"

#include "optics/ray_trace.h"
#include "optimise/design_variables.h"
#include "optimise/step_acceleration.h"
#include "optimise/step_common.h"
#include "platform/job_interruption.h"

namespace optimise {

using optics::model;

namespace {

// Traces the start ray with the model array as it now stands.
void trace_current(StepTarget target) {
  // Vertex positions follow from the spacings, so a changed D needs new ones before the trace.
  // Curvatures do not enter them.
  if (target == StepTarget::Spacings) optics::compute_vertex_positions();
  optics::trace_ray();
}

void gauss_newton_step(StepTarget target, const double* WORK) {
  if (uses_plain_path()) {
    plain_gauss_newton_step(target, WORK);
  } else {
    accelerated_gauss_newton_step(target, WORK);
  }
}

}  // namespace

void plain_gauss_newton_step(StepTarget target, const double* WORK) {
  const int nvar = step_variable_count();
  const int nray = step_ray_count();
  const int n = model.NUMB < 1 ? -1 : model.NUMB - 1;  // the surface where rays meet their targets
  double* M = step_target_array(target);
  optics::RayRecord& ray = model.ray;

  clear_step(nvar);
  double S = 0;
  double JX[numerics::kSystemCapacity];
  double JY[numerics::kSystemCapacity];
  double JU[numerics::kSystemCapacity];
  double JV[numerics::kSystemCapacity];

  // A step on the largest sheets takes a second or more: a stop is looked
  // for before each ray, and a stopped step ends at once (its job's report
  // is dropped).
  bool stopped = false;
  for (int w = 0; w < model.NWAVE && !stopped; ++w) {
    optics::load_wavelength(w);
    const double g = model.WGT[w];
    if (n < 0) continue;  // no image surface: no ray is used
    for (int r = 0; r < nray && !stopped; ++r) {
      stopped = platform::job_stop_requested();
      if (stopped || is_skipped_ray(r)) continue;
      ray.X[0] = model.X0[r];
      ray.Y[0] = model.Y0[r];
      ray.U[0] = model.U0[r];
      ray.V[0] = model.V0[r];

      resolve_variables(M, WORK);
      trace_current(target);
      const Residuals residuals = residuals_at(ray, n, r);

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
      accumulate_ray(g, residuals, JX, JY, JU, JV, nvar, S);
    }
  }
  finish_step(S);
}

void gauss_newton_curvature_step(const double* WORK) { gauss_newton_step(StepTarget::Curvatures, WORK); }

void gauss_newton_spacing_step(const double* WORK) { gauss_newton_step(StepTarget::Spacings, WORK); }

void gauss_newton_curvature_merit(const double* WORK) {
  // This setting is tested before uses_plain_path, so when it is on the accelerated step runs
  // whatever the path choice would be.
  if (step_acceleration.skip_unused_derivatives) {
    accelerated_gauss_newton_step(StepTarget::Curvatures, WORK, false);
  } else {
    gauss_newton_step(StepTarget::Curvatures, WORK);
  }
}

}  // namespace optimise
