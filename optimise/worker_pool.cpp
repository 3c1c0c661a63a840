/*
 * Runs a batch of items on the caller plus helper threads that live as long as the pool. A batch
 * is published under the mutex as a new generation; the helpers wake, draw item numbers from one
 * atomic counter and count themselves out through busy_. The batch fields exist once, so one batch
 * must end before the next begins.
 */
#include "optimise/worker_pool.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace optimise {

namespace {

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
    // With 4 workers this creates indices 1 to 3. A new thread cannot read the batch before the
    // lock is released.
    while (static_cast<int>(threads_.size()) < workers - 1) {
      const int index = static_cast<int>(threads_.size()) + 1;
      threads_.emplace_back([this, index] { serve(index); });
    }
    task_ = task;
    context_ = context;
    count_ = count;
    next_.store(0);
    helpers_ = workers - 1;
    busy_ = helpers_;
    ++generation_;
    lock.unlock();
    start_.notify_all();
    work(0);
    lock.lock();
    // Waits for each helper asked, even one that finds no items left, so that none still uses
    // context_ after the return.
    done_.wait(lock, [this] { return busy_ == 0; });
  }

 private:
  void work(int worker) {
    for (int item = next_.fetch_add(1); item < count_; item = next_.fetch_add(1)) task_(item, worker, context_);
  }

  void serve(int index) {
    long seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      start_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
      // busy_ counts only indices up to helpers_, so a surplus thread must not decrement it.
      if (index > helpers_) continue;  // not asked to help this time
      lock.unlock();
      work(index);
      lock.lock();
      if (--busy_ == 0) done_.notify_one();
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
  int busy_ = 0;
  long generation_ = 0;
  bool stopping_ = false;
};

}  // namespace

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

}  // namespace optimise
