// How the Gauss-Newton steps spread their work. Neither setting changes a
// single bit of any result: both only decide how much of the same
// arithmetic is repeated and on how many threads it runs.
//
// Prefix reuse: displacing the curvature or spacing of surface j changes
// nothing before it, so a derivative trace starts from the base trace's
// values just before the first surface whose parameters differ.
// Threads: the rays of a step are traced in parallel, each worker with its
// own ray records; the sums are then formed in the fixed order wavelength
// outer, ray inner.
#pragma once

namespace optimise {

struct StepAcceleration {
  bool prefix_reuse = true;
  int threads = 0;  // 0: one per core of the machine; 1 with prefix reuse off: the plain path
  // Waking a worker costs about as much as tracing a few thousand surfaces:
  // a step uses one worker per this many surface traces, up to `threads`.
  long long surfaces_per_worker = 20000;
};

extern StepAcceleration step_acceleration;

// The thread count that `threads` stands for on this machine (at least 1).
int effective_thread_count();

// True when the steps run the plain sequential trace of every ray.
bool uses_plain_path();

}  // namespace optimise
