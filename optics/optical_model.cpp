/*
 * Holds the shared model and refills two arrays derived from it, the current indices and the
 * vertex positions, which go stale when their sources change.
 */
#include "optics/optical_model.h"

namespace optics {

OpticalModel model{};

void load_wavelength(int w) {
  for (int k = 0; k < model.NUMB; ++k) model.NCUR[k] = model.NTAB[w][k];
}

void accumulate_vertex_positions(const double* spacings, double* vertices, int count) {
  if (count < 1) return;
  vertices[0] = spacings[0];
  for (int k = 1; k < count; ++k) vertices[k] = vertices[k - 1] + spacings[k];
}

void compute_vertex_positions() { accumulate_vertex_positions(model.D, model.ZV, model.NUMB); }

}  // namespace optics
