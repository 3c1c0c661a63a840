#include "paraxial/field_curves.h"

#include <cmath>

#include "paraxial/paraxial_transfer.h"
#include "paraxial/real_ray.h"

namespace paraxial {

namespace {

// Half the separation of the focus pair, in pupil radii.
constexpr double kPairHalfSeparation = 5e-5;

// Where two image-space rays meet in their components along (vx, vy): the
// axial distance from z_ref.
double meeting_distance(const RealRay& a, const RealRay& b, double vx, double vy, double z_ref) {
  const double slope_a = (a.k * vx + a.l * vy) / a.m;
  const double slope_b = (b.k * vx + b.l * vy) / b.m;
  const double at_a = a.x * vx + a.y * vy + (z_ref - a.z) * slope_a;
  const double at_b = b.x * vx + b.y * vy + (z_ref - b.z) * slope_b;
  return -(at_a - at_b) / (slope_a - slope_b);
}

// The focus of the chief ray's neighbours displaced along (vx, vy) in the
// pupil: in start position at infinity, in slope on the start plane.
double focus_along(const optics::SurfaceView& surfaces, const FieldGeometry& g, const ChiefRayStart& c, double step,
                   double vx, double vy, double z_ref) {
  const double dx = step * vx;
  const double dy = step * vy;
  RealRay plus;
  RealRay minus;
  if (g.object_at_infinity) {
    plus = ray_from_slopes(c.x + dx, c.y + dy, c.slope_x, c.slope_y);
    minus = ray_from_slopes(c.x - dx, c.y - dy, c.slope_x, c.slope_y);
  } else {
    plus = ray_from_slopes(c.x, c.y, c.slope_x + dx, c.slope_y + dy);
    minus = ray_from_slopes(c.x, c.y, c.slope_x - dx, c.slope_y - dy);
  }
  return meeting_distance(trace_to_image(surfaces, plus), trace_to_image(surfaces, minus), vx, vy, z_ref);
}

}  // namespace

double paraxial_image_height(const optics::SurfaceView& surfaces, const FieldGeometry& g, double fraction) {
  const ChiefRayStart c = chief_ray_start(g, fraction);
  ParaxialRay ray{c.x * g.ex + c.y * g.ey, c.slope_x * g.ex + c.slope_y * g.ey};
  for (int i = 0; i + 1 < surfaces.NUMB; ++i) ray = transfer_segment(surfaces, i, ray);
  return ray.y;
}

FieldCurvePoint field_curve_point(const optics::SurfaceView& surfaces, const FieldGeometry& g, double pupil_radius,
                                  double fraction) {
  FieldCurvePoint p{};
  p.fraction = fraction;
  p.field = g.object_at_infinity ? fraction * g.largest_angle : fraction * g.largest_height;
  const ChiefRayStart c = chief_ray_start(g, fraction);
  const RealRay chief = trace_to_image(surfaces, ray_from_slopes(c.x, c.y, c.slope_x, c.slope_y));
  p.chief_height = chief.x * g.ex + chief.y * g.ey;
  p.paraxial_height = paraxial_image_height(surfaces, g, fraction);
  // On the axis (the first point, or every point of a field set without a
  // field off the axis) there is no height to compare: 0.
  p.distortion_percent = fraction == 0 || p.field == 0 ? 0.0
                                                       : 100 * (p.chief_height - p.paraxial_height) / p.paraxial_height;
  const double step = kPairHalfSeparation * pupil_radius;
  p.tangential_focus = focus_along(surfaces, g, c, step, g.ex, g.ey, chief.z);
  p.sagittal_focus = focus_along(surfaces, g, c, step, -g.ey, g.ex, chief.z);
  return p;
}

}  // namespace paraxial
