// Small lens systems and ray sets for the optimiser tests, described once and
// either installed straight into the process-wide model or saved as the two
// sheets that the front end writes for a run of lens-run.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "control/job_dispatch.h"
#include "input/prescription_loader.h"
#include "optics/optical_model.h"
#include "numerics/linear_solver.h"
#include "support/test_support.h"

namespace optimise_test {

struct SurfaceRow {
  int kind;
  double curv;
  double d;
  std::string tag;
  int link;
  std::vector<double> index;  // index after the surface, one per wavelength
};

struct LensSystem {
  int job = 2;
  int di1 = 0;
  int di2 = 0;
  std::vector<double> waves;
  std::vector<double> weights;
  std::vector<SurfaceRow> surfaces;
};

struct TestRay {
  double x0, y0, u0, v0;
  double xt, yt, ut, vt;
};

struct OptimiserSettings {
  int niter = 3;
  double delta = 1e-5;
  double wpos = 1;
  double wang = 0;
  int ninner = 1;
  int nline = 0;
  double dstep = 0.1;
  std::vector<TestRay> rays;
};

// Clears the whole model and the linear system, as at process start.
inline void reset_engine_state() {
  optics::model = optics::OpticalModel{};
  numerics::linear_system = numerics::LinearSystem{};
}

// Puts the system and the settings into the model as the two loaders would,
// then numbers the variable surfaces and computes the vertex positions.
inline void install(const LensSystem& lens, const OptimiserSettings& settings) {
  optics::OpticalModel& m = optics::model;
  m.JOB = lens.job;
  m.NUMB = static_cast<int>(lens.surfaces.size());
  m.NWAVE = static_cast<int>(lens.waves.size());
  m.DI1 = lens.di1;
  m.DI2 = lens.di2;
  for (int w = 0; w < m.NWAVE; ++w) {
    m.WAVE[w] = lens.waves[w];
    m.WGT[w] = lens.weights[w];
  }
  for (int k = 0; k < m.NUMB; ++k) {
    const SurfaceRow& s = lens.surfaces[k];
    m.KIND[k] = s.kind;
    m.CURV[k] = s.curv;
    m.D[k] = s.d;
    std::strncpy(m.TAG[k], s.tag.c_str(), optics::kTagMaxCopied);
    m.LINK[k] = s.link;
    for (int w = 0; w < m.NWAVE; ++w) m.NTAB[w][k] = s.index[w];
  }
  input::number_variable_surfaces();
  m.NITER = settings.niter;
  m.DELTA = settings.delta;
  m.NRAY = static_cast<int>(settings.rays.size());
  m.WPOS = settings.wpos;
  m.WANG = settings.wang;
  m.NINNER = settings.ninner;
  m.NLINE = settings.nline;
  m.DSTEP = settings.dstep;
  for (int r = 0; r < m.NRAY; ++r) {
    const TestRay& ray = settings.rays[r];
    m.X0[r] = ray.x0;
    m.Y0[r] = ray.y0;
    m.U0[r] = ray.u0;
    m.V0[r] = ray.v0;
    m.XT[r] = ray.xt;
    m.YT[r] = ray.yt;
    m.UT[r] = ray.ut;
    m.VT[r] = ray.vt;
  }
  optics::compute_vertex_positions();
}

// "IN_FM.txt" for the system, in the front end's cell layout.
inline test_support::Sheet prescription_sheet(const LensSystem& lens) {
  test_support::Sheet sheet;
  sheet.set(0, 0, std::to_string(lens.job));
  sheet.set(1, 12, std::to_string(lens.surfaces.size()));
  sheet.set(1, 13, std::to_string(lens.waves.size()));
  sheet.set(3, 13, std::to_string(lens.di1));
  sheet.set(4, 13, std::to_string(lens.di2));
  for (std::size_t w = 0; w < lens.waves.size(); ++w) {
    sheet.set(8 + static_cast<int>(w), 15, lens.waves[w]);
    sheet.set(8 + static_cast<int>(w), 16, lens.weights[w]);
  }
  for (std::size_t k = 0; k < lens.surfaces.size(); ++k) {
    const SurfaceRow& s = lens.surfaces[k];
    const int row = 17 + static_cast<int>(k);
    sheet.set(0, row, std::to_string(k));
    sheet.set(1, row, std::to_string(s.kind));
    sheet.set(2, row, s.curv);
    sheet.set(3, row, s.d);
    sheet.set(4, row, "0");
    sheet.set(5, row, "0");
    sheet.set(6, row, s.tag);
    sheet.set(7, row, std::to_string(s.link));
    for (std::size_t w = 0; w < s.index.size(); ++w) sheet.set(8 + static_cast<int>(w), row, s.index[w]);
  }
  return sheet;
}

// "IN_FM2.txt" for the settings and the ray set.
inline test_support::Sheet settings_sheet(const OptimiserSettings& settings) {
  test_support::Sheet sheet;
  sheet.set(2, 2, std::to_string(settings.niter));
  sheet.set(2, 3, settings.delta);
  sheet.set(2, 4, std::to_string(settings.rays.size()));
  sheet.set(2, 5, settings.wpos);
  sheet.set(2, 6, settings.wang);
  sheet.set(2, 7, std::to_string(settings.ninner));
  sheet.set(2, 8, std::to_string(settings.nline));
  sheet.set(2, 9, settings.dstep);
  for (std::size_t r = 0; r < settings.rays.size(); ++r) {
    const TestRay& ray = settings.rays[r];
    const int row = 15 + static_cast<int>(r);
    const double values[8] = {ray.x0, ray.y0, ray.u0, ray.v0, ray.xt, ray.yt, ray.ut, ray.vt};
    for (int c = 0; c < 8; ++c) sheet.set(1 + c, row, values[c]);
  }
  return sheet;
}

inline void save_inputs(const test_support::ScratchDir& dir, const LensSystem& lens,
                        const OptimiserSettings& settings) {
  prescription_sheet(lens).save(dir.file("IN_FM.txt"));
  settings_sheet(settings).save(dir.file("IN_FM2.txt"));
}

// A three-element lens of ten surfaces, f about 50 mm, two wavelengths:
// surfaces 1-6 a triplet, 7-8 a weak plate, 9 the image plane. Curvature
// variables on surfaces 2, 5 and 7 (values -0.008, 0.003 and 0.01), and
// spacing 2 is exactly 5 mm.
inline LensSystem ten_surface_triplet() {
  LensSystem lens;
  lens.waves = {486.1, 656.3};
  lens.weights = {1, 1};
  lens.surfaces = {
      {0, 0, 10, "", 0, {1, 1}},
      {0, 0.0465, 2, "", 0, {1.62755, 1.61727}},
      {0, -0.008, 5, "V", 0, {1, 1}},
      {0, -0.052, 1.25, "", 0, {1.62848, 1.61165}},
      {0, 0.045, 4.69, "", 0, {1, 1}},
      {0, 0.003, 2.25, "V", 0, {1.62755, 1.61727}},
      {0, -0.055, 30, "", 0, {1, 1}},
      {0, 0.01, 2, "V", 0, {1.5, 1.49}},
      {0, 0, 8, "", 0, {1, 1}},
      {0, 0, 0, "", 0, {1, 1}},
  };
  return lens;
}

// Rays on both meridians and one skew ray, all aimed at the axis.
inline std::vector<TestRay> rays_to_axis(double scale = 1) {
  return {
      {0, 1.5 * scale, 0, 0, 0, 0, 0, 0}, {0, 3 * scale, 0, 0, 0, 0, 0, 0},
      {1.5 * scale, 0, 0, 0, 0, 0, 0, 0}, {3 * scale, 0, 0, 0, 0, 0, 0, 0},
      {2 * scale, -2 * scale, 0, 0, 0, 0, 0, 0},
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
