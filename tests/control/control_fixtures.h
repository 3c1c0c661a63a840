// Sheets shared by the tests that drive the engine through its flag file.
#pragma once

#include <string>

#include "support/test_support.h"

namespace control_test {

// A prescription that names `job` and traces one ray through one plane:
// job 1 on it writes a short report that begins with the wavelength heading.
inline void write_one_plane_prescription(const std::string& path, int job) {
  test_support::Sheet sheet;
  sheet.set(0, 0, std::to_string(job));
  sheet.set(2, 2, "1").set(2, 3, "1").set(2, 4, "1");
  sheet.set(1, 12, "2").set(1, 13, "1");
  sheet.set(8, 15, "587.6").set(8, 16, "1");
  sheet.set(1, 17, "0").set(3, 17, "10").set(8, 17, "1");
  sheet.set(1, 18, "0").set(3, 18, "0").set(8, 18, "1");
  sheet.save(path);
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

inline void write_search_sheets(const std::string& dir, const SearchJob& job) {
  test_support::Sheet lens;
  lens.set(0, 0, std::to_string(job.job));
  lens.set(2, 2, "1").set(2, 3, "1").set(2, 4, "1");
  lens.set(1, 12, "12").set(1, 13, "3").set(3, 13, "3").set(4, 13, "7");
  const double waves[3] = {486.1, 587.6, 656.3};
  for (int j = 0; j < 3; ++j) lens.set(8 + j, 15, waves[j]).set(8 + j, 16, "1");
  struct Surface {
    double curvature, spacing, index;
    const char* tag;
  };
  const Surface surfaces[12] = {{0, 10, 1.0, ""},     {0.03, 4, 1.6, "V"},  {-0.01, 2, 1.0, ""},
                                {-0.04, 1.5, 1.62, "V"}, {0.04, 4, 1.0, ""}, {0.01, 3, 1.6, "V"},
                                {-0.03, 2, 1.0, ""},  {0.02, 3, 1.5, ""},   {-0.02, 30, 1.0, ""},
                                {0, 1, 1.5, ""},      {0, 5, 1.0, ""},      {0, 0, 1.0, ""}};
  for (int k = 0; k < 12; ++k) {
    const int row = 17 + k;
    const Surface& s = surfaces[k];
    lens.set(1, row, "0").set(2, row, s.curvature).set(3, row, s.spacing).set(6, row, s.tag).set(7, row, "0");
    for (int j = 0; j < 3; ++j) lens.set(8 + j, row, s.index > 1 ? s.index + 0.005 * j : s.index);
  }
  lens.save(dir + "/IN_FM.txt");

  test_support::Sheet settings;
  settings.set(2, 2, std::to_string(job.iterations)).set(2, 3, "1e-5").set(2, 4, "8").set(2, 5, "1").set(2, 6, "0");
  settings.set(2, 7, std::to_string(job.inner_steps)).set(2, 8, std::to_string(job.cycles)).set(2, 9, "0.05");
  const int starts[8][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 0}, {2, 0}, {3, 0}, {1, 1}, {-2, -2}};
  for (int r = 0; r < 8; ++r) {
    settings.set(1, 15 + r, starts[r][0]).set(2, 15 + r, starts[r][1]);
    for (int c = 3; c <= 8; ++c) settings.set(c, 15 + r, "0");
  }
  settings.save(dir + "/IN_FM2.txt");
}

}  // namespace control_test
