// hypot and atan2 for the tools, from sqrt and atan alone. The build takes
// sqrt (exact) and atan from the C library's own sources on every platform,
// but not hypot and atan2, whose last bit differs between C runtimes: these
// give the same bits on Linux and on Windows.
#pragma once

#include <cmath>

namespace platform {

// sqrt(x² + y²) without overflow or underflow in the squares.
inline double portable_hypot(double x, double y) {
  const double ax = std::fabs(x);
  const double ay = std::fabs(y);
  if (std::isinf(ax) || std::isinf(ay)) return HUGE_VAL;
  if (std::isnan(ax) || std::isnan(ay)) return ax + ay;
  const double larger = ax > ay ? ax : ay;
  const double smaller = ax > ay ? ay : ax;
  if (larger == 0) return 0;
  const double ratio = smaller / larger;
  return larger * std::sqrt(1 + ratio * ratio);
}

// The angle of the point (x, y) from the +x axis, in [-pi, pi].
inline double portable_atan2(double y, double x) {
  const double pi = 3.14159265358979323846;
  if (std::isnan(x) || std::isnan(y)) return x + y;
  if (x == 0) {
    if (y == 0) return std::signbit(x) ? std::copysign(pi, y) : y;
    return y > 0 ? pi / 2 : -pi / 2;
  }
  if (std::isinf(x) && std::isinf(y)) {
    const double quarter = x > 0 ? pi / 4 : 3 * pi / 4;
    return y > 0 ? quarter : -quarter;
  }
  const double inner = std::atan(y / x);
  if (x > 0) return inner;
  return std::signbit(y) ? inner - pi : inner + pi;
}

}  // namespace platform
