// An aberration-free lens of focal length f = D[i], the spacing of the
// segment that ends on it: the new height follows the sine of the old angle,
// the sine of the new angle the old height. Index, curvature and SX, SY of
// the lens surface play no part; it stands at its vertex plane z = ZV[i].
#include <cmath>

#include "optics/ray_trace.h"

namespace optics {

void trace_ideal_lens(const SurfaceView& surfaces, RayRecord& ray, int i) {
  const double f = surfaces.D[i];
  ray.X[i + 1] = -(std::sin(ray.U[i]) * f);
  ray.Y[i + 1] = -(std::sin(ray.V[i]) * f);
  ray.U[i + 1] = std::asin(ray.X[i] / f);
  ray.V[i + 1] = std::asin(ray.Y[i] / f);
  ray.Z[i + 1] = surfaces.ZV[i];
}

}  // namespace optics
