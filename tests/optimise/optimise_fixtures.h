// Small lens systems and ray sets for the optimiser tests, described once and
// either installed straight into the process-wide model or saved as the two
// sheets that the front end writes for a run of lens-run (lens_fixture.h).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "control/job_dispatch.h"
#include "input/prescription_loader.h"
#include "optics/optical_model.h"
#include "numerics/linear_solver.h"
#include "support/lens_fixture.h"
#include "support/test_support.h"

namespace optimise_test {

using SurfaceRow = test_support::LensSurface;
using LensSystem = test_support::Lens;
using TestRay = test_support::SetRay;
using OptimiserSettings = test_support::Settings;

// Clears the whole model and the linear system, as at process start.
inline void reset_engine_state() {
  optics::model = optics::OpticalModel{};
  numerics::linear_system = numerics::LinearSystem{};
}

// Puts the system and the settings into the model as the two loaders would,
// then numbers the variable surfaces and computes the vertex positions.
inline void install(const LensSystem& lens, const OptimiserSettings& settings) {
  test_support::load_lens(lens);
  input::number_variable_surfaces();
  test_support::load_ray_set(settings);
  optics::compute_vertex_positions();
}

inline void save_inputs(const test_support::ScratchDir& dir, const LensSystem& lens,
                        const OptimiserSettings& settings) {
  test_support::save_prescription(dir, lens);
  test_support::save_settings(dir, settings);
}

// A three-element lens of ten surfaces, f about 50 mm, two wavelengths:
// surfaces 1-6 a triplet, 7-8 a weak plate, 9 the image plane. Curvature
// variables on surfaces 2, 5 and 7 (values -0.008, 0.003 and 0.01), and
// spacing 2 is exactly 5 mm.
inline LensSystem ten_surface_triplet() {
  LensSystem lens;
  lens.job = 2;
  lens.waves = {486.1, 656.3};
  lens.weights = {1, 1};
  lens.surfaces = {
      {0, 0, 10, "", 0, {1, 1}},       {0, 0.0465, 2, "", 0, {1.62755, 1.61727}},
      {0, -0.008, 5, "V", 0, {1, 1}},  {0, -0.052, 1.25, "", 0, {1.62848, 1.61165}},
      {0, 0.045, 4.69, "", 0, {1, 1}}, {0, 0.003, 2.25, "V", 0, {1.62755, 1.61727}},
      {0, -0.055, 30, "", 0, {1, 1}},  {0, 0.01, 2, "V", 0, {1.5, 1.49}},
      {0, 0, 8, "", 0, {1, 1}},        {0, 0, 0, "", 0, {1, 1}},
  };
  return lens;
}

// Rays on both meridians and one skew ray, all aimed at the axis.
inline std::vector<TestRay> rays_to_axis(double scale = 1) {
  return {
      {0, 1.5 * scale, 0, 0, 0, 0, 0, 0}, {0, 3 * scale, 0, 0, 0, 0, 0, 0},          {1.5 * scale, 0, 0, 0, 0, 0, 0, 0},
      {3 * scale, 0, 0, 0, 0, 0, 0, 0},   {2 * scale, -2 * scale, 0, 0, 0, 0, 0, 0},
  };
}

struct JobRun {
  std::vector<std::string> lines;
  std::string errors;
};

// One command "1" in-process on a fresh model, as lens-run runs it, with
// standard error captured.
inline JobRun run_in_process(const LensSystem& lens, const OptimiserSettings& settings) {
  test_support::ScratchDir dir;
  save_inputs(dir, lens, settings);
  dir.enter();
  reset_engine_state();
  testing::internal::CaptureStderr();
  control::run_requested_job();
  JobRun run;
  run.errors = testing::internal::GetCapturedStderr();
  run.lines = test_support::report_lines(test_support::read_file(dir.file("OUT_M.xls")));
  return run;
}

// Bit-for-bit equality, NaN included.
inline std::uint64_t bits(double value) {
  std::uint64_t b;
  std::memcpy(&b, &value, sizeof b);
  return b;
}

inline bool same_bits(double a, double b) { return bits(a) == bits(b); }

}  // namespace optimise_test
