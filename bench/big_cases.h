// Big cases of every job, written as the front end writes them: a lens of
// many thin singlets of alternating power (a tilted plate and an ideal lens
// among them) at several wavelengths, variables spread through the system,
// a ray set over the field, and a large scan for jobs 1 and 4.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

struct BigCase {
  const char* name;
  int job;
  int surfaces;
  int wavelengths;
  int rays;
  int variables;
  int nscan;
  int niter;
  int ninner;
  int nline;
};

inline const BigCase kBigCases[] = {
    {"job1-spots", 1, 24, 3, 0, 0, 200, 0, 0, 0},       {"job4-fans", 4, 40, 10, 0, 0, 50, 0, 0, 0},
    {"job2-curvatures", 2, 40, 5, 40, 12, 0, 20, 0, 0}, {"job3-spacings", 3, 40, 5, 40, 12, 0, 10, 0, 0},
    {"job5-one-spacing", 5, 30, 3, 30, 8, 0, 0, 3, 3},  {"job6-two-spacings", 6, 30, 3, 30, 8, 0, 0, 2, 1},
};

// A tab-separated sheet with CR LF line ends, cells set by (column, row).
class SheetText {
 public:
  void set(int column, int row, const std::string& text) {
    if (static_cast<int>(rows_.size()) <= row) rows_.resize(row + 1);
    if (static_cast<int>(rows_[row].size()) <= column) rows_[row].resize(column + 1);
    rows_[row][column] = text;
  }
  void set(int column, int row, double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    set(column, row, std::string(text));
  }
  void save(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    for (const auto& row : rows_) {
      for (std::size_t c = 0; c < row.size(); ++c) out << (c > 0 ? "\t" : "") << row[c];
      out << "\r\n";
    }
  }

 private:
  std::vector<std::vector<std::string>> rows_;
};

inline void write_big_case(const BigCase& c, const std::string& dir) {
  SheetText lens;
  lens.set(0, 0, std::to_string(c.job));
  lens.set(2, 2, "1");
  lens.set(2, 3, std::to_string(c.nscan));
  lens.set(2, 4, 1.5);
  lens.set(2, 5, 0.01);
  lens.set(2, 6, 0.02);
  lens.set(2, 7, -0.01);
  lens.set(2, 8, 0.5);
  lens.set(2, 9, 0.3);
  lens.set(1, 12, std::to_string(c.surfaces));
  lens.set(1, 13, std::to_string(c.wavelengths));
  lens.set(3, 13, std::to_string(c.surfaces / 3));
  lens.set(4, 13, std::to_string(2 * c.surfaces / 3));
  for (int w = 0; w < c.wavelengths; ++w) {
    lens.set(8 + w, 15, 450.0 + 20.0 * w);
    lens.set(8 + w, 16, 1.0);
  }
  const bool spacings = c.job == 3;
  int variables = 0;
  const int stride = c.variables > 0 ? (c.surfaces - 2) / c.variables : 0;
  for (int k = 0; k < c.surfaces; ++k) {
    const int row = 17 + k;
    const int element = (k - 1) / 2;
    const bool glass = k >= 1 && k < c.surfaces - 1 && (k - 1) % 2 == 0;
    int kind = 0;
    double curv = 0;
    double d = k == 0 ? 10 : (glass ? 3 : 5);
    if (k >= 1 && k < c.surfaces - 1) {
      const double power = element % 2 == 0 ? 0.004 : -0.002;
      curv = glass ? power : -power;
    }
    if (k == c.surfaces / 2 && !glass) kind = 2;  // a tilted plate face
    if (k == c.surfaces - 3) {
      kind = 1;  // an ideal lens, its focal length the spacing before it
      curv = 0;
    }
    if (k == c.surfaces - 4) d = 80;
    lens.set(1, row, std::to_string(kind));
    lens.set(2, row, curv);
    lens.set(3, row, d);
    if (kind == 2) {
      lens.set(4, row, 0.01);
      lens.set(5, row, -0.005);
    }
    const bool variable = stride > 0 && k >= 1 && k < c.surfaces - 4 && (k - 1) % stride == 0 &&
                          variables < c.variables;
    if (variable && (spacings || kind == 0)) {
      lens.set(6, row, "V");
      ++variables;
    }
    for (int w = 0; w < c.wavelengths; ++w) lens.set(8 + w, row, glass ? 1.52 + 0.003 * w + 0.01 * (element % 3) : 1.0);
  }
  lens.save(dir + "/IN_FM.txt");

  if (c.job == 1 || c.job == 4) return;
  SheetText settings;
  settings.set(2, 2, std::to_string(c.niter));
  settings.set(2, 3, 1e-6);
  settings.set(2, 4, std::to_string(c.rays));
  // Small weights keep the undamped steps small (a step scales with the
  // weights), so the optimisation stays finite over every iteration.
  settings.set(2, 5, 0.002);
  settings.set(2, 6, 0.0002);
  settings.set(2, 7, std::to_string(c.ninner));
  settings.set(2, 8, std::to_string(c.nline));
  settings.set(2, 9, 0.05);
  for (int r = 0; r < c.rays; ++r) {
    const int row = 15 + r;
    settings.set(1, row, 0.05 * (r % 8) - 0.2);
    settings.set(2, row, 0.04 * (r / 8) - 0.1);
    settings.set(3, row, 0.001 * (r % 5));
    settings.set(4, row, -0.001 * (r % 3) + 0.0005);
  }
  settings.save(dir + "/IN_FM2.txt");
}

}  // namespace bench
