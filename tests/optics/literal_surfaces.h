// Plain, step-by-step transcriptions of one sphere (or mirror) surface and one
// tilted plane, written here apart from the engine's own code. Every formula
// is evaluated left to right in the order the surface rules state it, one
// local per named quantity, so a test can demand bit-for-bit agreement with
// the engine. Nothing here shares code with optics/.
#pragma once

#include <cmath>

namespace literal {

// The ray on one surface: hit point and the angles after it.
struct RayAt {
  double X;
  double Y;
  double Z;
  double U;
  double V;
};

// Surface i+1 from the ray on surface i. c, ex, ey belong to surface i+1,
// z0 is the vertex position ZV[i], N1 = NCUR[i], N2 = NCUR[i+1].
// `dot_out`, when given, receives |k.n| exactly as it enters the arccosine.
inline RayAt sphere(const RayAt& in, double c, double ex, double ey, double z0, double N1, double N2,
                    double* dot_out = nullptr) {
  const double tU = std::tan(in.U);
  const double tV = std::tan(in.V);
  const double ax = in.Z * tU + in.X - ex;
  const double by = in.Z * tV + in.Y - ey;

  double zh;
  if (c == 0) {
    zh = z0;
  } else {
    const double A = tU * tU + 1 + tV * tV;
    const double B = -2 * (1 / c + z0 + ax * tU + by * tV);
    const double C = 2 * z0 / c + z0 * z0 + ax * ax + by * by;
    const double Delta = B * B - 4 * A * C;
    if (c > 0) {
      zh = (-B - std::sqrt(Delta)) / (2 * A);
    } else {
      zh = (std::sqrt(Delta) - B) / (2 * A);
    }
  }

  RayAt out{};
  out.Z = zh;
  const double dz = zh - in.Z;
  out.X = in.X - dz * tU;
  out.Y = in.Y - dz * tV;

  const double nx = (ex - out.X) * c;
  const double ny = (ey - out.Y) * c;
  double nz;
  if (c == 0) {
    nz = 1;
  } else {
    nz = (z0 - zh + 1 / c) * c;
  }

  const double L = std::sqrt(tU * tU + 1 + tV * tV);
  const double kz = 1 / L;
  const double kx = -(kz * tU);
  const double ky = -(kz * tV);

  double kx2;
  double ky2;
  double kz2;
  if (N2 >= 0) {
    // Refraction.
    if (nz > 1) nz = 1;
    const double d = std::fabs(kx * nx + ky * ny + kz * nz);
    if (dot_out) *dot_out = d;
    // Rounding can push d past 1 only when k lies along n: the angle is 0.
    const double theta1 = d > 1 ? 0.0 : std::acos(d);
    const double s1 = std::sin(theta1);
    const double c1 = std::cos(theta1);
    double q = N1 * s1 / N2;
    if (N1 <= 0) q = -q;
    const double theta2 = std::asin(q);
    const double s2 = std::sin(theta2);
    const double c2 = std::cos(theta2);
    const double G = std::sqrt((s1 - s2) * (s1 - s2) + (c1 - c2) * (c1 - c2));
    const double T = std::tan((theta2 + theta1) * 0.5);
    double wx;
    double wy;
    double wz;
    if (theta1 > theta2) {
      const double a = T * s2 + c2;
      wx = a * nx - kx;
      wy = a * ny - ky;
      wz = a * nz - kz;
    } else {
      const double b = T * s1 + c1;
      wx = kx - b * nx;
      wy = ky - b * ny;
      wz = kz - b * nz;
    }
    const double W = std::sqrt(wx * wx + wy * wy + wz * wz);
    if (W != 0) {
      kx2 = kx + wx * G / W;
      ky2 = ky + wy * G / W;
      kz2 = kz + wz * G / W;
    } else {
      kx2 = kx;
      ky2 = ky;
      kz2 = kz;
    }
    out.U = -std::atan(kx2 / kz2);
    out.V = -std::atan(ky2 / kz2);
  } else {
    // Reflection, with the normal as computed (no limit on nz).
    const double d = std::fabs(kx * nx + ky * ny + kz * nz);
    if (dot_out) *dot_out = d;
    const double theta = d > 1 ? 0.0 : std::acos(d);
    const double G = 2 * std::sin(theta);
    const double ctheta = std::cos(theta);
    const double wx = ctheta * nx - kx;
    const double wy = ctheta * ny - ky;
    const double wz = ctheta * nz - kz;
    const double W = std::sqrt(wx * wx + wy * wy + wz * wz);
    if (W != 0) {
      kx2 = kx + wx * G / W;
      ky2 = ky + wy * G / W;
      kz2 = kz + wz * G / W;
    } else {
      kx2 = kx;
      ky2 = ky;
      kz2 = kz;
    }
    out.Z = 2 * z0 - zh;
    out.U = std::atan(kx2 / kz2);
    out.V = std::atan(ky2 / kz2);
  }
  return out;
}

// Surface i+1 of kind "tilted plane" z = z0 + sx*x + sy*y from surface i.
inline RayAt tilted_plane(const RayAt& in, double sx, double sy, double z0, double N1, double N2) {
  const double tU = std::tan(in.U);
  const double tV = std::tan(in.V);
  const double zh = ((in.Z * tU + in.X) * sx + z0 + (in.Z * tV + in.Y) * sy) / (sx * tU + 1 + sy * tV);

  RayAt out{};
  out.Z = zh;
  const double dz = zh - in.Z;
  out.X = in.X - dz * tU;
  out.Y = in.Y - dz * tV;

  const double P = std::sqrt(sx * sx + sy * sy + 1);
  const double nx = -(sx / P);
  const double ny = -(sy / P);
  const double nz = 1 / P;

  const double L = std::sqrt(tU * tU + 1 + tV * tV);
  const double kz = 1 / L;
  const double kx = -(kz * tU);
  const double ky = -(kz * tV);

  const double d = std::fabs(kx * nx + ky * ny + kz * nz);
  double theta1;
  if (d < 1) {
    theta1 = std::acos(d);
  } else {
    theta1 = 0;
  }
  const double s1 = std::sin(theta1);
  const double c1 = std::cos(theta1);
  const double q = N1 * s1 / N2;
  const double theta2 = std::asin(q);
  const double s2 = std::sin(theta2);
  const double c2 = std::cos(theta2);
  const double G = std::sqrt((s1 - s2) * (s1 - s2) + (c1 - c2) * (c1 - c2));
  const double T = std::tan((theta2 + theta1) * 0.5);
  double wx;
  double wy;
  double wz;
  if (theta1 > theta2) {
    const double a = T * s2 + c2;
    wx = a * nx - kx;
    wy = a * ny - ky;
    wz = a * nz - kz;
  } else {
    const double b = T * s1 + c1;
    wx = kx - b * nx;
    wy = ky - b * ny;
    wz = kz - b * nz;
  }
  const double W = std::sqrt(wx * wx + wy * wy + wz * wz);
  double kx2 = kx;
  double ky2 = ky;
  double kz2 = kz;
  if (W != 0) {
    kx2 = kx + wx * G / W;
    ky2 = ky + wy * G / W;
    kz2 = kz + wz * G / W;
  }
  out.U = -std::atan(kx2 / kz2);
  out.V = -std::atan(ky2 / kz2);
  return out;
}

}  // namespace literal
