// The Gauss-Newton step with prefix reuse, lanes and parallel rays.
//
// Every used ray goes through the same sequence of model states: the
// variables resolved from WORK, then for each variable t its -DELTA and
// +DELTA displacements and its restore. Those states depend only on WORK
// and the model array at entry, so they are computed once per step, on
// private copies, by the same operations the plain step applies to the
// model. Each ray is then traced against them on any worker, the -DELTA and
// +DELTA traces of a variable side by side in two lanes (of as many
// variables together as the lanes hold), a derivative trace
// starting just before the first surface whose parameters differ from the
// base state. The sums are formed afterwards in the plain step's order,
// and the model is left exactly as the plain step leaves it.
#include <algorithm>
#include <cstring>

#include "platform/job_interruption.h"
#include "optics/lane_trace.h"
#include "optics/ray_trace.h"
#include "optimise/design_variables.h"
#include "optimise/step_acceleration.h"
#include "optimise/step_common.h"
#include "platform/worker_pool.h"

namespace optimise {

using optics::kSurfaceCapacity;
using optics::model;

namespace {

constexpr int kMaxStates = 1 + 2 * numerics::kMaxEquations;
constexpr int kMaxItems = optics::kMaxWavelengths * optics::kMaxRays;

// The model array (and for spacings the vertex positions) of every trace of
// a ray: state 0 the base, 1 + 2t variable t at -DELTA, 2 + 2t at +DELTA.
struct StepStates {
  int count;
  double array[kMaxStates][kSurfaceCapacity];
  double vertices[kMaxStates][kSurfaceCapacity];
  int first_segment[kMaxStates];
  double after_last_restore[kSurfaceCapacity];
};

struct RayItem {
  int wavelength;
  int ray;
};

struct ItemResult {
  Residuals residuals;
  double JX[numerics::kSystemCapacity];
  double JY[numerics::kSystemCapacity];
  double JU[numerics::kSystemCapacity];
  double JV[numerics::kSystemCapacity];
};

// The variables whose -DELTA and +DELTA rays are traced together, two lanes
// each.
constexpr int kVariablesPerGroup = optics::kLanesPerGroup >= 2 ? optics::kLanesPerGroup / 2 : 1;

struct WorkerScratch {
  optics::RayRecord base;
  optics::RayRecord minus[kVariablesPerGroup];
  optics::RayRecord plus[kVariablesPerGroup];
};

StepStates states;
RayItem items[kMaxItems];
ItemResult results[kMaxItems];
WorkerScratch scratch[platform::kMaxWorkers];

struct StepContext {
  StepTarget target;
  int nvar;
  int n;
  double delta;
  bool derivatives;  // false: the base traces only, for E and the statistics
};

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

int first_difference(const double* a, const double* b, int count) {
  for (int k = 0; k < count; ++k) {
    if (!same_bits(a[k], b[k])) return k;
  }
  return count;
}

// Segment i reads D[i], ZV[i] and CURV[i+1]: the first segment that a state
// changes is the earliest of those that differ from the base state.
int first_changed_segment(StepTarget target, int s, int numb) {
  if (target == StepTarget::Curvatures) {
    const int surface = first_difference(states.array[s], states.array[0], numb);
    return surface > 0 ? surface - 1 : 0;
  }
  const int spacing = first_difference(states.array[s], states.array[0], numb);
  const int vertex = first_difference(states.vertices[s], states.vertices[0], numb);
  return spacing < vertex ? spacing : vertex;
}

void prepare_states(StepTarget target, const double* WORK, int nvar, double delta) {
  const int numb = model.NUMB;
  double M[kSurfaceCapacity];
  std::memcpy(M, step_target_array(target), sizeof M);
  auto keep = [&](int s) {
    std::memcpy(states.array[s], M, sizeof M);
    if (target == StepTarget::Spacings) {
      std::memcpy(states.vertices[s], model.ZV, sizeof M);
      optics::accumulate_vertex_positions(M, states.vertices[s], numb);
    }
  };
  resolve_variables(M, WORK);
  keep(0);
  for (int t = 0; t < nvar; ++t) {
    perturb_variable(M, WORK, t, -delta);
    keep(1 + 2 * t);
    perturb_variable(M, WORK, t, +delta);
    keep(2 + 2 * t);
    perturb_variable(M, WORK, t, 0);
  }
  std::memcpy(states.after_last_restore, M, sizeof M);
  states.count = 1 + 2 * nvar;
  const int last_segment = numb - 2 < 0 ? 0 : numb - 2;
  states.first_segment[0] = 0;
  for (int s = 1; s < states.count; ++s) {
    const int first = step_acceleration.prefix_reuse ? first_changed_segment(target, s, numb) : 0;
    states.first_segment[s] = first < last_segment + 1 ? first : last_segment + 1;
  }
}

optics::SurfaceView state_view(StepTarget target, int s, int wavelength) {
  optics::SurfaceView view = optics::model_surfaces();
  view.NCUR = model.NTAB[wavelength];  // the row that load_wavelength copies
  if (target == StepTarget::Curvatures) {
    view.CURV = states.array[s];
  } else {
    view.D = states.array[s];
    view.ZV = states.vertices[s];
  }
  return view;
}

void start_ray(optics::RayRecord& ray, int r) {
  ray.X[0] = model.X0[r];
  ray.Y[0] = model.Y0[r];
  ray.U[0] = model.U0[r];
  ray.V[0] = model.V0[r];
  // The plain step traces from the model's own record: its Z[0] (0 at every
  // trace) is copied, not assumed, so both paths start from the same bits.
  ray.Z[0] = model.ray.Z[0];
}

// Makes `ray` hold the base trace up to surface `first` before tracing on.
void copy_prefix(const optics::RayRecord& from, optics::RayRecord& to, int first) {
  const std::size_t surfaces = static_cast<std::size_t>(first + 1) * sizeof(double);
  std::memcpy(to.X, from.X, surfaces);
  std::memcpy(to.Y, from.Y, surfaces);
  std::memcpy(to.Z, from.Z, surfaces);
  std::memcpy(to.U, from.U, surfaces);
  std::memcpy(to.V, from.V, surfaces);
  std::memcpy(to.LFLAG, from.LFLAG, static_cast<std::size_t>(first) * sizeof(int));
}

// The -DELTA and +DELTA rays of variables t..t+count-1, two lanes each, from
// the earliest of their first changed segments (before it every one equals
// the base trace, and tracing such a segment again gives the base's bits).
void trace_derivatives(const StepContext& context, int wavelength, int t, int count, WorkerScratch& rays,
                       ItemResult& result) {
  int first = states.first_segment[1 + 2 * t];
  for (int k = 0; k < count; ++k) {
    first = std::min(first, std::min(states.first_segment[1 + 2 * (t + k)], states.first_segment[2 + 2 * (t + k)]));
  }
  optics::SurfaceView minus_views[kVariablesPerGroup];
  optics::SurfaceView plus_views[kVariablesPerGroup];
  optics::LaneSet lanes;
  for (int k = 0; k < count; ++k) {
    copy_prefix(rays.base, rays.minus[k], first);
    copy_prefix(rays.base, rays.plus[k], first);
    minus_views[k] = state_view(context.target, 1 + 2 * (t + k), wavelength);
    plus_views[k] = state_view(context.target, 2 + 2 * (t + k), wavelength);
    lanes.add(minus_views[k], rays.minus[k]);
    lanes.add(plus_views[k], rays.plus[k]);
  }
  optics::trace_lanes(lanes, first);
  const int n = context.n;
  for (int k = 0; k < count; ++k) {
    const optics::RayRecord& minus = rays.minus[k];
    const optics::RayRecord& plus = rays.plus[k];
    result.JX[t + k] = (plus.X[n] - minus.X[n]) / (2 * context.delta);
    result.JY[t + k] = (plus.Y[n] - minus.Y[n]) / (2 * context.delta);
    result.JU[t + k] = (plus.U[n] - minus.U[n]) / (2 * context.delta);
    result.JV[t + k] = (plus.V[n] - minus.V[n]) / (2 * context.delta);
  }
}

void trace_item(int index, int worker, void* raw_context) {
  const StepContext& context = *static_cast<const StepContext*>(raw_context);
  const RayItem item = items[index];
  ItemResult& result = results[index];
  WorkerScratch& rays = scratch[worker];

  // Looked for by whichever worker takes the item, so that a stop is seen
  // within one ray's traces however long the step; the step's sums are then
  // never read (the job's report is dropped).
  if (platform::job_stop_requested()) return;
  start_ray(rays.base, item.ray);
  optics::trace_segments(state_view(context.target, 0, item.wavelength), rays.base, 0);
  result.residuals = residuals_at(rays.base, context.n, item.ray);
  if (!context.derivatives) return;
  for (int t = 0; t < context.nvar; t += kVariablesPerGroup) {
    const int count = std::min(kVariablesPerGroup, context.nvar - t);
    trace_derivatives(context, item.wavelength, t, count, rays, result);
  }
}

// The ray-surfaces one item traces, for the choice of workers.
long long surfaces_per_item(int nvar, bool derivatives) {
  const long long traces = derivatives ? 1 + 2 * static_cast<long long>(nvar) : 1;
  return traces * (model.NUMB > 1 ? model.NUMB - 1 : 1);
}

// The model as the plain step leaves it after its last trace.
void leave_model_as_plain_step(StepTarget target, int item_count, int nvar) {
  if (model.NWAVE >= 1) optics::load_wavelength(model.NWAVE - 1);
  if (item_count == 0) return;
  const RayItem last = items[item_count - 1];
  const int last_state = nvar > 0 ? 2 * nvar : 0;
  std::memcpy(step_target_array(target), states.after_last_restore, sizeof states.after_last_restore);
  if (target == StepTarget::Spacings) std::memcpy(model.ZV, states.vertices[last_state], sizeof model.ZV);
  start_ray(model.ray, last.ray);
  optics::trace_segments(state_view(target, last_state, last.wavelength), model.ray, 0);
}

}  // namespace

void accelerated_gauss_newton_step(StepTarget target, const double* WORK, bool derivatives) {
  const int nvar = step_variable_count();
  const int nray = step_ray_count();
  const StepContext context{target, nvar, model.NUMB < 1 ? -1 : model.NUMB - 1, model.DELTA, derivatives};

  clear_step(nvar);
  int item_count = 0;
  if (context.n >= 0) {
    for (int w = 0; w < model.NWAVE; ++w) {
      for (int r = 0; r < nray; ++r) {
        if (!is_skipped_ray(r)) items[item_count++] = RayItem{w, r};
      }
    }
  }

  if (item_count > 0) {
    prepare_states(target, WORK, nvar, context.delta);
    const int workers = platform::workers_worth_waking(item_count, surfaces_per_item(nvar, derivatives));
    platform::run_items_in_parallel(item_count, workers, trace_item, const_cast<StepContext*>(&context));
  }
  // The sums of a large step take milliseconds of their own; a stopped
  // step's are never read.
  if (platform::job_was_stopped()) return;

  double S = 0;
  for (int i = 0; i < item_count; ++i) {
    const ItemResult& result = results[i];
    if (derivatives) {
      accumulate_ray(model.WGT[items[i].wavelength], result.residuals, result.JX, result.JY, result.JU, result.JV, nvar,
                     S);
    } else {
      accumulate_statistics(model.WGT[items[i].wavelength], result.residuals, S);
    }
  }
  if (!derivatives) {
    // The model array as the full step leaves it. The ray record, NCUR and
    // the linear system differ, but the next step rewrites every entry of
    // them that anything reads before anything reads it.
    if (item_count > 0) {
      std::memcpy(step_target_array(target), states.after_last_restore, sizeof states.after_last_restore);
    }
    finish_statistics(S);
    return;
  }
  leave_model_as_plain_step(target, item_count, nvar);
  finish_step(S);
}

}  // namespace optimise
