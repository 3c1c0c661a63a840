#include "platform/job_interruption.h"

#include <atomic>
#include <chrono>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<StopCheck> installed_check{nullptr};
std::atomic<bool> stopped{false};
// When the check is next due, in clock ticks; the caller that moves it on
// runs the check, every other caller meanwhile hears the latched answer.
std::atomic<Clock::rep> next_check{0};
std::atomic<bool> checking{false};  // held while the check runs

}  // namespace

void install_stop_check(StopCheck check) { installed_check.store(check); }

void clear_job_stop() {
  stopped.store(false);
  next_check.store(0);
}

bool job_stop_requested() {
  if (stopped.load(std::memory_order_relaxed)) return true;
  const StopCheck check = installed_check.load(std::memory_order_relaxed);
  if (check == nullptr) return false;
  const Clock::rep now = Clock::now().time_since_epoch().count();
  Clock::rep due = next_check.load(std::memory_order_relaxed);
  if (now < due) return false;
  const Clock::rep period =
      std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(kStopCheckPeriodMilliseconds)).count();
  if (!next_check.compare_exchange_strong(due, now + period)) return stopped.load();
  if (checking.exchange(true, std::memory_order_acquire)) return stopped.load();
  if (check()) stopped.store(true);
  checking.store(false, std::memory_order_release);
  return stopped.load();
}

bool job_was_stopped() { return stopped.load(); }

}  // namespace platform
