// The ways a job can spread and save its work, for tests that prove each one
// gives the reference path's bytes. Every setting spreads even the smallest
// job over its threads (a wake-up cost of one surface).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "control/job_dispatch.h"
#include "optics/lane_trace.h"
#include "optics/optical_model.h"
#include "numerics/linear_solver.h"
#include "optimise/step_acceleration.h"
#include "platform/worker_pool.h"
#include "support/test_support.h"

namespace test_support {

struct SpeedPath {
  const char* name;
  bool prefix_reuse;
  bool lanes;
  bool skip_unused_derivatives;
  int threads;
};

// The reference path first, then each saving alone, then all of them.
inline const SpeedPath kSpeedPaths[] = {
    {"Plain", false, false, false, 1},
    {"PrefixReuse", true, false, false, 1},
    {"Lanes", false, true, false, 1},
    {"SkippedDerivatives", false, false, true, 1},
    {"Threads", false, false, false, 3},
    {"Everything", true, true, true, 5},
    {"EverythingOneThread", true, true, true, 1},
};

inline void use_speed_path(const SpeedPath& path) {
  optimise::step_acceleration = optimise::StepAcceleration{path.prefix_reuse, path.skip_unused_derivatives};
  optics::lane_tracing = path.lanes;
  platform::worker_threads = path.threads;
  platform::worker_wake_cost = 1;
}

inline void use_default_speed() {
  optimise::use_every_speed_up(0);
  platform::worker_wake_cost = platform::kWakeCostSurfaces;
}

// The report and the whole model the job leaves behind (a later command
// sees the model as it is), on a fresh model.
struct JobOutcome {
  std::string report;
  optics::OpticalModel model;
  numerics::LinearSystem system;
};

// Every NaN that a job can compute, made one NaN. The sign and payload of a
// NaN follow whichever operand of an addition or product the compiler puts
// first, which the source does not fix (another build may choose otherwise
// in the lanes and in the plain trace); reports write every NaN alike.
inline void make_nans_alike(double* values, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (std::isnan(values[i])) values[i] = std::numeric_limits<double>::quiet_NaN();
  }
}

inline void make_nans_alike(JobOutcome& outcome) {
  optics::OpticalModel& m = outcome.model;
  for (double* statistic : {&m.E, &m.Xa, &m.Xs, &m.Ya, &m.Ys, &m.WSUM, &m.SUMX, &m.SUMX2, &m.SUMY, &m.SUMY2}) {
    make_nans_alike(statistic, 1);
  }
  for (double* array : {m.CURV, m.D, m.ZV, m.NCUR, m.OPL, m.ABV, m.ray.X, m.ray.Y, m.ray.Z, m.ray.U, m.ray.V}) {
    make_nans_alike(array, optics::kSurfaceCapacity);
  }
  numerics::LinearSystem& s = outcome.system;
  for (double* row : s.A) make_nans_alike(row, numerics::kSystemCapacity);
  make_nans_alike(s.B, numerics::kSystemCapacity);
  make_nans_alike(s.SOL, numerics::kSystemCapacity);
}

inline JobOutcome run_fresh(const ScratchDir& dir, const SpeedPath& path) {
  optics::model = optics::OpticalModel{};
  numerics::linear_system = numerics::LinearSystem{};
  use_speed_path(path);
  control::run_requested_job();
  use_default_speed();
  JobOutcome outcome{read_file(dir.file("OUT_M.xls")), optics::model, numerics::linear_system};
  make_nans_alike(outcome);
  return outcome;
}

// Runs the job of the prescription in `dir` on every path; each must give
// the reference path's report, model and linear system. Returns that report.
inline std::string expect_same_outcomes(ScratchDir& dir) {
  dir.enter();
  const JobOutcome plain = run_fresh(dir, kSpeedPaths[0]);
  if (std::getenv("LENS_DUMP_REPORTS")) std::fprintf(stderr, "%s\n", plain.report.c_str());
  for (const SpeedPath& path : kSpeedPaths) {
    const JobOutcome outcome = run_fresh(dir, path);
    EXPECT_EQ(outcome.report, plain.report) << path.name;
    EXPECT_EQ(std::memcmp(&outcome.model, &plain.model, sizeof plain.model), 0) << path.name << ": model";
    EXPECT_EQ(std::memcmp(&outcome.system, &plain.system, sizeof plain.system), 0) << path.name << ": linear system";
  }
  return plain.report;
}

}  // namespace test_support
