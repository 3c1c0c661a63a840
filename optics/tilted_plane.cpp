// A refracting plane z = z0 + sx*x + sy*y through the axis point (0, 0, z0),
// with sx = SX[i+1], sy = SY[i+1]. There is no mirror case, and the indices
// enter Snell's law with their stored signs.
#include <cmath>

#include "optics/surface_lanes.h"
#include "optics/trace_failure.h"

namespace optics {

template <int L>
void trace_tilted_plane_lanes(const Lanes<L>& lanes, int i) {
  double tU[L];
  double tV[L];
  Vector3 n[L];
  Vector3 k[L];
  for (int l = 0; l < L; ++l) tU[l] = std::tan(lanes.r[l]->U[i]);
  for (int l = 0; l < L; ++l) tV[l] = std::tan(lanes.r[l]->V[i]);
  for (int l = 0; l < L; ++l) {
    const SurfaceView& s = *lanes.s[l];
    RayRecord& ray = *lanes.r[l];
    const double sx = s.SX[i + 1];
    const double sy = s.SY[i + 1];
    const double z0 = s.ZV[i];
    const double zh = ((ray.Z[i] * tU[l] + ray.X[i]) * sx + z0 + (ray.Z[i] * tV[l] + ray.Y[i]) * sy) /
                      (sx * tU[l] + 1 + sy * tV[l]);
    store_hit_point(ray, i, zh, tU[l], tV[l]);
    const double P = std::sqrt(sx * sx + sy * sy + 1);
    n[l] = Vector3{-(sx / P), -(sy / P), 1 / P};
    k[l] = direction_from_tangents(tU[l], tV[l]);
  }
  double theta1[L];
  double s1[L];
  double c1[L];
  double q[L];
  for (int l = 0; l < L; ++l) {
    const double d = std::fabs(k[l].x * n[l].x + k[l].y * n[l].y + k[l].z * n[l].z);
    // Tested as d < 1, unlike the sphere's d > 1: a NaN d gives the angle 0
    // here and NaN there. Both are kept, so the two guards must stay apart.
    theta1[l] = d < 1 ? std::acos(d) : 0.0;
  }
  for (int l = 0; l < L; ++l) s1[l] = std::sin(theta1[l]);
  for (int l = 0; l < L; ++l) c1[l] = std::cos(theta1[l]);
  for (int l = 0; l < L; ++l) {
    q[l] = lanes.s[l]->NCUR[i] * s1[l] / lanes.s[l]->NCUR[i + 1];
    if (q[l] > 1 || q[l] < -1) lanes.r[l]->FAIL[i + 1] = kTotallyReflected;
  }
  refract_lanes<L>(lanes, i, k, n, theta1, s1, c1, q);
}

#define OPTICS_TILTED_PLANE_INSTANCE(L) template void trace_tilted_plane_lanes<L>(const Lanes<L>& lanes, int i);
OPTICS_FOR_EACH_LANE_COUNT(OPTICS_TILTED_PLANE_INSTANCE)

void trace_tilted_plane(const SurfaceView& surfaces, RayRecord& ray, int i) {
  trace_tilted_plane_lanes<1>(one_lane(surfaces, ray), i);
}

}  // namespace optics
