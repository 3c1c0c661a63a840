// A sphere of curvature c = CURV[i+1] with its vertex at z0 = ZV[i], its
// centre at (ex, ey, z0 + 1/c), or the plane z = z0 when c = 0. A negative
// index after it makes it a mirror; the trace then goes on in the frame
// mirrored at the vertex plane, so later surfaces again lie at larger z.
#include <cmath>

#include "optics/ray_trace.h"
#include "optics/refraction.h"

namespace optics {

namespace {

// Angle between the direction and the normal. Rounding can push |k.n| just
// past 1 (an axial ray on a centred curved mirror); the angle is then 0.
// Tested as d > 1, so a NaN d stays NaN; the tilted plane's guard differs.
double incidence_angle(const Vector3& k, const Vector3& n) {
  const double d = std::fabs(k.x * n.x + k.y * n.y + k.z * n.z);
  return d > 1 ? 0.0 : std::acos(d);
}

}  // namespace

void trace_sphere(const SurfaceView& surfaces, RayRecord& ray, int i) {
  const double c = surfaces.CURV[i + 1];
  const double ex = surfaces.SX[i + 1];
  const double ey = surfaces.SY[i + 1];
  const double z0 = surfaces.ZV[i];
  const double N1 = surfaces.NCUR[i];
  const double N2 = surfaces.NCUR[i + 1];

  const double tU = std::tan(ray.U[i]);
  const double tV = std::tan(ray.V[i]);
  // Along the ray: x(z) - ex = ax - z*tU, y(z) - ey = by - z*tV.
  const double ax = ray.Z[i] * tU + ray.X[i] - ex;
  const double by = ray.Z[i] * tV + ray.Y[i] - ey;

  double zh;
  if (c == 0) {
    zh = z0;
  } else {
    const double A = tU * tU + 1 + tV * tV;
    const double B = -2 * (1 / c + z0 + ax * tU + by * tV);
    const double C = 2 * z0 / c + z0 * z0 + ax * ax + by * by;
    const double discriminant = B * B - 4 * A * C;
    // The root on the vertex side of the sphere.
    if (c > 0) {
      zh = (-B - std::sqrt(discriminant)) / (2 * A);
    } else {
      zh = (std::sqrt(discriminant) - B) / (2 * A);
    }
  }

  store_hit_point(ray, i, zh, tU, tV);

  // Unit normal at the hit point, towards +z near the vertex for either sign of c.
  Vector3 n{(ex - ray.X[i + 1]) * c, (ey - ray.Y[i + 1]) * c, c == 0 ? 1.0 : (z0 - zh + 1 / c) * c};
  const Vector3 k = direction_from_tangents(tU, tV);

  if (N2 < 0) {
    // Reflection: k' = 2(k.n)n - k, the reflected direction reversed.
    const double theta = incidence_angle(k, n);
    const double G = 2 * std::sin(theta);
    const double ctheta = std::cos(theta);
    const Vector3 w{ctheta * n.x - k.x, ctheta * n.y - k.y, ctheta * n.z - k.z};
    const Vector3 kr = turn_direction(k, w, G);
    ray.Z[i + 1] = 2 * z0 - zh;
    ray.U[i + 1] = std::atan(kr.x / kr.z);
    ray.V[i + 1] = std::atan(kr.y / kr.z);
    return;
  }

  // Rounding can lift the normal's z a hair above 1 near the vertex: the
  // refraction uses it limited to 1, the reflection above as computed.
  if (n.z > 1) n.z = 1;
  const double theta1 = incidence_angle(k, n);
  const double s1 = std::sin(theta1);
  const double c1 = std::cos(theta1);
  // After a mirror the stored incoming index is negative: use its magnitude.
  double q = N1 * s1 / N2;
  if (N1 <= 0) q = -q;
  const Vector3 kr = refract_direction(k, n, theta1, s1, c1, q);
  ray.U[i + 1] = -std::atan(kr.x / kr.z);
  ray.V[i + 1] = -std::atan(kr.y / kr.z);
}

}  // namespace optics
