/*
 * Turns the engine's global optical model into a standalone sketch for drawing. Loading tests that
 * the prescription opens, has the engine's loader run, then copies the model surface by surface.
 * The variable lookups work only from the flags set during that copy, so they stay valid if the
 * model changes later.
 */
#include "plot/read/lens_sketch.h"

#include <cerrno>
#include <cstring>

#include "input/prescription_loader.h"
#include "optics/optical_model.h"
#include "input/surface_labels.h"
#include "platform/file_access.h"

namespace plot {

// Counts variable surfaces until `index` have been passed: with variables on surfaces 1, 3 and 4,
// index 1 gives 3 and index 3 gives -1.
int LensSketch::variable_surface(int index) const {
  int seen = 0;
  for (std::size_t k = 0; k < surfaces.size(); ++k) {
    if (!surfaces[k].variable) continue;
    if (seen == index) return static_cast<int>(k);
    ++seen;
  }
  return -1;
}

int LensSketch::variable_count() const {
  int count = 0;
  for (const SurfaceSketch& s : surfaces) count += s.variable ? 1 : 0;
  return count;
}

int LensSketch::optimised_variable_count() const {
  // The image surface is the last entry; the empty test must come first because back() needs an
  // element.
  const bool image_varies = !surfaces.empty() && surfaces.back().variable;
  return variable_count() - (image_varies ? 1 : 0);
}

LensSketch sketch_from_model() {
  using optics::model;
  optics::compute_vertex_positions();
  LensSketch sketch;
  const int nwave = model.NWAVE < 0 ? 0 : model.NWAVE;
  for (int w = 0; w < nwave; ++w) sketch.wavelengths_nm.push_back(model.WAVE[w]);
  for (int k = 0; k < model.NUMB; ++k) {
    SurfaceSketch surface;
    surface.kind = model.KIND[k];
    surface.curvature = model.CURV[k];
    surface.terms = model.ASPH[k];
    surface.sx = model.SX[k];
    // ZV and D are read one place back, so surface 3 takes ZV[2] and D[2]; surface 0 has no
    // predecessor and gets zeros.
    surface.vertex_z = k == 0 ? 0.0 : model.ZV[k - 1];
    surface.spacing_before = k == 0 ? 0.0 : model.D[k - 1];
    surface.spacing_after = model.D[k];
    // The loader numbers a variable on every surface, the image surface too.
    const input::TagRole role = input::tag_role(k);
    surface.variable = role == input::TagRole::Variable;
    if (role == input::TagRole::PickUp || role == input::TagRole::NegatedPickUp) surface.follows = model.LINK[k];
    surface.negated = role == input::TagRole::NegatedPickUp;
    // NTAB is indexed by wavelength first; copying in this order keeps index_after[w] in step with
    // wavelengths_nm[w].
    for (int w = 0; w < nwave; ++w) surface.index_after.push_back(model.NTAB[w][k]);
    sketch.surfaces.push_back(surface);
  }
  sketch.job = model.JOB;
  sketch.searched_spacings[0] = model.DI1;
  sketch.searched_spacings[1] = model.DI2;
  return sketch;
}

// On failure `sketch` is left untouched; on success `problem` is.
bool load_lens_sketch(LensSketch& sketch, std::string& problem) {
  const char* why = nullptr;
  std::FILE* file = platform::open_for_reading(input::kPrescriptionFile, &why);
  if (file == nullptr) {
    problem = std::string("cannot read the prescription \"") + input::kPrescriptionFile +
              "\": " + (why != nullptr ? why : std::strerror(errno));
    return false;
  }
  // The handle only proves that the file opens; the loader is not given it.
  platform::close_file(file);
  input::load_prescription();
  sketch = sketch_from_model();
  return true;
}

}  // namespace plot
