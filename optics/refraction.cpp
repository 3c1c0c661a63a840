/*
 * Carries a ray to its hit point and turns it there by Snell's law. The sphere and the tilted
 * plane first call store_hit_point and direction_from_tangents; refract_lanes then takes their k
 * and n, moves k with turn_direction and writes U and V of surface i+1.
 */
#include "optics/refraction.h"

#include <cmath>

#include "optics/surface_lanes.h"

namespace optics {

void store_hit_point(RayRecord& ray, int i, double zh, double tU, double tV) {
  ray.Z[i + 1] = zh;
  const double dz = zh - ray.Z[i];
  // A positive tangent lowers X as z grows: from X = 1, Z = 0 with tU = 0.1, zh = 2 gives X = 0.8.
  ray.X[i + 1] = ray.X[i] - dz * tU;
  ray.Y[i + 1] = ray.Y[i] - dz * tV;
}

Vector3 direction_from_tangents(double tU, double tV) {
  const double L = std::sqrt(tU * tU + 1 + tV * tV);
  const double kz = 1 / L;
  return Vector3{-(kz * tU), -(kz * tV), kz};
}

Vector3 turn_direction(const Vector3& k, const Vector3& w, double G) {
  const double W = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
  // At normal incidence w is zero and G / W would be 0 / 0. A NaN W fails this test, so it carries
  // on into the result.
  if (W == 0) return k;
  return Vector3{k.x + w.x * G / W, k.y + w.y * G / W, k.z + w.z * G / W};
}

template <int L>
void refract_lanes(const Lanes<L>& lanes, int i, const Vector3* k, const Vector3* n, const double* theta1,
                   const double* s1, const double* c1, const double* q) {
  double theta2[L];
  double s2[L];
  double c2[L];
  double T[L];
  Vector3 kr[L];
  for (int l = 0; l < L; ++l) theta2[l] = std::asin(q[l]);
  for (int l = 0; l < L; ++l) s2[l] = std::sin(theta2[l]);
  for (int l = 0; l < L; ++l) c2[l] = std::cos(theta2[l]);
  // The chord from k to k', extended, meets the line of n at s * T + c, the same point from either
  // angle; w runs along that chord, from k towards k'.
  for (int l = 0; l < L; ++l) T[l] = std::tan((theta2[l] + theta1[l]) * 0.5);
  for (int l = 0; l < L; ++l) {
    // G is the distance between the incoming and outgoing unit directions.
    const double G = std::sqrt((s1[l] - s2[l]) * (s1[l] - s2[l]) + (c1[l] - c2[l]) * (c1[l] - c2[l]));
    Vector3 w;
    if (theta1[l] > theta2[l]) {  // bends towards the normal
      const double a = T[l] * s2[l] + c2[l];
      w = Vector3{a * n[l].x - k[l].x, a * n[l].y - k[l].y, a * n[l].z - k[l].z};
    } else {
      const double b = T[l] * s1[l] + c1[l];
      w = Vector3{k[l].x - b * n[l].x, k[l].y - b * n[l].y, k[l].z - b * n[l].z};
    }
    kr[l] = turn_direction(k[l], w, G);
  }
  double U[L];
  double V[L];
  // Undoes direction_from_tangents, whose x and y carry the minus sign.
  for (int l = 0; l < L; ++l) U[l] = -std::atan(kr[l].x / kr[l].z);
  for (int l = 0; l < L; ++l) V[l] = -std::atan(kr[l].y / kr[l].z);
  for (int l = 0; l < L; ++l) {
    lanes.r[l]->U[i + 1] = U[l];
    lanes.r[l]->V[i + 1] = V[l];
  }
}

#define OPTICS_REFRACTION_INSTANCE(L)                                                              \
  template void refract_lanes<L>(const Lanes<L>& lanes, int i, const Vector3* k, const Vector3* n, \
                                 const double* theta1, const double* s1, const double* c1, const double* q);
OPTICS_FOR_EACH_LANE_COUNT(OPTICS_REFRACTION_INSTANCE)

}  // namespace optics
