// The pool hands every item to exactly one worker whose index is below the
// worker count, whether its workers are still watching for a batch or have
// gone to sleep; and it adds a worker only for work that outweighs waking it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/worker_pool.h"

namespace {

struct Tally {
  std::vector<std::atomic<int>> done;
  int workers;
  std::atomic<int> bad_worker{0};
  explicit Tally(int count, int workers_) : done(static_cast<std::size_t>(count)), workers(workers_) {}
};

void count_item(int item, int worker, void* context) {
  Tally& tally = *static_cast<Tally*>(context);
  tally.done[static_cast<std::size_t>(item)].fetch_add(1);
  if (worker < 0 || worker >= tally.workers) tally.bad_worker.fetch_add(1);
}

TEST(WorkerPool, EveryItemOnceForEveryCountAndWorkerNumber) {
  platform::worker_threads = 0;
  for (int round = 0; round < 300; ++round) {
    const int workers = 1 + round % 9;
    const int count = (round * 7) % 23;  // 0 items and fewer items than workers included
    Tally tally(count, workers);
    platform::run_items_in_parallel(count, workers, count_item, &tally);
    for (int i = 0; i < count; ++i) ASSERT_EQ(tally.done[static_cast<std::size_t>(i)].load(), 1) << "round " << round;
    ASSERT_EQ(tally.bad_worker.load(), 0);
    // Now and then long enough a pause for the workers to fall asleep.
    if (round % 50 == 49) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

TEST(WorkerPool, AddsAWorkerOnlyForWorkThatOutweighsWakingIt) {
  platform::worker_threads = 8;
  const long long wake = platform::kWakeCostSurfaces;
  EXPECT_EQ(platform::workers_worth_waking(1, 1000 * wake), 1);  // one task: the calling thread
  EXPECT_EQ(platform::workers_worth_waking(100, 0), 1);
  EXPECT_EQ(platform::workers_worth_waking(10, wake / 20), 1);         // half a wake-up of work in all
  EXPECT_EQ(platform::workers_worth_waking(10, wake / 2), 5);          // five wake-ups of work
  EXPECT_EQ(platform::workers_worth_waking(4, 100 * wake), 4);         // no more workers than tasks
  EXPECT_EQ(platform::workers_worth_waking(1000, 100 * wake), 8);      // no more than the threads allowed
  EXPECT_EQ(platform::workers_worth_waking(1LL << 40, 1LL << 40), 8);  // no overflow
  platform::worker_threads = 1;
  EXPECT_EQ(platform::workers_worth_waking(1000, 100 * wake), 1);
  platform::worker_threads = 0;
}

}  // namespace
