// A conic or polynomial asphere (asphere_shape.h) of curvature c = CURV[i+1]
// with its vertex at z0 = ZV[i], decentred by (ex, ey) = (SX, SY) as the
// sphere is. A negative index after it makes it a mirror, as for the sphere.
//
// The hit point: along the ray, x(z) = x0 - z tU and y(z) = y0 - z tV with
// z measured from the vertex and (x0, y0) the ray at the vertex plane,
// relative to the decentred axis. The conic c (x^2 + y^2 + (1 + K) z^2) = 2 z
// gives a z^2 + 2 b z + q = 0 with
//   a = c (tU^2 + tV^2 + 1 + K),  b = -c (x0 tU + y0 tV) - 1,  q = c (x0^2 + y0^2),
// whose root on the vertex's side, in the form without cancellation for flat
// or nearly flat surfaces, is z = q / (sqrt(b^2 - a q) - b) (b < 0 for every
// ray that goes towards +z, the other sign for b > 0). It lies on the
// vertex's branch of the conic where 1 - (1 + K) c z >= 0. With polynomial
// terms, Newton's method on f(z) = z - sag(r(z)) follows from that root,
// f'(z) = 1 + (c / S + slope) (x tU + y tV), until its step is within the
// tolerance. The normal is the sag's gradient, (-m x, -m y, S) / |...| with
// m = c + S slope, which stays finite up to the rim. Reflection and
// refraction are the sphere's (bend_at_curved_surface_lanes).
#include <cmath>

#include "optics/surface_lanes.h"
#include "optics/trace_failure.h"

namespace optics {

namespace {

bool finite(double x) { return std::isfinite(x); }

}  // namespace

template <int L>
void trace_asphere_lanes(const Lanes<L>& lanes, int i) {
  double c[L];
  double z0[L];
  double N1[L];
  double N2[L];
  const AsphereTerms* terms[L];
  for (int l = 0; l < L; ++l) {
    const SurfaceView& s = *lanes.s[l];
    c[l] = s.CURV[i + 1];
    z0[l] = s.ZV[i];
    N1[l] = s.NCUR[i];
    N2[l] = s.NCUR[i + 1];
    terms[l] = &s.ASPH[i + 1];
  }

  double tU[L];
  double tV[L];
  for (int l = 0; l < L; ++l) tU[l] = std::tan(lanes.r[l]->U[i]);
  for (int l = 0; l < L; ++l) tV[l] = std::tan(lanes.r[l]->V[i]);

  // The conic's root, z from the vertex.
  double x0[L];
  double y0[L];
  double z[L];
  int failure[L];
  for (int l = 0; l < L; ++l) {
    const RayRecord& ray = *lanes.r[l];
    const SurfaceView& s = *lanes.s[l];
    x0[l] = ray.X[i] - (z0[l] - ray.Z[i]) * tU[l] - s.SX[i + 1];
    y0[l] = ray.Y[i] - (z0[l] - ray.Z[i]) * tV[l] - s.SY[i + 1];
    failure[l] = kNoFailure;
    const bool arrives = finite(x0[l]) && finite(y0[l]) && finite(tU[l]) && finite(tV[l]);
    const double K = terms[l]->K;
    if (c[l] == 0) {
      z[l] = 0;
      continue;
    }
    const double a = c[l] * (tU[l] * tU[l] + tV[l] * tV[l] + 1 + K);
    const double b = -(c[l] * (x0[l] * tU[l] + y0[l] * tV[l])) - 1;
    const double q = c[l] * (x0[l] * x0[l] + y0[l] * y0[l]);
    const double discriminant = b * b - a * q;
    if (!(discriminant >= 0)) {
      if (arrives) failure[l] = kMissedSurface;
      z[l] = NAN;
      continue;
    }
    if (b < 0) {
      z[l] = q / (std::sqrt(discriminant) - b);
    } else {
      z[l] = -q / (b + std::sqrt(discriminant));
    }
    if (1 - (1 + K) * c[l] * z[l] < 0) {
      if (arrives) failure[l] = kOutsideConicDomain;
      z[l] = NAN;
    }
  }

  // Newton's method on the whole sag, each lane until its own step is small.
  bool iterating[L];
  bool any = false;
  for (int l = 0; l < L; ++l) {
    iterating[l] = failure[l] == kNoFailure && finite(z[l]) && has_polynomial_terms(*terms[l]);
    any = any || iterating[l];
  }
  for (int step = 0; any && step < kNewtonSteps; ++step) {
    any = false;
    for (int l = 0; l < L; ++l) {
      if (!iterating[l]) continue;
      const double x = x0[l] - z[l] * tU[l];
      const double y = y0[l] - z[l] * tV[l];
      const SagPoint p = asphere_sag_point(c[l], *terms[l], x, y);
      if (!p.inside) {
        failure[l] = kOutsideConicDomain;
        z[l] = NAN;
        iterating[l] = false;
        continue;
      }
      const double f = z[l] - p.sag;
      const double derivative = 1 + (c[l] / p.root + p.slope) * (x * tU[l] + y * tV[l]);
      const double dz = f / derivative;
      z[l] = z[l] - dz;
      const double scale = std::fabs(z[l]) > 1 ? std::fabs(z[l]) : 1.0;
      if (std::fabs(dz) <= kNewtonTolerance * scale) {
        iterating[l] = false;
      } else if (!finite(z[l])) {
        failure[l] = kNoConvergence;
        iterating[l] = false;
      } else {
        any = true;
      }
    }
  }
  for (int l = 0; l < L; ++l) {
    if (iterating[l]) {
      failure[l] = kNoConvergence;
      z[l] = NAN;
    }
  }

  double zh[L];
  Vector3 n[L];
  Vector3 k[L];
  for (int l = 0; l < L; ++l) {
    RayRecord& ray = *lanes.r[l];
    const double x = x0[l] - z[l] * tU[l];
    const double y = y0[l] - z[l] * tV[l];
    SagPoint p = asphere_sag_point(c[l], *terms[l], x, y);
    if (!p.inside && failure[l] == kNoFailure && finite(z[l])) {
      failure[l] = kOutsideConicDomain;
      z[l] = NAN;
    }
    ray.FAIL[i + 1] = failure[l];
    zh[l] = z0[l] + z[l];
    store_hit_point(ray, i, zh[l], tU[l], tV[l]);
    const double m = c[l] + p.root * p.slope;
    const double length = std::sqrt(m * m * (x * x + y * y) + p.root * p.root);
    n[l] = Vector3{-(m * x) / length, -(m * y) / length, p.root / length};
    k[l] = direction_from_tangents(tU[l], tV[l]);
  }
  bend_at_curved_surface_lanes<L>(lanes, i, k, n, z0, zh, N1, N2);
}

#define OPTICS_ASPHERE_INSTANCE(L) template void trace_asphere_lanes<L>(const Lanes<L>& lanes, int i);
OPTICS_FOR_EACH_LANE_COUNT(OPTICS_ASPHERE_INSTANCE)

void trace_asphere(const SurfaceView& surfaces, RayRecord& ray, int i) {
  trace_asphere_lanes<1>(one_lane(surfaces, ray), i);
}

}  // namespace optics
