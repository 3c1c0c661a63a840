// The speed settings the benchmarks set against each other.
#pragma once

#include "optics/lane_trace.h"
#include "optimise/step_acceleration.h"
#include "platform/worker_pool.h"

namespace bench {

// Bundles the engine's speed switches, which apply() copies into namespace-level variables; they
// stay in force until overwritten, so a measurement applies its own setting first.
struct SpeedSetting {
  bool prefix_reuse = true;
  bool lanes = true;
  bool skip_unused_derivatives = true;
  int threads = 0;  // 0: one per core
  long long wake_cost = platform::kWakeCostSurfaces;
};

// Initialisers follow field order and leave wake_cost at its default; a field inserted before
// threads would shift their meaning.
inline const SpeedSetting kPlain{false, false, false, 1};
inline const SpeedSetting kOneThread{true, true, true, 1};
inline const SpeedSetting kAllCores{true, true, true, 0};

inline void apply(const SpeedSetting& s) {
  optimise::step_acceleration = optimise::StepAcceleration{s.prefix_reuse, s.skip_unused_derivatives};
  optics::lane_tracing = s.lanes;
  platform::worker_threads = s.threads;
  platform::worker_wake_cost = s.wake_cost;
}

}  // namespace bench
