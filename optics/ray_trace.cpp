#include "optics/ray_trace.h"

#include "optics/surface_lanes.h"

namespace optics {

SurfaceView model_surfaces() {
  return SurfaceView{model.NUMB, model.KIND, model.CURV, model.D, model.SX, model.SY, model.ZV, model.NCUR};
}

int last_segment_of(const SurfaceView& surfaces) {
  if (surfaces.NUMB < 2) return -1;
  return surfaces.NUMB < kSurfaceCapacity ? surfaces.NUMB - 2 : kSurfaceCapacity - 2;
}

template <int L>
void trace_segment_lanes(const Lanes<L>& lanes, int i) {
  const SurfaceKind kind = surface_kind(lanes.s[0]->KIND[i + 1]);
  const bool reflects = lanes.s[0]->NCUR[i + 1] < 0;
  bool together = true;
  for (int l = 1; l < L; ++l) {
    together = together && surface_kind(lanes.s[l]->KIND[i + 1]) == kind && (lanes.s[l]->NCUR[i + 1] < 0) == reflects;
  }
  if (!together) {
    // Different kinds, or a mirror in some lanes and a refraction in others.
    for (int l = 0; l < L; ++l) trace_segment_lanes<1>(one_lane(*lanes.s[l], *lanes.r[l]), i);
    return;
  }
  for (int l = 0; l < L; ++l) lanes.r[l]->LFLAG[i] = has_optical_path(kind) ? kSegmentWithPath : kSegmentWithoutPath;
  switch (kind) {
    case SurfaceKind::Sphere: trace_sphere_lanes<L>(lanes, i); break;
    case SurfaceKind::IdealLens: trace_ideal_lens_lanes<L>(lanes, i); break;
    case SurfaceKind::TiltedPlane: trace_tilted_plane_lanes<L>(lanes, i); break;
  }
}

#define OPTICS_SEGMENT_INSTANCE(L) template void trace_segment_lanes<L>(const Lanes<L>& lanes, int i);
OPTICS_FOR_EACH_LANE_COUNT(OPTICS_SEGMENT_INSTANCE)

void trace_segment(const SurfaceView& surfaces, RayRecord& ray, int i) {
  trace_segment_lanes<1>(one_lane(surfaces, ray), i);
}

void trace_segments(const SurfaceView& surfaces, RayRecord& ray, int first_segment) {
  const int last_segment = last_segment_of(surfaces);
  for (int i = first_segment < 0 ? 0 : first_segment; i <= last_segment; ++i) trace_segment(surfaces, ray, i);
}

void trace_ray() { trace_segments(model_surfaces(), model.ray, 0); }

}  // namespace optics
