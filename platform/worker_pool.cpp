#include "platform/worker_pool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

namespace {

// A worker that has just finished keeps watching for the next batch this
// long before it sleeps: the steps of a job follow each other within
// microseconds, and a sleeping thread takes tens of them to wake.
constexpr auto kSpinTime = std::chrono::microseconds(200);

// Spins until done() or kSpinTime has passed; true when done() came first.
template <typename Done>
bool spin_until(Done done) {
  const auto give_up = std::chrono::steady_clock::now() + kSpinTime;
  for (int round = 0;; ++round) {
    if (done()) return true;
    if ((round & 63) == 63 && std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::yield();
  }
}

class WorkerPool {
 public:
  ~WorkerPool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    start_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  void run(int count, int workers, WorkerTask task, void* context) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (static_cast<int>(threads_.size()) < workers - 1) {
      const int index = static_cast<int>(threads_.size()) + 1;
      threads_.emplace_back([this, index] { serve(index); });
    }
    task_ = task;
    context_ = context;
    count_ = count;
    next_.store(0);
    helpers_ = workers - 1;
    busy_.store(helpers_);
    generation_.fetch_add(1);
    lock.unlock();
    start_.notify_all();
    work(0, task, context, count);
    if (spin_until([this] { return busy_.load() == 0; })) {
      lock.lock();  // pairs with the helpers' last writes
      return;
    }
    lock.lock();
    done_.wait(lock, [this] { return busy_.load() == 0; });
  }

 private:
  void work(int worker, WorkerTask task, void* context, int count) {
    for (int item = next_.fetch_add(1); item < count; item = next_.fetch_add(1)) task(item, worker, context);
  }

  void serve(int index) {
    long seen = 0;
    for (;;) {
      spin_until([&] { return generation_.load() != seen; });
      std::unique_lock<std::mutex> lock(mutex_);
      start_.wait(lock, [&] { return stopping_ || generation_.load() != seen; });
      if (stopping_) return;
      seen = generation_.load();
      if (index > helpers_) continue;  // not asked to help this time
      const WorkerTask task = task_;
      void* const context = context_;
      const int count = count_;
      lock.unlock();
      work(index, task, context, count);
      lock.lock();
      if (busy_.fetch_sub(1) == 1) done_.notify_one();
    }
  }

  std::mutex mutex_;
  std::condition_variable start_;
  std::condition_variable done_;
  std::vector<std::thread> threads_;
  WorkerTask task_ = nullptr;
  void* context_ = nullptr;
  int count_ = 0;
  std::atomic<int> next_{0};
  int helpers_ = 0;
  std::atomic<int> busy_{0};
  std::atomic<long> generation_{0};
  bool stopping_ = false;
};

}  // namespace

int worker_threads = 0;
long long worker_wake_cost = kWakeCostSurfaces;

int available_workers() {
  int threads = worker_threads;
  // Asking the system costs a few files' reads: once per process is enough.
  static const int cores = static_cast<int>(std::thread::hardware_concurrency());
  if (threads <= 0) threads = cores;
  if (threads < 1) threads = 1;
  return threads < kMaxWorkers ? threads : kMaxWorkers;
}

int workers_worth_waking(long long tasks, long long surfaces_per_task) {
  if (tasks < 2 || surfaces_per_task < 1) return 1;
  const long long wake_cost = worker_wake_cost < 1 ? 1 : worker_wake_cost;
  // Each worker should take over more surfaces than its wake-up costs.
  const long long per_task = surfaces_per_task;
  const long long total = tasks > (1LL << 40) / per_task ? (1LL << 40) : tasks * per_task;
  long long useful = total / wake_cost;
  if (useful > tasks) useful = tasks;
  const int available = available_workers();
  if (useful < 1) return 1;
  return useful < available ? static_cast<int>(useful) : available;
}

void run_items_in_parallel(int count, int workers, WorkerTask task, void* context) {
  if (workers > kMaxWorkers) workers = kMaxWorkers;
  if (workers <= 1 || count <= 1) {
    for (int item = 0; item < count; ++item) task(item, 0, context);
    return;
  }
  if (workers > count) workers = count;
  static WorkerPool pool;
  pool.run(count, workers, task, context);
}

}  // namespace platform
