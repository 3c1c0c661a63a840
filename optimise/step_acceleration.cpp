/*
 * Selects the reference or the accelerated path by setting three separate globals together: the
 * step settings, the thread count and the lane flag.
 */
#include "optimise/step_acceleration.h"

#include "optics/lane_trace.h"
#include "platform/worker_pool.h"

namespace optimise {

StepAcceleration step_acceleration{};

void use_reference_path() {
  step_acceleration = StepAcceleration{false, false};
  platform::worker_threads = 1;
  optics::lane_tracing = false;
}

void use_every_speed_up(int threads) {
  // Relies on the member defaults, which are all true.
  step_acceleration = StepAcceleration{};
  platform::worker_threads = threads;
  optics::lane_tracing = true;
}

bool uses_plain_path() {
  return !step_acceleration.prefix_reuse && !optics::lane_tracing && platform::available_workers() == 1;
}

}  // namespace optimise
