// Sheets shared by the tests that drive the engine through its flag file.
#pragma once

#include <string>

#include "support/lens_fixture.h"
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "optics/surface_kinds.h"
#include "support/lens_fixture.h"
#include "support/test_support.h"

namespace control_test {

// Polls a condition every 5 ms; false if it does not hold within the time.
inline bool wait_until(const std::function<bool()>& condition, double timeout_seconds = 10) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return condition();
}

// A lens that names `job` and traces one ray through one plane: job 1 on it
// writes a short report that begins with the wavelength heading.
inline test_support::Lens one_plane_lens(int job) {
  test_support::Lens lens;
  lens.job = job;
  lens.scan_mode = 1;
  lens.nscan = 1;
  lens.scanx = 1;
  lens.waves = {587.6};
  lens.weights = {1};
  lens.surfaces = {{optics::kSphere, 0, 10, "", 0, {1}}, {optics::kSphere, 0, 0, "", 0, {1}}};
  return lens;
}

inline void write_one_plane_prescription(const std::string& path, int job) {
  test_support::prescription_sheet(one_plane_lens(job)).save(path);
}

// An optimisation job on a twelve-surface lens with three variables, eight
// rays and three wavelengths. Job 6 with 100 cycles and 3 inner steps runs
// for about a second.
struct SearchJob {
  int job;          // 2, 3, 5 or 6
  int cycles;       // NLINE
  int inner_steps;  // NINNER
  int iterations;   // NITER
};

inline void write_search_sheets(const test_support::ScratchDir& dir, const SearchJob& job) {
  test_support::Lens lens;
  lens.job = job.job;
  lens.scan_mode = 1;
  lens.nscan = 1;
  lens.scanx = 1;
  lens.di1 = 3;
  lens.di2 = 7;
  lens.waves = {486.1, 587.6, 656.3};
  lens.weights = {1, 1, 1};
  struct Surface {
    double curvature, spacing, index;
    const char* tag;
  };
  const Surface surfaces[12] = {{0, 10, 1.0, ""},     {0.03, 4, 1.6, "V"}, {-0.01, 2, 1.0, ""}, {-0.04, 1.5, 1.62, "V"},
                                {0.04, 4, 1.0, ""},   {0.01, 3, 1.6, "V"}, {-0.03, 2, 1.0, ""}, {0.02, 3, 1.5, ""},
                                {-0.02, 30, 1.0, ""}, {0, 1, 1.5, ""},     {0, 5, 1.0, ""},     {0, 0, 1.0, ""}};
  for (const Surface& s : surfaces) {
    std::vector<double> index;
    for (int j = 0; j < 3; ++j) index.push_back(s.index > 1 ? s.index + 0.005 * j : s.index);
    lens.surfaces.push_back(test_support::LensSurface{optics::kSphere, s.curvature, s.spacing, s.tag, 0, index});
  }
  save_prescription(dir, lens);

  test_support::Settings settings;
  settings.niter = job.iterations;
  settings.delta = 1e-5;
  settings.wpos = 1;
  settings.wang = 0;
  settings.ninner = job.inner_steps;
  settings.nline = job.cycles;
  settings.dstep = 0.05;
  const double starts[8][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 0}, {2, 0}, {3, 0}, {1, 1}, {-2, -2}};
  for (const auto& start : starts) settings.rays.push_back(test_support::SetRay{start[0], start[1], 0, 0, 0, 0, 0, 0});
  save_settings(dir, settings);
}

}  // namespace control_test
