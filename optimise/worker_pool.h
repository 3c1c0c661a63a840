// A small pool of persistent worker threads for the rays of one step.
#pragma once

namespace optimise {

constexpr int kMaxWorkers = 64;

// Calls task(item, worker, context) for every item 0..count-1, spread over
// `workers` threads (the calling thread is worker 0). Returns when every
// item is done. Items are handed out in increasing order; a worker index is
// below `workers`, so per-worker scratch can be indexed by it.
using WorkerTask = void (*)(int item, int worker, void* context);
void run_items_in_parallel(int count, int workers, WorkerTask task, void* context);

}  // namespace optimise
