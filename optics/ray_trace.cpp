#include "optics/ray_trace.h"

#include <cmath>

namespace optics {

SurfaceView model_surfaces() {
  return SurfaceView{model.NUMB, model.KIND, model.CURV, model.D,
                     model.SX,   model.SY,   model.ZV,   model.NCUR};
}

int last_segment_of(const SurfaceView& surfaces) {
  if (surfaces.NUMB < 2) return -1;
  return surfaces.NUMB < kSurfaceCapacity ? surfaces.NUMB - 2 : kSurfaceCapacity - 2;
}

void trace_segment(const SurfaceView& surfaces, RayRecord& ray, int i) {
  ray.LFLAG[i] = 0;
  const int kind = surfaces.KIND[i + 1];
  if (kind == kIdealLens) {
    trace_ideal_lens(surfaces, ray, i);
  } else if (kind == kTiltedPlane) {
    trace_tilted_plane(surfaces, ray, i);
  } else {
    trace_sphere(surfaces, ray, i);
  }
}

void trace_segments(const SurfaceView& surfaces, RayRecord& ray, int first_segment) {
  const int last_segment = last_segment_of(surfaces);
  for (int i = first_segment < 0 ? 0 : first_segment; i <= last_segment; ++i) trace_segment(surfaces, ray, i);
}

void trace_ray() { trace_segments(model_surfaces(), model.ray, 0); }

// An aberration-free lens of focal length f = D[i]: the new height follows
// the sine of the old angle, the sine of the new angle the old height.
void trace_ideal_lens(const SurfaceView& surfaces, RayRecord& ray, int i) {
  const double f = surfaces.D[i];
  ray.LFLAG[i] = 2;
  ray.X[i + 1] = -(std::sin(ray.U[i]) * f);
  ray.Y[i + 1] = -(std::sin(ray.V[i]) * f);
  ray.U[i + 1] = std::asin(ray.X[i] / f);
  ray.V[i + 1] = std::asin(ray.Y[i] / f);
  ray.Z[i + 1] = surfaces.ZV[i];
}

}  // namespace optics
