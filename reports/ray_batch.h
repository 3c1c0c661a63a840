// The tracing service of the analyses: start a ray, trace runs of
// independent rays in lanes, and spread blocks of them over every worker.
//
// The analyses (the spot rows, the fans, the image-quality tool) each say
// how their ray `index` starts and what they read from its traced record;
// this module owns the lane records and the loop that groups the rays into
// lanes of optics::kLanesPerGroup. Every ray is traced with exactly the
// operations of optics::trace_segments, so the records are the plain
// trace's bits on any worker and in any lane.
#pragma once

#include "optics/optical_model.h"
#include "optics/ray_trace.h"
#include "platform/worker_pool.h"

namespace reports {

// The start values of a ray on surface 0.
struct RayStart {
  double X;
  double Y;
  double U;
  double V;
};

// Sets X[0], Y[0], U[0], V[0] of `ray`; Z[0] and every other entry stay.
inline void start_ray(optics::RayRecord& ray, const RayStart& start) {
  ray.X[0] = start.X;
  ray.Y[0] = start.Y;
  ray.U[0] = start.U;
  ray.V[0] = start.V;
}

// The central ray of a model's prescription: entry 0 of the ray set.
inline RayStart central_ray_of(const optics::OpticalModel& m) { return RayStart{m.X0[0], m.Y0[0], m.U0[0], m.V0[0]}; }

// A run of consecutive rays first..first+count-1 through `surfaces`.
// `start` fills the start of ray `index` into a lane record (called in
// index order; the record keeps whatever the previous ray of that lane left,
// so set every start value the trace reads, Z[0] included); `finish` reads
// ray `index` once traced (also in index order). `context` is theirs.
struct RayRun {
  const optics::SurfaceView* surfaces;
  long long first;
  long long count;
  void (*start)(long long index, optics::RayRecord& ray, void* context);
  void (*finish)(long long index, const optics::RayRecord& ray, void* context);
  void* context;
};

// Traces a run on worker `worker` (below platform::kMaxWorkers), in lanes
// when optics::lane_tracing is set, one ray at a time otherwise.
void trace_run(const RayRun& run, int worker);

// Whether the analyses run on the reference path: one thread, no lanes.
bool tracing_in_order();

// Runs task(block, worker, context) for blocks 0..count-1 on the workers
// that blocks of `surfaces_per_block` ray-surfaces keep busy
// (platform::workers_worth_waking), returning when all are done.
void run_blocks(long long count, long long surfaces_per_block, platform::WorkerTask task, void* context);

}  // namespace reports
