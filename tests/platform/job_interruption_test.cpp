// The stop check that jobs call at their loop boundaries: the installed check
// runs at most once per period of work, and once it says stop, the job keeps
// hearing stop until the next job starts.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/job_interruption.h"

namespace {

int checks = 0;
bool answer = false;
bool counting_check() {
  ++checks;
  return answer;
}

struct InstalledCheck {
  InstalledCheck() {
    checks = 0;
    answer = false;
    platform::install_stop_check(counting_check);
    platform::clear_job_stop();
  }
  ~InstalledCheck() {
    platform::install_stop_check(nullptr);
    platform::clear_job_stop();
  }
};

TEST(JobInterruption, WithoutACheckNothingStops) {
  platform::install_stop_check(nullptr);
  platform::clear_job_stop();
  for (int i = 0; i < 1000; ++i) EXPECT_FALSE(platform::job_stop_requested());
  EXPECT_FALSE(platform::job_was_stopped());
}

TEST(JobInterruption, TheCheckRunsOncePerPeriodNotOncePerCall) {
  InstalledCheck installed;
  const auto start = std::chrono::steady_clock::now();
  long long calls = 0;
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(40)) {
    EXPECT_FALSE(platform::job_stop_requested());
    ++calls;
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const long long periods = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() /
                            platform::kStopCheckPeriodMilliseconds;
  EXPECT_GE(checks, 1);
  EXPECT_LE(checks, periods + 1);
  EXPECT_GT(calls, checks);
}

TEST(JobInterruption, AStopLastsUntilTheNextJob) {
  InstalledCheck installed;
  answer = true;
  EXPECT_TRUE(platform::job_stop_requested());  // the first call checks at once
  answer = false;
  const int after_stop = checks;
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(platform::job_stop_requested());
  EXPECT_EQ(checks, after_stop);  // no more checks once stopped
  EXPECT_TRUE(platform::job_was_stopped());
  platform::clear_job_stop();
  EXPECT_FALSE(platform::job_was_stopped());
  EXPECT_FALSE(platform::job_stop_requested());
}

}  // namespace
