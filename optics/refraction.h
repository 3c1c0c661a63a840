// The pieces of a ray's turn at a surface, shared by the surfaces once each
// has found its hit point and normal. The refraction itself (refract_lanes,
// surface_lanes.h) takes the incoming unit direction k, the unit normal n,
// the incidence angle theta1 (with its sine and cosine) and the sine q of the
// refracted angle; k' lies in the plane of k and n at angle asin(q) from n.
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

// Moves k by the distance G along w; k itself where w has no length.
Vector3 turn_direction(const Vector3& k, const Vector3& w, double G);

}  // namespace optics
