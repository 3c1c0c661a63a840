// Sheets shared by the tests that drive the engine through its flag file.
#pragma once

#include <string>

#include "support/lens_fixture.h"
#include "support/test_support.h"

namespace control_test {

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

}  // namespace control_test
