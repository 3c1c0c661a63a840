// Small helpers to set up the process-wide optical model directly, without a
// prescription file, for the optics tests.
#pragma once

#include <vector>

#include "optics/optical_model.h"
#include "support/lens_fixture.h"
#include "literal_surfaces.h"

namespace optics_fixture {

// One row of a lens system as the surface table holds it: surface k's kind,
// curvature and two parameters, the spacing D[k] to the next surface and the
// index of the medium after surface k (negative for a mirror).
struct Row {
  int kind;
  double curv;
  double sx;
  double sy;
  double d;
  double n;
};

// A sphere row without decentre.
inline Row sphere(double curv, double d, double n) { return Row{optics::kSphere, curv, 0, 0, d, n}; }

// Clears the model, enters the rows as surfaces 0..rows.size()-1 with their
// indices in wavelength 0, computes the vertex positions and loads wavelength 0.
inline void load_system(const std::vector<Row>& rows) {
  optics::model = optics::OpticalModel{};
  test_support::Lens lens;
  lens.waves = {0};  // wavelength and weight play no part in a trace
  lens.weights = {0};
  for (const Row& row : rows) lens.surfaces.push_back({row.kind, row.curv, row.d, "", 0, {row.n}, row.sx, row.sy});
  test_support::load_lens(lens);
  optics::compute_vertex_positions();
  optics::load_wavelength(0);
}

inline void set_start_ray(double X, double Y, double U, double V) {
  optics::model.ray.X[0] = X;
  optics::model.ray.Y[0] = Y;
  optics::model.ray.U[0] = U;
  optics::model.ray.V[0] = V;
}

inline literal::RayAt ray_at(int k) {
  const optics::RayRecord& r = optics::model.ray;
  return literal::RayAt{r.X[k], r.Y[k], r.Z[k], r.U[k], r.V[k]};
}

// Fills every entry of the ray record, surface 0 included, with markers.
inline void fill_ray_record(double value, int flag) {
  optics::RayRecord& r = optics::model.ray;
  for (int k = 0; k < optics::kSurfaceCapacity; ++k) {
    r.X[k] = value;
    r.Y[k] = value;
    r.Z[k] = value;
    r.U[k] = value;
    r.V[k] = value;
    r.LFLAG[k] = flag;
  }
}

}  // namespace optics_fixture
