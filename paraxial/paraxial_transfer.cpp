/*
 * Steps a paraxial ray from surface to surface, and builds the matrix of a whole run by sending
 * two basis rays through those steps.
 */
#include "paraxial/paraxial_transfer.h"

#include <cmath>

#include "optics/surface_kinds.h"

namespace paraxial {

double medium_index(const optics::SurfaceView& surfaces, int k) { return std::fabs(surfaces.NCUR[k]); }

ParaxialRay transfer_segment(const optics::SurfaceView& surfaces, int i, ParaxialRay ray) {
  const int next = i + 1;
  const double n = medium_index(surfaces, i);
  const double n_after = surfaces.NCUR[next];
  switch (optics::traits_of(optics::surface_kind_at(surfaces, next)).paraxial) {
    case optics::ParaxialRole::IdealLens: {
      const double f = surfaces.D[i];
      // D[i] is a focal length here, not a distance, so no straight path is added.
      return {f * ray.u, -ray.y / f};
    }
    case optics::ParaxialRole::AsFlat: {
      const double y = ray.y + surfaces.D[i] * ray.u;
      return {y, n * ray.u / std::fabs(n_after)};
    }
    case optics::ParaxialRole::Curved: {
      const double y = ray.y + surfaces.D[i] * ray.u;
      const double c = optics::paraxial_curvature(surfaces, next);
      // Must precede the refraction formula, which expects a positive index. Height 1, slope 0 and
      // c = -0.01 leave with slope -0.02.
      if (n_after < 0) return {y, ray.u + 2 * c * y};
      return {y, (n * ray.u - y * c * (n_after - n)) / n_after};
    }
  }
  return ray;
}

// The step is linear, so rays (1, 0) and (0, 1) give the matrix columns.
Transfer transfer_to_surface(const optics::SurfaceView& surfaces, int k) {
  ParaxialRay height{1, 0};
  ParaxialRay slope{0, 1};
  for (int i = 0; i < k; ++i) {
    height = transfer_segment(surfaces, i, height);
    slope = transfer_segment(surfaces, i, slope);
  }
  return {height.y, slope.y, height.u, slope.u};
}

}  // namespace paraxial
