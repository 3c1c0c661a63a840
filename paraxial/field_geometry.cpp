/*
 * Reduces a field set to its largest field and builds chief rays for fractions of it. Direction
 * and pupil position come from that one field, so every fraction lies along the same direction and
 * shares its pupil; the other fields only compete for largest.
 */
#include "paraxial/field_geometry.h"

#include <cmath>
#include <limits>

namespace paraxial {

namespace {

constexpr int kAngleScan = 2;

// 0 for -0, so that a field on an axis prints as 0.
double without_negative_zero(double value) { return value == 0 ? 0.0 : value; }

}  // namespace

FieldGeometry field_geometry(const input::FieldSet& fields, int scan_mode) {
  FieldGeometry g{scan_mode != kAngleScan, 0, 0, 0, 0, 1, 0};
  // Starting below 0 lets a field of size 0 be chosen.
  double largest = -1;
  for (int f = 0; f < fields.count; ++f) {
    const input::FieldPoint& p = fields.field[f];
    const double size = g.object_at_infinity ? std::atan(std::hypot(std::tan(p.U0), std::tan(p.V0)))
                                             : std::hypot(p.X0, p.Y0);
    if (size > largest) {
      largest = size;
      g.largest = f;
    }
  }
  if (fields.count == 0) return g;
  const input::FieldPoint& p = fields.field[g.largest];
  const double sx = -std::tan(p.U0);
  const double sy = -std::tan(p.V0);
  const double ss = sx * sx + sy * sy;
  if (g.object_at_infinity) {
    g.largest_angle = largest;
    if (largest > 0) {
      const double length = std::hypot(sx, sy);
      g.ex = without_negative_zero(sx / length);
      g.ey = without_negative_zero(sy / length);
      // The ray P + z S is nearest the axis at this z. For X0 = -1, sx = 0.1 and no y part it is
      // 0.1 / 0.01 = 10, where x = 0.
      g.pupil_z = without_negative_zero(-(p.X0 * sx + p.Y0 * sy) / ss);
    }
    return g;
  }
  g.largest_height = largest;
  if (largest > 0) {
    g.ex = without_negative_zero(p.X0 / largest);
    g.ey = without_negative_zero(p.Y0 / largest);
  }
  // For an object point on the axis the quotient would be 0, and chief_ray_start would divide by
  // it; infinity selects its parallel ray instead.
  g.pupil_z = largest > 0 && ss > 0 ? without_negative_zero(-(p.X0 * sx + p.Y0 * sy) / ss)
                                    : std::numeric_limits<double>::infinity();
  return g;
}

ChiefRayStart chief_ray_start(const FieldGeometry& g, double fraction) {
  if (g.object_at_infinity) {
    // The fraction scales the angle, not its tangent: half of 0.4 rad gives slope 0.2027, not
    // 0.2114.
    const double t = std::tan(fraction * g.largest_angle);
    const double sx = t * g.ex;
    const double sy = t * g.ey;
    return {-(g.pupil_z * sx), -(g.pupil_z * sy), sx, sy};
  }
  const double h = fraction * g.largest_height;
  const double x = h * g.ex;
  const double y = h * g.ey;
  if (std::isinf(g.pupil_z)) return {x, y, 0, 0};
  return {x, y, -x / g.pupil_z, -y / g.pupil_z};
}

}  // namespace paraxial
