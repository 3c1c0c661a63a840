/*
 * Copies what the pictures need out of the engine's global model into a plain LensSketch, which
 * then no longer depends on that model. Loading goes through the same global state, so it replaces
 * the prescription the engine held before.
 */
#include "plot/lens_sketch.h"

#include <cstdio>

#include "input/prescription_loader.h"
#include "optics/optical_model.h"

namespace plot {

// A wavelength without an index counts as no mirror. Only spheres, which include planes of zero
// curvature, can be one.
bool SurfaceSketch::mirror_at(std::size_t wavelength) const {
  return shape == SurfaceShape::Sphere && wavelength < index_after.size() && index_after[wavelength] < 0.0;
}

bool SurfaceSketch::mirror() const {
  for (std::size_t w = 0; w < index_after.size(); ++w) {
    if (mirror_at(w)) return true;
  }
  return false;
}

LensSketch sketch_from_model() {
  using optics::model;
  // Must come first, as the vertex positions in ZV are read below.
  optics::compute_vertex_positions();
  LensSketch sketch;
  const int nwave = model.NWAVE < 0 ? 0 : model.NWAVE;
  for (int w = 0; w < nwave; ++w) sketch.wavelengths_nm.push_back(model.WAVE[w]);
  for (int k = 0; k < model.NUMB; ++k) {
    SurfaceSketch surface;
    surface.shape = model.KIND[k] == optics::kIdealLens     ? SurfaceShape::IdealLens
                    : model.KIND[k] == optics::kTiltedPlane ? SurfaceShape::TiltedPlane
                                                            : SurfaceShape::Sphere;
    surface.curvature = model.CURV[k];
    surface.sx = model.SX[k];
    // ZV and D are shifted by one: surface 3 takes ZV[2] and D[2].
    surface.vertex_z = k == 0 ? 0.0 : model.ZV[k - 1];
    surface.focal_length = k == 0 ? 0.0 : model.D[k - 1];
    for (int w = 0; w < nwave; ++w) surface.index_after.push_back(model.NTAB[w][k]);
    sketch.surfaces.push_back(surface);
  }
  sketch.job = model.JOB;
  sketch.nscan = model.NSCAN;
  sketch.scan_mode = model.SCANMODE;
  return sketch;
}

bool load_lens_sketch(LensSketch& sketch, std::string& problem) {
  // Opened only to test that it can be read; on failure neither the model nor `sketch` has been
  // touched.
  std::FILE* file = std::fopen(input::kPrescriptionFile, "rb");
  if (file == nullptr) {
    problem = std::string("cannot read the prescription \"") + input::kPrescriptionFile + "\"";
    return false;
  }
  std::fclose(file);
  input::load_prescription();
  sketch = sketch_from_model();
  return true;
}

}  // namespace plot
