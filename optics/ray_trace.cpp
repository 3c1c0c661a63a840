/*
 * Carries rays through the surfaces segment by segment, sending each segment to the routine for
 * the kind of surface it ends on; a single ray is the one-lane case. Segment i starts from the
 * record's entries at i, which segment i - 1 wrote, so a trace begun later needs the earlier
 * entries in place.
 */
#include "optics/ray_trace.h"

#include "optics/surface_lanes.h"
#include "optics/trace_failure.h"

namespace optics {

SurfaceView model_surfaces() {
  SurfaceView view;
  view.NUMB = model.NUMB;
  view.KIND = model.KIND;
  view.CURV = model.CURV;
  view.D = model.D;
  view.SX = model.SX;
  view.SY = model.SY;
  view.ZV = model.ZV;
  view.NCUR = model.NCUR;
  view.ASPH = model.ASPH;
  return view;
}

// An asphere has no code of its own here: it is a sphere's row with nonzero terms. A view without
// an ASPH table keeps its spheres.
SurfaceKind surface_kind_at(const SurfaceView& surfaces, int k) {
  const SurfaceKind kind = surface_kind(surfaces.KIND[k]);
  if (kind == SurfaceKind::Sphere && surfaces.ASPH != nullptr && has_aspheric_terms(surfaces.ASPH[k])) {
    return SurfaceKind::Asphere;
  }
  return kind;
}

// Near the vertex the sag is c r^2 / 2 + a_2 r^2, so the curvature is c + 2 a_2: 0.01 with a_2 =
// 0.001 gives 0.012. K enters only from r^4 on.
double paraxial_curvature(const SurfaceView& surfaces, int k) {
  if (surface_kind_at(surfaces, k) != SurfaceKind::Asphere) return surfaces.CURV[k];
  return surfaces.CURV[k] + 2 * surfaces.ASPH[k].A[1];
}

// NUMB = 5 gives 3, the segment ending on surface 4. The -1 leaves the callers' loops empty, and
// the cap of 99 keeps i + 1 within the arrays.
int last_segment_of(const SurfaceView& surfaces) {
  if (surfaces.NUMB < 2) return -1;
  return surfaces.NUMB < kSurfaceCapacity ? surfaces.NUMB - 2 : kSurfaceCapacity - 2;
}

template <int L>
void trace_segment_lanes(const Lanes<L>& lanes, int i) {
  const SurfaceKind kind = surface_kind_at(*lanes.s[0], i + 1);
  const bool reflects = lanes.s[0]->NCUR[i + 1] < 0;
  bool together = true;
  for (int l = 1; l < L; ++l) {
    // Lanes on the same surfaces (the rays of one spot diagram) go together.
    together = together && (lanes.s[l] == lanes.s[0] ||
                            (surface_kind_at(*lanes.s[l], i + 1) == kind && (lanes.s[l]->NCUR[i + 1] < 0) == reflects));
  }
  // The recursion ends at once, as a single lane has nothing to differ from.
  if (!together) {
    // Different kinds, or a mirror in some lanes and a refraction in others.
    for (int l = 0; l < L; ++l) trace_segment_lanes<1>(one_lane(*lanes.s[l], *lanes.r[l]), i);
    return;
  }
  for (int l = 0; l < L; ++l) {
    lanes.r[l]->LFLAG[i] = has_optical_path(kind) ? kSegmentWithPath : kSegmentWithoutPath;
    // Cleared before the dispatch because the ideal lens never writes FAIL; an earlier trace's
    // failure would otherwise remain.
    lanes.r[l]->FAIL[i + 1] = kNoFailure;
  }
  switch (kind) {
    case SurfaceKind::Sphere: trace_sphere_lanes<L>(lanes, i); break;
    case SurfaceKind::Asphere: trace_asphere_lanes<L>(lanes, i); break;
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
