// The ways a job can spread and save its work, for tests that prove each one
// gives the reference path's bytes. Every setting spreads even the smallest
// job over its threads (a wake-up cost of one surface).
#pragma once

#include "optics/lane_trace.h"
#include "optimise/step_acceleration.h"
#include "platform/worker_pool.h"

namespace test_support {

struct SpeedPath {
  const char* name;
  bool prefix_reuse;
  bool lanes;
  bool skip_unused_derivatives;
  int threads;
};

// The reference path first, then each saving alone, then all of them.
inline const SpeedPath kSpeedPaths[] = {
    {"Plain", false, false, false, 1},          {"PrefixReuse", true, false, false, 1},
    {"Lanes", false, true, false, 1},           {"SkippedDerivatives", false, false, true, 1},
    {"Threads", false, false, false, 3},        {"Everything", true, true, true, 5},
    {"EverythingOneThread", true, true, true, 1},
};

inline void use_speed_path(const SpeedPath& path) {
  optimise::step_acceleration = optimise::StepAcceleration{path.prefix_reuse, path.skip_unused_derivatives};
  optics::lane_tracing = path.lanes;
  platform::worker_threads = path.threads;
  platform::worker_wake_cost = 1;
}

inline void use_default_speed() {
  optimise::use_every_speed_up(0);
  platform::worker_wake_cost = platform::kWakeCostSurfaces;
}

}  // namespace test_support
