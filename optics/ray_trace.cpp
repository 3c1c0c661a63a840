/*
 * Carries a ray from surface to surface: each segment is dispatched on the kind of the surface it
 * ends on and reads what the segment before it wrote, so segments must run in ascending order.
 * trace_ray does this on the shared model's own arrays.
 */
#include "optics/ray_trace.h"

namespace optics {

SurfaceView model_surfaces() {
  return SurfaceView{model.NUMB, model.KIND, model.CURV, model.D, model.SX, model.SY, model.ZV, model.NCUR};
}

int last_segment_of(const SurfaceView& surfaces) {
  if (surfaces.NUMB < 2) return -1;
  // The cap of 99 keeps i + 1 within the arrays' last index, 100.
  return surfaces.NUMB < kSurfaceCapacity ? surfaces.NUMB - 2 : kSurfaceCapacity - 2;
}

void trace_segment(const SurfaceView& surfaces, RayRecord& ray, int i) {
  const SurfaceKind kind = surface_kind(surfaces.KIND[i + 1]);
  ray.LFLAG[i] = has_optical_path(kind) ? kSegmentWithPath : kSegmentWithoutPath;
  switch (kind) {
    case SurfaceKind::Sphere: trace_sphere(surfaces, ray, i); break;
    case SurfaceKind::IdealLens: trace_ideal_lens(surfaces, ray, i); break;
    case SurfaceKind::TiltedPlane: trace_tilted_plane(surfaces, ray, i); break;
  }
}

void trace_segments(const SurfaceView& surfaces, RayRecord& ray, int first_segment) {
  const int last_segment = last_segment_of(surfaces);
  for (int i = first_segment < 0 ? 0 : first_segment; i <= last_segment; ++i) trace_segment(surfaces, ray, i);
}

void trace_ray() { trace_segments(model_surfaces(), model.ray, 0); }

}  // namespace optics
