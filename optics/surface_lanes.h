// Each surface's trace is written once, as a template over a count of lanes:
// L independent rays (each with its own surfaces and ray record) go through
// the trace statement by statement, every lane doing exactly the operations
// of the one-lane instance on its own values. The one-lane instance is the
// plain trace (trace_segment and the trace_<kind> functions of ray_trace.h),
// so the plain and the lockstep paths cannot differ; where a statement calls
// the math library, consecutive lanes call it back to back and the
// processor overlaps those chains (lane_trace.h).
//
// A segment is traced in lockstep only where every lane meets the same kind
// of surface and, for a sphere, every lane reflects or every lane refracts;
// otherwise trace_segment_lanes traces it lane by lane. Nothing is allocated.
#pragma once

#include "optics/ray_trace.h"
#include "optics/refraction.h"

namespace optics {

// The most lanes one lockstep trace takes.
constexpr int kMaxLanes = 4;

template <int L>
struct Lanes {
  const SurfaceView* s[L];
  RayRecord* r[L];
};

inline Lanes<1> one_lane(const SurfaceView& surfaces, RayRecord& ray) { return Lanes<1>{{&surfaces}, {&ray}}; }

// Segment i in every lane: LFLAG[i] by the kind of surface i+1, then that
// surface's trace.
template <int L>
void trace_segment_lanes(const Lanes<L>& lanes, int i);

// The traces of the kinds (surface_kinds.h), one segment each.
template <int L>
void trace_sphere_lanes(const Lanes<L>& lanes, int i);
template <int L>
void trace_asphere_lanes(const Lanes<L>& lanes, int i);
template <int L>
void trace_ideal_lens_lanes(const Lanes<L>& lanes, int i);
template <int L>
void trace_tilted_plane_lanes(const Lanes<L>& lanes, int i);

// The refracted direction k' and the angles U, V of surface i+1 written from
// it, from the incidence angle theta1 with its sine and cosine and the sine q
// of the refracted angle (refraction.h).
template <int L>
void refract_lanes(const Lanes<L>& lanes, int i, const Vector3* k, const Vector3* n, const double* theta1,
                   const double* s1, const double* c1, const double* q);

// After the hit point zh of every lane is stored: the reflection (when the
// index after surface i+1 is negative, in every lane) or the refraction of a
// curved surface with unit normal n and direction k, as the sphere does it
// (sphere_surface.cpp), writing Z (for a mirror), U and V of surface i+1.
template <int L>
void bend_at_curved_surface_lanes(const Lanes<L>& lanes, int i, const Vector3* k, Vector3* n, const double* z0,
                                  const double* zh, const double* N1, const double* N2);

// Explicit instances for every lane count 1..kMaxLanes, written once in the
// file that defines the template.
#define OPTICS_FOR_EACH_LANE_COUNT(X) X(1) X(2) X(3) X(4)
static_assert(kMaxLanes == 4, "OPTICS_FOR_EACH_LANE_COUNT lists every lane count 1..kMaxLanes");

}  // namespace optics
