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

}  // namespace control_test
