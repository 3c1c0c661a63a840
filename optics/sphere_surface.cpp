// A sphere of curvature c = CURV[i+1] with its vertex at z0 = ZV[i], its
// centre at (ex, ey, z0 + 1/c), or the plane z = z0 when c = 0. A negative
// index after it makes it a mirror; the trace then goes on in the frame
// mirrored at the vertex plane, so later surfaces again lie at larger z.
#include <cmath>

#include "optics/surface_lanes.h"
#include "optics/trace_failure.h"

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

template <int L>
void bend_at_curved_surface_lanes(const Lanes<L>& lanes, int i, const Vector3* k, Vector3* n, const double* z0,
                                  const double* zh, const double* N1, const double* N2) {
  if (N2[0] < 0) {
    // Reflection: k' = 2(k.n)n - k, the reflected direction reversed.
    double theta[L];
    double G[L];
    double ctheta[L];
    Vector3 kr[L];
    for (int l = 0; l < L; ++l) theta[l] = incidence_angle(k[l], n[l]);
    for (int l = 0; l < L; ++l) G[l] = 2 * std::sin(theta[l]);
    for (int l = 0; l < L; ++l) ctheta[l] = std::cos(theta[l]);
    for (int l = 0; l < L; ++l) {
      const Vector3 w{ctheta[l] * n[l].x - k[l].x, ctheta[l] * n[l].y - k[l].y, ctheta[l] * n[l].z - k[l].z};
      kr[l] = turn_direction(k[l], w, G[l]);
      lanes.r[l]->Z[i + 1] = 2 * z0[l] - zh[l];
    }
    double U[L];
    double V[L];
    for (int l = 0; l < L; ++l) U[l] = std::atan(kr[l].x / kr[l].z);
    for (int l = 0; l < L; ++l) V[l] = std::atan(kr[l].y / kr[l].z);
    for (int l = 0; l < L; ++l) {
      lanes.r[l]->U[i + 1] = U[l];
      lanes.r[l]->V[i + 1] = V[l];
    }
    return;
  }

  // Rounding can lift the normal's z a hair above 1 near the vertex: the
  // refraction uses it limited to 1, the reflection above as computed.
  double theta1[L];
  double s1[L];
  double c1[L];
  double q[L];
  for (int l = 0; l < L; ++l) {
    if (n[l].z > 1) n[l].z = 1;
  }
  for (int l = 0; l < L; ++l) theta1[l] = incidence_angle(k[l], n[l]);
  for (int l = 0; l < L; ++l) s1[l] = std::sin(theta1[l]);
  for (int l = 0; l < L; ++l) c1[l] = std::cos(theta1[l]);
  for (int l = 0; l < L; ++l) {
    // After a mirror the stored incoming index is negative: use its magnitude.
    q[l] = N1[l] * s1[l] / N2[l];
    if (N1[l] <= 0) q[l] = -q[l];
    if (q[l] > 1 || q[l] < -1) lanes.r[l]->FAIL[i + 1] = kTotallyReflected;
  }
  refract_lanes<L>(lanes, i, k, n, theta1, s1, c1, q);
}

template <int L>
void trace_sphere_lanes(const Lanes<L>& lanes, int i) {
  double c[L];
  double ex[L];
  double ey[L];
  double z0[L];
  double N1[L];
  double N2[L];
  for (int l = 0; l < L; ++l) {
    const SurfaceView& s = *lanes.s[l];
    c[l] = s.CURV[i + 1];
    ex[l] = s.SX[i + 1];
    ey[l] = s.SY[i + 1];
    z0[l] = s.ZV[i];
    N1[l] = s.NCUR[i];
    N2[l] = s.NCUR[i + 1];
  }

  double tU[L];
  double tV[L];
  double zh[L];
  for (int l = 0; l < L; ++l) tU[l] = std::tan(lanes.r[l]->U[i]);
  for (int l = 0; l < L; ++l) tV[l] = std::tan(lanes.r[l]->V[i]);
  for (int l = 0; l < L; ++l) {
    const RayRecord& ray = *lanes.r[l];
    // Along the ray: x(z) - ex = ax - z*tU, y(z) - ey = by - z*tV.
    const double ax = ray.Z[i] * tU[l] + ray.X[i] - ex[l];
    const double by = ray.Z[i] * tV[l] + ray.Y[i] - ey[l];
    if (c[l] == 0) {
      zh[l] = z0[l];
    } else {
      const double A = tU[l] * tU[l] + 1 + tV[l] * tV[l];
      const double B = -2 * (1 / c[l] + z0[l] + ax * tU[l] + by * tV[l]);
      const double C = 2 * z0[l] / c[l] + z0[l] * z0[l] + ax * ax + by * by;
      const double discriminant = B * B - 4 * A * C;
      if (discriminant < 0) lanes.r[l]->FAIL[i + 1] = kMissedSurface;
      // The root on the vertex side of the sphere.
      if (c[l] > 0) {
        zh[l] = (-B - std::sqrt(discriminant)) / (2 * A);
      } else {
        zh[l] = (std::sqrt(discriminant) - B) / (2 * A);
      }
    }
  }

  Vector3 n[L];
  Vector3 k[L];
  for (int l = 0; l < L; ++l) {
    RayRecord& ray = *lanes.r[l];
    store_hit_point(ray, i, zh[l], tU[l], tV[l]);
    // Unit normal at the hit point, towards +z near the vertex for either sign of c.
    n[l] = Vector3{(ex[l] - ray.X[i + 1]) * c[l], (ey[l] - ray.Y[i + 1]) * c[l],
                   c[l] == 0 ? 1.0 : (z0[l] - zh[l] + 1 / c[l]) * c[l]};
    k[l] = direction_from_tangents(tU[l], tV[l]);
  }
  bend_at_curved_surface_lanes<L>(lanes, i, k, n, z0, zh, N1, N2);
}

#define OPTICS_SPHERE_INSTANCES(L)                                                                          \
  template void trace_sphere_lanes<L>(const Lanes<L>& lanes, int i);                                        \
  template void bend_at_curved_surface_lanes<L>(const Lanes<L>& lanes, int i, const Vector3* k, Vector3* n, \
                                                const double* z0, const double* zh, const double* N1,       \
                                                const double* N2);
OPTICS_FOR_EACH_LANE_COUNT(OPTICS_SPHERE_INSTANCES)

void trace_sphere(const SurfaceView& surfaces, RayRecord& ray, int i) {
  trace_sphere_lanes<1>(one_lane(surfaces, ray), i);
}

}  // namespace optics
