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

constexpr int kSphere = 0;
constexpr int kIdeal = 1;

// Clears the model and the linear system, then loads `surfaces` as surfaces
// 0..n-1 and one wavelength column per entry of `waves` (weight 1).
inline void load_system(const std::vector<Surface>& surfaces, const std::vector<double>& waves = {587.6}) {
  optics::model = optics::OpticalModel{};
  numerics::linear_system = numerics::LinearSystem{};
  optics::OpticalModel& m = optics::model;
  m.NUMB = static_cast<int>(surfaces.size());
  m.NWAVE = static_cast<int>(waves.size());
  for (int k = 0; k < m.NUMB; ++k) {
    const Surface& s = surfaces[k];
    m.KIND[k] = s.kind;
    m.CURV[k] = s.curv;
    m.D[k] = s.d;
    m.SX[k] = s.sx;
    m.SY[k] = s.sy;
    for (int w = 0; w < m.NWAVE; ++w) m.NTAB[w][k] = s.index;
  }
  for (int w = 0; w < m.NWAVE; ++w) {
    m.WAVE[w] = waves[w];
    m.WGT[w] = 1;
  }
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
  return {{kSphere, 0, 20, 1.0},
          {kSphere, 0.02, 5, 1.5168},
          {kSphere, -0.01, 95, 1.0},
          {kSphere, 0, 0, 1.0}};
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
  if (std::filesystem::is_regular_file(dir.file("OUT_M.xls"))) run.report = test_support::read_file(dir.file("OUT_M.xls"));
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
  test_support::Sheet sheet;
  sheet.set(0, 0, std::to_string(job));
  sheet.set(2, 2, std::to_string(scan.mode)).set(2, 3, std::to_string(scan.nscan));
  sheet.set(2, 4, scan.scanx).set(2, 5, scan.scanu);
  sheet.set(2, 6, "0").set(2, 7, "0").set(2, 8, "0").set(2, 9, "0");
  sheet.set(1, 12, std::to_string(surfaces.size())).set(1, 13, std::to_string(waves.size()));
  for (std::size_t j = 0; j < waves.size(); ++j) {
    sheet.set(8 + static_cast<int>(j), 15, waves[j]).set(8 + static_cast<int>(j), 16, "1");
  }
  for (std::size_t k = 0; k < surfaces.size(); ++k) {
    const int row = 17 + static_cast<int>(k);
    const Surface& s = surfaces[k];
    sheet.set(0, row, std::to_string(k)).set(1, row, std::to_string(s.kind));
    sheet.set(2, row, s.curv).set(3, row, s.d).set(4, row, s.sx).set(5, row, s.sy);
    for (std::size_t j = 0; j < waves.size(); ++j) sheet.set(8 + static_cast<int>(j), row, s.index);
  }
  return sheet;
}

inline int count_lines(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

}  // namespace report_fixtures
