// An aberration-free lens of focal length f = D[i], the spacing of the
// segment that ends on it: the new height follows the sine of the old angle,
// the sine of the new angle the old height. Index, curvature and SX, SY of
// the lens surface play no part; it stands at its vertex plane z = ZV[i].
#include <cmath>

#include "optics/surface_lanes.h"

namespace optics {

template <int L>
void trace_ideal_lens_lanes(const Lanes<L>& lanes, int i) {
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

#define OPTICS_IDEAL_LENS_INSTANCE(L) template void trace_ideal_lens_lanes<L>(const Lanes<L>& lanes, int i);
OPTICS_FOR_EACH_LANE_COUNT(OPTICS_IDEAL_LENS_INSTANCE)

void trace_ideal_lens(const SurfaceView& surfaces, RayRecord& ray, int i) {
  trace_ideal_lens_lanes<1>(one_lane(surfaces, ray), i);
}

}  // namespace optics
