// A small pool of persistent worker threads for independent rays.
//
// The jobs hand it a count of tasks (rays, or groups of rays) and a function
// that does one task into storage of its own; the results are then used in
// task order, so the thread count never changes a bit of a result.
#pragma once

namespace platform {

constexpr int kMaxWorkers = 64;

// Threads the pool may use: 0 one per core of the machine, 1 the calling
// thread alone.
extern int worker_threads;

// The thread count that `worker_threads` stands for here (1..kMaxWorkers).
int available_workers();

// Handing a batch to a worker that is still watching for one (a worker
// watches for 200 microseconds after its last batch, then sleeps) and
// collecting its part costs about as much as tracing this many ray-surfaces,
// as measured by bench/speed_gains_benchmark on the machine of
// docs/performance.md: a worker is worth adding only for more work than that.
constexpr long long kWakeCostSurfaces = 100;

// The wake-up cost the choice below assumes (tests set 1 to spread every
// small job over all threads).
extern long long worker_wake_cost;

// The workers that `tasks` tasks of `surfaces_per_task` ray-surfaces each
// keep busy for more than a wake-up each, up to available_workers() and the
// task count (at least 1: the calling thread).
int workers_worth_waking(long long tasks, long long surfaces_per_task);

// Calls task(item, worker, context) for every item 0..count-1, spread over
// `workers` threads (the calling thread is worker 0). Returns when every
// item is done. Items are handed out in increasing order; a worker index is
// below `workers`, so per-worker scratch can be indexed by it.
using WorkerTask = void (*)(int item, int worker, void* context);
void run_items_in_parallel(int count, int workers, WorkerTask task, void* context);

}  // namespace platform
