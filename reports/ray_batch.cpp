/*
 * Traces a run of rays group by group in one worker's own lane records, and spreads blocks of work
 * over the pool. Two runs going on at once must therefore have different worker numbers.
 */
#include "reports/ray_batch.h"

#include "optics/lane_trace.h"

namespace reports {

namespace {

// One set of lane records per worker, so that no trace allocates.
optics::RayRecord lane_rays[platform::kMaxWorkers][optics::kMaxLanes];

}  // namespace

void trace_run(const RayRun& run, int worker) {
  optics::RayRecord* rays = lane_rays[worker];
  const int group = optics::lane_tracing ? optics::kLanesPerGroup : 1;
  for (long long done = 0; done < run.count;) {
    const long long left = run.count - done;
    // The last group may be short: with groups of 4, a run of 10 goes as 4, 4 and 2.
    const int count = left < group ? static_cast<int>(left) : group;
    optics::LaneSet lanes;
    for (int l = 0; l < count; ++l) {
      run.start(run.first + done + l, rays[l], run.context);
      lanes.add(*run.surfaces, rays[l]);
    }
    optics::trace_lanes(lanes, 0);
    // Finishing waits for the whole group, so a shared context sees several starts before the
    // first finish.
    for (int l = 0; l < count; ++l) run.finish(run.first + done + l, rays[l], run.context);
    done += count;
  }
}

bool tracing_in_order() { return !optics::lane_tracing && platform::available_workers() == 1; }

void run_blocks(long long count, long long surfaces_per_block, platform::WorkerTask task, void* context) {
  if (count <= 0) return;
  const int workers = platform::workers_worth_waking(count, surfaces_per_block);
  platform::run_items_in_parallel(static_cast<int>(count), workers, task, context);
}

}  // namespace reports
