/*
 * Works out aperture, pupils and image height by two routes. Real rays traced to the image give
 * the numerical aperture and F-number, while paraxial rays carried to surface NUMB-2 give the exit
 * pupil.
 */
#include "paraxial/pupil_data.h"

#include <cmath>

#include "paraxial/field_curves.h"
#include "paraxial/paraxial_transfer.h"
#include "paraxial/real_ray.h"

namespace paraxial {

namespace {

// Stops just after surface NUMB-2: with NUMB 7 the last step is i = 4, arriving at surface 5.
ParaxialRay to_last_surface(const optics::SurfaceView& surfaces, ParaxialRay ray) {
  for (int i = 0; i + 2 < surfaces.NUMB; ++i) ray = transfer_segment(surfaces, i, ray);
  return ray;
}

// The angle between two unit vectors, well conditioned at any size.
double angle_between(const RealRay& a, const RealRay& b) {
  const double cx = a.l * b.m - a.m * b.l;
  const double cy = a.m * b.k - a.k * b.m;
  const double cz = a.k * b.l - a.l * b.k;
  return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), a.k * b.k + a.l * b.l + a.m * b.m);
}

}  // namespace

PupilData compute_pupil_data(const optics::SurfaceView& surfaces, const input::FieldPoint& central,
                             const FieldGeometry& g, double scan_x, double scan_u) {
  PupilData d{};
  // The sheet's angles run against the slopes, so U0 = 0.1 gives sx of about -0.1003. The marginal
  // ray must keep this sign, with scan_u added to the angle before the tangent is taken.
  const double sx = -std::tan(central.U0);
  const double sy = -std::tan(central.V0);
  const RealRay chief = trace_to_image(surfaces, ray_from_slopes(central.X0, central.Y0, sx, sy));
  const RealRay marginal = g.object_at_infinity
                               ? ray_from_slopes(central.X0 + scan_x, central.Y0, sx, sy)
                               : ray_from_slopes(central.X0, central.Y0, -std::tan(central.U0 + scan_u), sy);
  const double n_image = medium_index(surfaces, surfaces.NUMB - 2);
  d.na = n_image * std::sin(angle_between(trace_to_image(surfaces, marginal), chief));
  d.fno = 1 / (2 * d.na);

  d.entrance_pupil_z = g.pupil_z;
  d.entrance_pupil_diameter = g.object_at_infinity ? 2 * scan_x : 2 * std::fabs(g.pupil_z) * std::tan(scan_u);

  // The pupil centre's image: a ray through the axis at z_ep, or parallel
  // to the axis when the pupil is at infinity.
  const ParaxialRay through_pupil = to_last_surface(surfaces, std::isinf(g.pupil_z) ? ParaxialRay{1, 0}
                                                                                    : ParaxialRay{-g.pupil_z, 1});
  const double last_spacing = surfaces.D[surfaces.NUMB - 2];
  // Where the straight line y + z u reaches zero: y = 2 and u = -0.1 give 20. With a last spacing
  // of 25 the pupil then lies at -5, in front of the image surface.
  const double exit_from_last = -through_pupil.y / through_pupil.u;
  d.exit_pupil_z = exit_from_last - last_spacing;
  const ParaxialRay marginal_paraxial = to_last_surface(surfaces, g.object_at_infinity
                                                                      ? ParaxialRay{scan_x, 0}
                                                                      : ParaxialRay{0, std::tan(scan_u)});
  // The marginal ray is extended to the exit pupil from surface NUMB-2, so it needs exit_from_last
  // and not exit_pupil_z.
  d.exit_pupil_diameter = 2 * std::fabs(marginal_paraxial.y + exit_from_last * marginal_paraxial.u);
  d.paraxial_image_height = paraxial_image_height(surfaces, g, 1);
  return d;
}

}  // namespace paraxial
