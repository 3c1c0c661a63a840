// How the Gauss-Newton steps and the spacing searches save work. None of
// these settings changes a single bit of any report or of the model a job
// leaves behind: they only decide how much of the same arithmetic is
// repeated, and on how many threads (platform::worker_threads) and lanes
// (optics::lane_tracing) it runs.
//
// Prefix reuse: displacing the curvature or spacing of surface j changes
// nothing before it, so a derivative trace starts from the base trace's
// values just before the first surface whose parameters differ.
// Unused derivatives: in the spacing searches, the last inner step of every
// sample but the last of a cycle only yields E, because its solution is
// overwritten before anything reads it; that step traces the base rays only.
#pragma once

namespace optimise {

struct StepAcceleration {
  bool prefix_reuse = true;
  bool skip_unused_derivatives = true;
};

extern StepAcceleration step_acceleration;

// The reference path: one thread, one lane, every trace that the job's
// description asks for, nothing reused or skipped.
void use_reference_path();

// Every saving on, on `threads` threads (0: one per core).
void use_every_speed_up(int threads);

// True when the steps run the plain sequential trace of every ray.
bool uses_plain_path();

}  // namespace optimise
