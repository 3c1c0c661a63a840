#include "paraxial/real_ray.h"

#include <cmath>
#include <limits>

#include "optics/surface_kinds.h"

namespace paraxial {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool is_finite(const RealRay& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z) && std::isfinite(r.k) && std::isfinite(r.l) &&
         std::isfinite(r.m);
}

RealRay lost() { return {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN}; }

// A sphere of curvature c with its vertex at (ex, ey, z0): the sphere
// c (x^2 + y^2 + z^2) - 2 z = 0 about the vertex, a plane when c = 0.
RealRay trace_sphere(const optics::SurfaceView& s, int i, const RealRay& ray) {
  const double c = s.CURV[i + 1];
  const double ex = s.SX[i + 1];
  const double ey = s.SY[i + 1];
  const double z0 = s.ZV[i];
  const double n = std::fabs(s.NCUR[i]);
  const double n_after = std::fabs(s.NCUR[i + 1]);
  const bool mirror = s.NCUR[i + 1] < 0;

  // To the vertex plane first, then along the ray to the sphere.
  const double to_plane = (z0 - ray.z) / ray.m;
  double px = ray.x - ex + to_plane * ray.k;
  double py = ray.y - ey + to_plane * ray.l;
  double pz = 0;
  if (c != 0) {
    const double F = c * (px * px + py * py);
    const double G = ray.m - c * (ray.k * px + ray.l * py);
    const double root = G * G - c * F;
    if (!(root >= 0)) return lost();
    const double t = F / (G + std::sqrt(root));
    px += t * ray.k;
    py += t * ray.l;
    pz = t * ray.m;
  }
  // The unit normal, towards +z near the vertex.
  const double Nx = -(c * px);
  const double Ny = -(c * py);
  const double Nz = 1 - c * pz;
  const double cos_i = ray.k * Nx + ray.l * Ny + ray.m * Nz;
  RealRay out{px + ex, py + ey, z0 + pz, 0, 0, 0};
  if (mirror) {
    const double g = 2 * cos_i;
    out.k = ray.k - g * Nx;
    out.l = ray.l - g * Ny;
    // The mirrored frame: z reflected at the vertex plane.
    out.m = -(ray.m - g * Nz);
    out.z = z0 - pz;
    return out;
  }
  const double mu = n / n_after;
  const double sin2_after = mu * mu * (1 - cos_i * cos_i);
  if (!(sin2_after <= 1)) return lost();
  const double cos_after = std::sqrt(1 - sin2_after);
  const double g = cos_after - mu * cos_i;
  out.k = mu * ray.k + g * Nx;
  out.l = mu * ray.l + g * Ny;
  out.m = mu * ray.m + g * Nz;
  return out;
}

// Any other kind through the engine's segment trace, by its angles.
RealRay trace_by_engine(const optics::SurfaceView& s, int i, const RealRay& ray) {
  static optics::RayRecord record;  // static: too large for the stack
  record.X[i] = ray.x;
  record.Y[i] = ray.y;
  record.Z[i] = ray.z;
  record.U[i] = std::atan(-(ray.k / ray.m));
  record.V[i] = std::atan(-(ray.l / ray.m));
  optics::trace_segment(s, record, i);
  RealRay out = ray_from_slopes(record.X[i + 1], record.Y[i + 1], -std::tan(record.U[i + 1]),
                                -std::tan(record.V[i + 1]));
  out.z = record.Z[i + 1];
  return out;
}

}  // namespace

RealRay ray_from_slopes(double x, double y, double slope_x, double slope_y) {
  const double norm = std::sqrt(slope_x * slope_x + slope_y * slope_y + 1);
  return {x, y, 0, slope_x / norm, slope_y / norm, 1 / norm};
}

RealRay trace_real_segment(const optics::SurfaceView& surfaces, int i, const RealRay& ray) {
  if (!is_finite(ray)) return lost();
  const RealRay out = optics::surface_kind_at(surfaces, i + 1) == optics::SurfaceKind::Sphere
                          ? trace_sphere(surfaces, i, ray)
                          : trace_by_engine(surfaces, i, ray);
  return is_finite(out) ? out : lost();
}

RealRay trace_to_image(const optics::SurfaceView& surfaces, RealRay ray) {
  for (int i = 0; i + 1 < surfaces.NUMB; ++i) ray = trace_real_segment(surfaces, i, ray);
  return ray;
}

int first_failing_surface(const optics::SurfaceView& surfaces, RealRay ray) {
  for (int i = 0; i + 1 < surfaces.NUMB; ++i) {
    ray = trace_real_segment(surfaces, i, ray);
    if (!is_finite(ray)) return i + 1;
  }
  return 0;
}

}  // namespace paraxial
