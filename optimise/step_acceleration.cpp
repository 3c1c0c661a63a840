#include "optimise/step_acceleration.h"

#include <thread>

#include "optimise/worker_pool.h"

namespace optimise {

StepAcceleration step_acceleration{};

int effective_thread_count() {
  int threads = step_acceleration.threads;
  if (threads <= 0) threads = static_cast<int>(std::thread::hardware_concurrency());
  if (threads < 1) threads = 1;
  return threads < kMaxWorkers ? threads : kMaxWorkers;
}

bool uses_plain_path() { return !step_acceleration.prefix_reuse && effective_thread_count() == 1; }

}  // namespace optimise
