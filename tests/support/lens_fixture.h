// A lens system and a ray set for a test, described once and used two ways:
// loaded straight into the process-wide model, or saved as the two sheets
// "IN_FM.txt" and "IN_FM2.txt" in the front end's cell layout, for runs
// through the loaders, lens-run or the engine. The folder fixtures adapt
// their own short row types to these.
#pragma once

#include <string>
#include <vector>

#include "optics/optical_model.h"
#include "support/test_support.h"

namespace test_support {

// One row of the surface table.
struct LensSurface {
  int kind = optics::kSphere;
  double curv = 0;  // 1/mm
  double d = 0;     // mm, to the next surface
  std::string tag;
  int link = 0;
  std::vector<double> index;  // after the surface, one per wavelength
  double sx = 0;
  double sy = 0;
};

// What the prescription holds.
struct Lens {
  int job = 1;
  int scan_mode = 0;
  int nscan = 0;
  double scanx = 0;
  double scanu = 0;
  double x0 = 0;  // the central ray
  double y0 = 0;
  double u0 = 0;
  double v0 = 0;
  int di1 = 0;
  int di2 = 0;
  std::vector<double> waves;    // nm
  std::vector<double> weights;  // one per wavelength
  std::vector<LensSurface> surfaces;
};

// One ray of the ray set: its start and its targets.
struct SetRay {
  double x0, y0, u0, v0;
  double xt, yt, ut, vt;
};

// What the settings sheet holds.
struct Settings {
  int niter = 3;
  double delta = 1e-5;
  double wpos = 1;
  double wang = 0;
  int ninner = 1;
  int nline = 0;
  double dstep = 0.1;
  std::vector<SetRay> rays;
};

// Writes into the model every field that load_prescription would read from
// prescription_sheet(lens), and nothing else: no variable numbering, no
// vertex positions, the rest of the model as it was.
void load_lens(const Lens& lens);

// The same for load_settings and settings_sheet(settings).
void load_ray_set(const Settings& settings);

Sheet prescription_sheet(const Lens& lens);
Sheet settings_sheet(const Settings& settings);

// Saves the sheets as "IN_FM.txt" and "IN_FM2.txt" in `dir`.
void save_prescription(const ScratchDir& dir, const Lens& lens);
void save_settings(const ScratchDir& dir, const Settings& settings);

}  // namespace test_support
