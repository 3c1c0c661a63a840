// The scans of jobs 1 and 4 around the central ray.
#pragma once

namespace reports {

// The SCANMODE codes of the prescription. Each job says what it does with
// any other code.
constexpr int kPositionScan = 1;  // the start point moves by up to SCANX in x and y
constexpr int kAngleScan = 2;     // the start angles move by up to SCANU in U and V

// (step * half_width) / half_count, the shift of scan step `step` of a scan
// with `half_count` steps on either side. A half-count of 0 scans only the
// central ray, with no shift (not 0/0).
double scan_shift(long long step, double half_width, int half_count);

}  // namespace reports
