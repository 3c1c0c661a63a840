// The report of job 4: per wavelength an x-fan and a y-fan of aberration
// values AB in waves, each with the seven coefficients of its degree-6 fit
// in the normalised scan coordinate t = j/NSCAN.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace plot {

// One fan row: the ray's scanned start value (U[0] or V[0] as the report's
// first column), its image position and angle, and AB in waves.
struct FanRow {
  double start = 0.0;
  double image_position = 0.0;
  double image_angle = 0.0;
  double ab = 0.0;
};

struct Fan {
  std::vector<FanRow> rows;              // j = -NSCAN..NSCAN, 2*NSCAN+1 rows
  std::array<double, 7> coefficients{};  // c0..c6, the coefficient of t^m at m

  int nscan() const { return (static_cast<int>(rows.size()) - 1) / 2; }
  // t of row `index`: (index - NSCAN) / NSCAN, computed as the job does.
  double t(int index) const;
};

struct FanWavelength {
  double wavelength_nm = 0.0;
  Fan x;
  Fan y;
};

struct FanReport {
  std::vector<FanWavelength> wavelengths;
};

// c0 + c1 t + ... + c6 t^6.
double evaluate_fan_polynomial(const std::array<double, 7>& coefficients, double t);

// Reads the lines of a job-4 report; throws ReportError on the first line
// that breaks its layout.
FanReport parse_fan_report(const std::vector<std::string>& lines);

}  // namespace plot
