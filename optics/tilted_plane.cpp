// A refracting plane z = z0 + sx*x + sy*y through the axis point (0, 0, z0),
// with sx = SX[i+1], sy = SY[i+1]. There is no mirror case, and the indices
// enter Snell's law with their stored signs.
#include <cmath>

#include "optics/ray_trace.h"
#include "optics/refraction.h"

namespace optics {

void trace_tilted_plane(const SurfaceView& surfaces, RayRecord& ray, int i) {
  const double sx = surfaces.SX[i + 1];
  const double sy = surfaces.SY[i + 1];
  const double z0 = surfaces.ZV[i];
  const double N1 = surfaces.NCUR[i];
  const double N2 = surfaces.NCUR[i + 1];

  const double tU = std::tan(ray.U[i]);
  const double tV = std::tan(ray.V[i]);
  const double zh = ((ray.Z[i] * tU + ray.X[i]) * sx + z0 + (ray.Z[i] * tV + ray.Y[i]) * sy) / (sx * tU + 1 + sy * tV);
  store_hit_point(ray, i, zh, tU, tV);

  const double P = std::sqrt(sx * sx + sy * sy + 1);
  const Vector3 n{-(sx / P), -(sy / P), 1 / P};
  const Vector3 k = direction_from_tangents(tU, tV);

  const double d = std::fabs(k.x * n.x + k.y * n.y + k.z * n.z);
  // Tested as d < 1, unlike the sphere's d > 1: a NaN d gives the angle 0
  // here and NaN there. Both are kept, so the two guards must stay apart.
  const double theta1 = d < 1 ? std::acos(d) : 0.0;
  const double s1 = std::sin(theta1);
  const double c1 = std::cos(theta1);
  const double q = N1 * s1 / N2;
  const Vector3 kr = refract_direction(k, n, theta1, s1, c1, q);
  ray.U[i + 1] = -std::atan(kr.x / kr.z);
  ray.V[i + 1] = -std::atan(kr.y / kr.z);
}

}  // namespace optics
