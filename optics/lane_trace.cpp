// The lockstep trace. Each function below is the segment of the same name in
// ray_trace.cpp, ideal_lens.cpp, sphere_surface.cpp, tilted_plane.cpp or
// refraction.cpp, statement for statement, with every statement done for
// lanes 0..L-1 in turn; where a statement calls the math library, consecutive lanes call it
// back to back, and those calls overlap.
#include "optics/lane_trace.h"

#include <cmath>

#include "optics/refraction.h"

namespace optics {

bool lane_tracing = true;

namespace {

// Non-owning pointers to the first L entries of a LaneSet. L is a compile-time constant, so every
// lane loop has a fixed length.
template <int L>
struct Lanes {
  const SurfaceView* s[L];
  RayRecord* r[L];
};

// An aberration-free lens of focal length f = D[i] in every lane.
template <int L>
void ideal_lens_lanes(const Lanes<L>& lanes, int i) {
  double f[L];
  double x[L];
  double y[L];
  double u[L];
  double v[L];
  for (int l = 0; l < L; ++l) f[l] = lanes.s[l]->D[i];
  for (int l = 0; l < L; ++l) x[l] = -(std::sin(lanes.r[l]->U[i]) * f[l]);
  for (int l = 0; l < L; ++l) y[l] = -(std::sin(lanes.r[l]->V[i]) * f[l]);
  for (int l = 0; l < L; ++l) u[l] = std::asin(lanes.r[l]->X[i] / f[l]);
  for (int l = 0; l < L; ++l) v[l] = std::asin(lanes.r[l]->Y[i] / f[l]);
  for (int l = 0; l < L; ++l) {
    RayRecord& ray = *lanes.r[l];
    ray.X[i + 1] = x[l];
    ray.Y[i + 1] = y[l];
    ray.U[i + 1] = u[l];
    ray.V[i + 1] = v[l];
    ray.Z[i + 1] = lanes.s[l]->ZV[i];
  }
}

// The sphere's incidence angle: 0 where rounding pushes |k.n| past 1.
double sphere_incidence_angle(const Vector3& k, const Vector3& n) {
  // The absolute value makes the side the normal points to irrelevant. A NaN d fails the test and
  // stays NaN through acos.
  const double d = std::fabs(k.x * n.x + k.y * n.y + k.z * n.z);
  return d > 1 ? 0.0 : std::acos(d);
}

// refract_direction and the angles written from it (steps R3 to R7 of the
// sphere, 7 to 11 of the tilted plane), from theta1, s1, c1 and q.
template <int L>
void refract_lanes(const Lanes<L>& lanes, int i, const Vector3* k, const Vector3* n, const double* theta1,
                   const double* s1, const double* c1, const double* q) {
  double theta2[L];
  double s2[L];
  double c2[L];
  double T[L];
  Vector3 kr[L];
  // Total reflection shows up as |q| > 1: theta2 is NaN, the comparison below takes the else
  // branch, and the NaN reaches U and V.
  for (int l = 0; l < L; ++l) theta2[l] = std::asin(q[l]);
  for (int l = 0; l < L; ++l) s2[l] = std::sin(theta2[l]);
  for (int l = 0; l < L; ++l) c2[l] = std::cos(theta2[l]);
  for (int l = 0; l < L; ++l) T[l] = std::tan((theta2[l] + theta1[l]) * 0.5);
  for (int l = 0; l < L; ++l) {
    const double G = std::sqrt((s1[l] - s2[l]) * (s1[l] - s2[l]) + (c1[l] - c2[l]) * (c1[l] - c2[l]));
    Vector3 w;
    // Both branches aim w from k towards the refracted direction; a and b are equal but for
    // rounding. With s1 = 0.6, c1 = 0.8 and q = 0.4, T is 0.583 and a is 1.15: w has length 0.694,
    // G is 0.231, and the part of k across the normal goes from 0.6 to 0.4.
    if (theta1[l] > theta2[l]) {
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
  for (int l = 0; l < L; ++l) U[l] = -std::atan(kr[l].x / kr[l].z);
  for (int l = 0; l < L; ++l) V[l] = -std::atan(kr[l].y / kr[l].z);
  for (int l = 0; l < L; ++l) {
    lanes.r[l]->U[i + 1] = U[l];
    lanes.r[l]->V[i + 1] = V[l];
  }
}

template <int L>
void sphere_lanes(const Lanes<L>& lanes, int i) {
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
  // A mirror in some lanes and a refraction in others: lane by lane.
  for (int l = 1; l < L; ++l) {
    // Runs before anything is written, so trace_sphere starts from untouched records. Lanes with
    // N2 of -1 and 1.5 split here; 1.5 and 1.6 go on together.
    if ((N2[l] < 0) != (N2[0] < 0)) {
      for (int m = 0; m < L; ++m) trace_sphere(*lanes.s[m], *lanes.r[m], i);
      return;
    }
  }

  double tU[L];
  double tV[L];
  double zh[L];
  for (int l = 0; l < L; ++l) tU[l] = std::tan(lanes.r[l]->U[i]);
  for (int l = 0; l < L; ++l) tV[l] = std::tan(lanes.r[l]->V[i]);
  for (int l = 0; l < L; ++l) {
    const RayRecord& ray = *lanes.r[l];
    const double ax = ray.Z[i] * tU[l] + ray.X[i] - ex[l];
    const double by = ray.Z[i] * tV[l] + ray.Y[i] - ey[l];
    if (c[l] == 0) {
      zh[l] = z0[l];
    } else {
      const double A = tU[l] * tU[l] + 1 + tV[l] * tV[l];
      const double B = -2 * (1 / c[l] + z0[l] + ax * tU[l] + by * tV[l]);
      const double C = 2 * z0[l] / c[l] + z0[l] * z0[l] + ax * ax + by * by;
      const double discriminant = B * B - 4 * A * C;
      // Picks the root next to the vertex. An axial ray with c = 0.01 and z0 = 10 has A = 1, B =
      // -220 and C = 2100, so the roots are 10 and 210 and this gives 10. A ray that misses has a
      // negative discriminant, and zh becomes NaN.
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
    // Must come before the normal, which is built from the X and Y stored here.
    store_hit_point(ray, i, zh[l], tU[l], tV[l]);
    n[l] = Vector3{(ex[l] - ray.X[i + 1]) * c[l], (ey[l] - ray.Y[i + 1]) * c[l],
                   c[l] == 0 ? 1.0 : (z0[l] - zh[l] + 1 / c[l]) * c[l]};
    k[l] = direction_from_tangents(tU[l], tV[l]);
  }

  if (N2[0] < 0) {
    double theta[L];
    double G[L];
    double ctheta[L];
    Vector3 kr[L];
    for (int l = 0; l < L; ++l) theta[l] = sphere_incidence_angle(k[l], n[l]);
    for (int l = 0; l < L; ++l) G[l] = 2 * std::sin(theta[l]);
    for (int l = 0; l < L; ++l) ctheta[l] = std::cos(theta[l]);
    for (int l = 0; l < L; ++l) {
      // w has length sin(theta) and G is twice that, so the step ends at 2(k.n)n - k. With k =
      // (0.6, 0, 0.8) and n = (0, 0, 1), w is (-0.6, 0, 0) and kr is (-0.6, 0, 0.8).
      const Vector3 w{ctheta[l] * n[l].x - k[l].x, ctheta[l] * n[l].y - k[l].y, ctheta[l] * n[l].z - k[l].z};
      kr[l] = turn_direction(k[l], w, G[l]);
      // Replaces the Z from store_hit_point by its mirror image in the vertex plane: z0 = 10 and
      // zh = 10.2 store 9.8.
      lanes.r[l]->Z[i + 1] = 2 * z0[l] - zh[l];
    }
    double U[L];
    double V[L];
    // No minus sign, unlike after a refraction: kr lies along the reflected ray's line, and the
    // slope of that line changes sign in the mirrored frame.
    for (int l = 0; l < L; ++l) U[l] = std::atan(kr[l].x / kr[l].z);
    for (int l = 0; l < L; ++l) V[l] = std::atan(kr[l].y / kr[l].z);
    for (int l = 0; l < L; ++l) {
      lanes.r[l]->U[i + 1] = U[l];
      lanes.r[l]->V[i + 1] = V[l];
    }
    return;
  }

  double theta1[L];
  double s1[L];
  double c1[L];
  double q[L];
  for (int l = 0; l < L; ++l) {
    if (n[l].z > 1) n[l].z = 1;
  }
  for (int l = 0; l < L; ++l) theta1[l] = sphere_incidence_angle(k[l], n[l]);
  for (int l = 0; l < L; ++l) s1[l] = std::sin(theta1[l]);
  for (int l = 0; l < L; ++l) c1[l] = std::cos(theta1[l]);
  for (int l = 0; l < L; ++l) {
    q[l] = N1[l] * s1[l] / N2[l];
    // A mirror leaves a negative index in front of this surface. N1 = -1, N2 = 1.5 and s1 = 0.6
    // give -0.4, turned into 0.4.
    if (N1[l] <= 0) q[l] = -q[l];
  }
  refract_lanes<L>(lanes, i, k, n, theta1, s1, c1, q);
}

template <int L>
void tilted_plane_lanes(const Lanes<L>& lanes, int i) {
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
    // Solves z = z0 + sx*x + sy*y along the ray. From the origin with tU = -0.5, tV = 0, sx = 1,
    // sy = 0 and z0 = 10 this is 10 / 0.5 = 20, where x = 10. A ray parallel to the plane makes
    // the divisor 0.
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
    // Tested as d < 1, so a NaN d gives angle 0 here, where the sphere's test keeps the NaN.
    theta1[l] = d < 1 ? std::acos(d) : 0.0;
  }
  for (int l = 0; l < L; ++l) s1[l] = std::sin(theta1[l]);
  for (int l = 0; l < L; ++l) c1[l] = std::cos(theta1[l]);
  for (int l = 0; l < L; ++l) q[l] = lanes.s[l]->NCUR[i] * s1[l] / lanes.s[l]->NCUR[i + 1];
  refract_lanes<L>(lanes, i, k, n, theta1, s1, c1, q);
}

template <int L>
void trace_lanes_of(const LaneSet& set, int first_segment) {
  Lanes<L> lanes;
  for (int l = 0; l < L; ++l) {
    lanes.s[l] = set.surfaces[l];
    lanes.r[l] = set.rays[l];
  }
  // trace_lanes lets in only lanes with equal last segments, so lane 0 answers for all; -1 skips
  // the loop.
  const int last_segment = last_segment_of(*lanes.s[0]);
  for (int i = first_segment < 0 ? 0 : first_segment; i <= last_segment; ++i) {
    const SurfaceKind kind = surface_kind(lanes.s[0]->KIND[i + 1]);
    bool same_kind = true;
    // Compares kinds, not codes: codes 0 and 7 are both spheres and stay in lockstep.
    for (int l = 1; l < L; ++l) same_kind = same_kind && surface_kind(lanes.s[l]->KIND[i + 1]) == kind;
    if (!same_kind) {
      for (int l = 0; l < L; ++l) trace_segment(*lanes.s[l], *lanes.r[l], i);
      continue;
    }
    for (int l = 0; l < L; ++l) lanes.r[l]->LFLAG[i] = has_optical_path(kind) ? kSegmentWithPath : kSegmentWithoutPath;
    switch (kind) {
      case SurfaceKind::Sphere: sphere_lanes<L>(lanes, i); break;
      case SurfaceKind::IdealLens: ideal_lens_lanes<L>(lanes, i); break;
      case SurfaceKind::TiltedPlane: tilted_plane_lanes<L>(lanes, i); break;
    }
  }
}

}  // namespace

void trace_lanes(const LaneSet& lanes, int first_segment) {
  // Counts outside 2..kMaxLanes, or lanes with different last segments, are traced one after
  // another; a count of 0 does nothing.
  bool lockstep = lane_tracing && lanes.count >= 2 && lanes.count <= kMaxLanes;
  for (int l = 1; lockstep && l < lanes.count; ++l) {
    lockstep = last_segment_of(*lanes.surfaces[l]) == last_segment_of(*lanes.surfaces[0]);
  }
  if (!lockstep) {
    for (int l = 0; l < lanes.count; ++l) trace_segments(*lanes.surfaces[l], *lanes.rays[l], first_segment);
    return;
  }
  // The test above leaves only 2, 3 and 4, so default means 4; a larger kMaxLanes would need cases
  // of its own.
  switch (lanes.count) {
    case 2: trace_lanes_of<2>(lanes, first_segment); break;
    case 3: trace_lanes_of<3>(lanes, first_segment); break;
    default: trace_lanes_of<4>(lanes, first_segment); break;
  }
}

}  // namespace optics
