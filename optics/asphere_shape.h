// The shape of a conic or polynomial asphere: its sag, slope, normal and rim,
// the one formula that the trace, the layout drawing and the tests use.
//
// With c = CURV, the conic constant K and a_i the coefficient of r^i
// (mm^(1-i)), the sag at the distance r from the vertex (shifted by the
// decentre SX, SY) is
//   z(r) = c r^2 / (1 + sqrt(1 - (1 + K) c^2 r^2)) + sum_{i=1..16} a_i r^i,
// the polynomial evaluated by Horner's scheme up to its highest term present,
// in r^2 when every term present is even, else in r. Past the conic's rim
// (1 - (1 + K) c^2 r^2 < 0) the surface does not exist. The values are those
// of the engine's frame: after a mirror, where the trace goes on in the frame
// mirrored at the vertex plane, c and every a_i of a surface have the sign of
// that frame, as CURV has (K keeps its sign under the mirroring).
#pragma once

namespace optics {

constexpr int kAsphereTerms = 16;

struct AsphereTerms {
  double K;                 // conic constant: 0 sphere, -1 paraboloid, < -1 hyperboloid
  double A[kAsphereTerms];  // A[i-1] is a_i, the coefficient of r^i
};

// The trace meets an asphere by the closed-form root of its conic, then
// refines it by Newton's method on the whole sag along the ray. A ray's
// iteration stops when its last step moved the hit point's z by at most
// kNewtonTolerance times max(1, |z|) (z from the vertex, mm); a ray that has
// not stopped after kNewtonSteps steps fails (trace_failure.h).
constexpr double kNewtonTolerance = 1e-14;
constexpr int kNewtonSteps = 40;

// Whether the surface differs from the sphere of its curvature at all.
bool has_aspheric_terms(const AsphereTerms& terms);
bool has_polynomial_terms(const AsphereTerms& terms);

// The sag and its slope at the point (x, y) measured from the decentred
// vertex, r^2 = x^2 + y^2.
struct SagPoint {
  bool inside;   // within the conic's rim; sag, slope and normal are NaN otherwise
  double sag;    // z(r), mm
  double root;   // S = sqrt(1 - (1 + K) c^2 r^2)
  double slope;  // (dz/dr) / r of the polynomial part: sum i a_i r^(i-2) (at r = 0: 2 a_2)
};

SagPoint asphere_sag_point(double c, const AsphereTerms& terms, double x, double y);

// z(r) alone: NaN past the rim.
double asphere_sag(double c, const AsphereTerms& terms, double r);

// The distance from the vertex where the conic ends, 1 / (|c| sqrt(1 + K));
// infinite for a plane and for K <= -1 (paraboloid, hyperboloid: no rim).
double asphere_rim_radius(double c, double K);

}  // namespace optics
