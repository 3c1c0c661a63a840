// Small lens systems built straight into the model, jobs run in a scratch
// folder with their report and standard error captured, and the printf
// renderings the reports use, for the report and job tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "optics/optical_model.h"
#include "numerics/linear_solver.h"
#include "support/lens_fixture.h"
#include "support/test_support.h"

namespace report_fixtures {

// One surface row: its kind, curvature, spacing to the next surface and the
// index of the medium after it (the same at every wavelength).
struct Surface {
  int kind;
  double curv;
  double d;
  double index;
  double sx = 0;
  double sy = 0;
};

constexpr int kSphere = optics::kSphere;
constexpr int kIdeal = optics::kIdealLens;

// The system as the shared lens fixture describes it: one wavelength column
// per entry of `waves` (weight 1), the index of each surface at every one.
inline test_support::Lens as_lens(const std::vector<Surface>& surfaces, const std::vector<double>& waves) {
  test_support::Lens lens;
  lens.waves = waves;
  lens.weights.assign(waves.size(), 1.0);
  for (const Surface& s : surfaces) {
    lens.surfaces.push_back({s.kind, s.curv, s.d, "", 0, std::vector<double>(waves.size(), s.index), s.sx, s.sy});
  }
  return lens;
}

// Clears the model and the linear system, then loads `surfaces` as surfaces
// 0..n-1 and one wavelength column per entry of `waves` (weight 1).
inline void load_system(const std::vector<Surface>& surfaces, const std::vector<double>& waves = {587.6}) {
  optics::model = optics::OpticalModel{};
  numerics::linear_system = numerics::LinearSystem{};
  test_support::load_lens(as_lens(surfaces, waves));
}

inline void set_central_ray(double x, double y, double u, double v) {
  optics::model.X0[0] = x;
  optics::model.Y0[0] = y;
  optics::model.U0[0] = u;
  optics::model.V0[0] = v;
}

inline void set_scan(int mode, int nscan, double scanx, double scanu) {
  optics::model.SCANMODE = mode;
  optics::model.NSCAN = nscan;
  optics::model.SCANX = scanx;
  optics::model.SCANU = scanu;
}

// A biconvex singlet in air with an image plane: surfaces 0 (start), 1, 2, 3.
inline std::vector<Surface> singlet() {
  return {{kSphere, 0, 20, 1.0}, {kSphere, 0.02, 5, 1.5168}, {kSphere, -0.01, 95, 1.0}, {kSphere, 0, 0, 1.0}};
}

struct JobRun {
  bool report_exists = false;  // anything of that name
  std::string report;
  std::string errors;  // what the job wrote to standard error
};

// Runs `job` in a fresh scratch folder (which `prepare` may fill first) and
// returns its report and standard error.
template <typename Prepare>
JobRun run_job(void (*job)(), Prepare prepare) {
  test_support::ScratchDir dir;
  dir.enter();
  prepare(dir);
  JobRun run;
  ::testing::internal::CaptureStderr();
  job();
  run.errors = ::testing::internal::GetCapturedStderr();
  run.report_exists = test_support::file_exists(dir.file("OUT_M.xls"));
  // Only a plain file is read back (not a folder, nor a device behind a link).
  if (std::filesystem::is_regular_file(dir.file("OUT_M.xls")))
    run.report = test_support::read_file(dir.file("OUT_M.xls"));
  return run;
}

inline JobRun run_job(void (*job)()) {
  return run_job(job, [](test_support::ScratchDir&) {});
}

// printf of one value, as a report cell.
inline std::string cell(const char* format, double value) {
  char text[512];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

inline std::string join_cells(const std::vector<std::string>& cells) {
  std::string line;
  for (std::size_t c = 0; c < cells.size(); ++c) {
    if (c > 0) line += '\t';
    line += cells[c];
  }
  return line;
}

// The same system as a prescription sheet, for runs through lens-run.
struct Scan {
  int mode = 1;
  int nscan = 1;
  double scanx = 0;
  double scanu = 0;
};

inline test_support::Sheet prescription_sheet(int job, const std::vector<Surface>& surfaces,
                                              const std::vector<double>& waves, const Scan& scan) {
  test_support::Lens lens = as_lens(surfaces, waves);
  lens.job = job;
  lens.scan_mode = scan.mode;
  lens.nscan = scan.nscan;
  lens.scanx = scan.scanx;
  lens.scanu = scan.scanu;
  return test_support::prescription_sheet(lens);
}

inline int count_lines(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

}  // namespace report_fixtures
