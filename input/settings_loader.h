// The optimisation settings and ray set "IN_FM2.txt": a sheet of 25 columns
// by 150 rows with cells of 100 bytes, read first by jobs 2, 3, 5 and 6.
//
// Cell map (column, row):
//   (2,2) NITER  (2,3) DELTA  (2,4) NRAY (at most 101)  (2,5) WPOS
//   (2,6) WANG   (2,7) NINNER (2,8) NLINE               (2,9) DSTEP
//   row 15+r, ray r: (1) X0 (2) Y0 (3) U0 (4) V0 (5) XT (6) YT (7) UT (8) VT
// The ray columns run X, Y, U, V, unlike the prescription's central ray.
#pragma once

namespace input {

constexpr const char* kSettingsFile = "IN_FM2.txt";
constexpr int kSettingsColumns = 25;
constexpr int kSettingsRows = 150;
constexpr int kSettingsCellWidth = 100;

void load_settings();

}  // namespace input
