// Several independent rays traced in lockstep lanes.
//
// A trace is one long chain of library calls (tan, acos, sin, asin, atan),
// each waiting for the one before. Rays that do not depend on each other
// (the -DELTA and +DELTA rays of a derivative, the rays of a spot diagram or
// a fan) can share that wait: the lanes go through each surface's lane
// template (surface_lanes.h) together, whose one-lane instance is the plain
// trace, so the processor overlaps their chains and every lane's record ends
// bit for bit as trace_segments leaves it.
//
// Lanes may see different surfaces (a displaced curvature, trial vertex
// positions). Where they meet different kinds of surface, or a mirror in
// one lane and a refraction in another, that segment is traced lane by
// lane. Nothing is allocated.
#pragma once

#include "optics/ray_trace.h"
#include "optics/surface_lanes.h"

namespace optics {

// The group size the jobs use. On the machine of docs/performance.md, with
// the math functions compiled in (cmake/glibc-math.cmake), which do not wait
// for the floating-point work before them, four lanes overlap best (1.79
// times one lane; two 1.57, three 1.75). The system library's functions
// save the rounding mode at every call, which waits: with them two lanes
// are best (1.35; four 1.06 to 1.23).
#if defined(LENS_GLIBC_MATH_COMPILED)
constexpr int kLanesPerGroup = 4;
#else
constexpr int kLanesPerGroup = 2;
#endif

// False: every lane is traced alone with trace_segments (the reference path).
extern bool lane_tracing;

struct LaneSet {
  int count = 0;  // 1..kMaxLanes
  const SurfaceView* surfaces[kMaxLanes] = {};
  RayRecord* rays[kMaxLanes] = {};

  void add(const SurfaceView& view, RayRecord& ray) {
    surfaces[count] = &view;
    rays[count] = &ray;
    ++count;
  }
};

// trace_segments(*surfaces[l], *rays[l], first_segment) for every lane l.
void trace_lanes(const LaneSet& lanes, int first_segment);

}  // namespace optics
