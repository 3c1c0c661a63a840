// An independent ray tracer in vector form, in long double, for checking the
// engine's surface formulas against the physics rather than against their own
// transcription: a ray is a point and a unit direction, a surface is met by
// solving the line-sphere (or line-plane) equation, and the new direction comes
// from the vector form of Snell's law, n2 k' = n1 k + (n2 cos t2 - n1 cos t1) n,
// or from the law of reflection, k' = k - 2 (k.n) n.
#pragma once

#include <cmath>

namespace vector_reference {

using Real = long double;

struct Vec {
  Real x;
  Real y;
  Real z;
};

inline Vec operator+(Vec a, Vec b) { return Vec{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec operator-(Vec a, Vec b) { return Vec{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec operator*(Real s, Vec a) { return Vec{s * a.x, s * a.y, s * a.z}; }
inline Real dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec unit(Vec a) { return (1 / std::sqrt(dot(a, a))) * a; }

// The engine's angles describe a ray whose slopes are dx/dz = -tan U and
// dy/dz = -tan V, advancing towards +z.
inline Vec direction_from_angles(double U, double V) {
  return unit(Vec{-std::tan(static_cast<Real>(U)), -std::tan(static_cast<Real>(V)), 1});
}
inline Real angle_U(Vec k) { return std::atan(-k.x / k.z); }
inline Real angle_V(Vec k) { return std::atan(-k.y / k.z); }

struct Ray {
  Vec p;  // a point of the ray
  Vec k;  // unit direction
};

// The point where the ray meets the sphere of signed radius R (centre on the
// +z side of the vertex for R > 0) whose vertex is (ex, ey, zv): of the two
// roots of |p + t k - C|^2 = R^2, the one on the vertex's half of the sphere.
// Returns false when the ray misses.
inline bool hit_sphere(const Ray& ray, Real R, Real ex, Real ey, Real zv, Vec& hit, Vec& normal) {
  const Vec C{ex, ey, zv + R};
  const Vec pc = ray.p - C;
  const Real b = dot(ray.k, pc);
  const Real disc = b * b - (dot(pc, pc) - R * R);
  if (disc < 0) return false;
  const Real root = std::sqrt(disc);
  const Vec vertex_dir{0, 0, -R};  // from the centre to the vertex
  const Vec h1 = ray.p + (-b - root) * ray.k;
  const Vec h2 = ray.p + (-b + root) * ray.k;
  hit = dot(h1 - C, vertex_dir) > dot(h2 - C, vertex_dir) ? h1 : h2;
  normal = unit(C - hit);
  return true;
}

// The point where the ray meets the plane through `point` with normal `n`.
inline Vec hit_plane(const Ray& ray, Vec point, Vec n) {
  const Real t = dot(point - ray.p, n) / dot(ray.k, n);
  return ray.p + t * ray.k;
}

// Snell's law for the unit direction k at a surface with unit normal n (either
// orientation) from index n1 into index n2. Returns false on total internal
// reflection.
inline bool refract(Vec k, Vec n, Real n1, Real n2, Vec& out) {
  if (dot(k, n) < 0) n = Real(-1) * n;
  const Real cos1 = dot(k, n);
  const Real ratio = n1 / n2;
  const Real sin2_sq = ratio * ratio * (1 - cos1 * cos1);
  if (sin2_sq > 1) return false;
  const Real cos2 = std::sqrt(1 - sin2_sq);
  out = (1 / n2) * (n1 * k + (n2 * cos2 - n1 * cos1) * n);
  return true;
}

inline Vec reflect(Vec k, Vec n) { return k - (2 * dot(k, n)) * n; }

}  // namespace vector_reference
