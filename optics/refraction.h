// The turn of a ray's direction at a refracting surface, shared by the sphere
// and the tilted plane once each has found its normal and incidence angle.
#pragma once

namespace optics {

struct Vector3 {
  double x;
  double y;
  double z;
};

struct RayRecord;

// Stores the hit point at axial position zh of the straight ray that leaves
// surface i with slope tangents tU, tV as surface i+1.
void store_hit_point(RayRecord& ray, int i, double zh, double tU, double tV);

// Unit direction of a ray with angles whose tangents are tU and tV:
// (-tU, -tV, 1) / sqrt(tU^2 + 1 + tV^2).
Vector3 direction_from_tangents(double tU, double tV);

// k' from the incoming unit direction k, the unit normal n, the incidence
// angle theta1 (with its sine and cosine) and the sine q of the refracted
// angle. The result lies in the plane of k and n at angle asin(q) from n.
Vector3 refract_direction(const Vector3& k, const Vector3& n, double theta1, double s1, double c1, double q);

// Moves k by the distance G along w; k itself where w has no length.
Vector3 turn_direction(const Vector3& k, const Vector3& w, double G);

}  // namespace optics
