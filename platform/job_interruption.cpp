#include "platform/job_interruption.h"

#include <chrono>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

StopCheck installed_check = nullptr;
bool stopped = false;
Clock::time_point next_check;

}  // namespace

void install_stop_check(StopCheck check) { installed_check = check; }

void clear_job_stop() {
  stopped = false;
  next_check = Clock::time_point();
}

bool job_stop_requested() {
  if (stopped) return true;
  if (installed_check == nullptr) return false;
  const Clock::time_point now = Clock::now();
  if (now < next_check) return false;
  next_check = now + std::chrono::milliseconds(kStopCheckPeriodMilliseconds);
  stopped = installed_check();
  return stopped;
}

bool job_was_stopped() { return stopped; }

}  // namespace platform
