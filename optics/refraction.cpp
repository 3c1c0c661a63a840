/*
 * Supplies the vector steps of a surface crossing: store the hit point, form the unit direction,
 * then turn it. refract_direction finds the direction and length of the turn, and turn_direction
 * applies it to k.
 */
#include "optics/refraction.h"

#include <cmath>

#include "optics/optical_model.h"

namespace optics {

void store_hit_point(RayRecord& ray, int i, double zh, double tU, double tV) {
  ray.Z[i + 1] = zh;
  const double dz = zh - ray.Z[i];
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
  // At normal incidence w can vanish; returning k avoids 0/0.
  if (W == 0) return k;
  return Vector3{k.x + w.x * G / W, k.y + w.y * G / W, k.z + w.z * G / W};
}

Vector3 refract_direction(const Vector3& k, const Vector3& n, double theta1, double s1, double c1, double q) {
  // Total reflection gives |q| > 1: theta2 is NaN, and so is every component of the result.
  const double theta2 = std::asin(q);
  const double s2 = std::sin(theta2);
  const double c2 = std::cos(theta2);
  // G is the distance between the incoming and outgoing unit directions.
  const double G = std::sqrt((s1 - s2) * (s1 - s2) + (c1 - c2) * (c1 - c2));
  const double T = std::tan((theta2 + theta1) * 0.5);
  Vector3 w;
  if (theta1 > theta2) {  // bends towards the normal
    const double a = T * s2 + c2;
    w = Vector3{a * n.x - k.x, a * n.y - k.y, a * n.z - k.z};
  } else {
    const double b = T * s1 + c1;
    w = Vector3{k.x - b * n.x, k.y - b * n.y, k.z - b * n.z};
  }
  return turn_direction(k, w, G);
}

}  // namespace optics
