// The lockstep trace: the segments of every lane traced by the lane
// templates of surface_lanes.h, whose one-lane instances are the plain trace.
#include "optics/lane_trace.h"

#include "optics/surface_lanes.h"

namespace optics {

bool lane_tracing = true;

namespace {

template <int L>
void trace_lanes_of(const LaneSet& set, int first_segment) {
  Lanes<L> lanes;
  for (int l = 0; l < L; ++l) {
    lanes.s[l] = set.surfaces[l];
    lanes.r[l] = set.rays[l];
  }
  const int last_segment = last_segment_of(*lanes.s[0]);
  for (int i = first_segment < 0 ? 0 : first_segment; i <= last_segment; ++i) trace_segment_lanes<L>(lanes, i);
}

}  // namespace

void trace_lanes(const LaneSet& lanes, int first_segment) {
  // Counts outside 2..kMaxLanes, or lanes with different last segments, are traced one after
  // another; a count of 0 does nothing.
  bool lockstep = lane_tracing && lanes.count >= 2 && lanes.count <= kMaxLanes;
  for (int l = 1; lockstep && l < lanes.count; ++l) {
    lockstep = last_segment_of(*lanes.surfaces[l]) == last_segment_of(*lanes.surfaces[0]);
  }
  if (!lockstep) {
    for (int l = 0; l < lanes.count; ++l) trace_segments(*lanes.surfaces[l], *lanes.rays[l], first_segment);
    return;
  }
  // The test above leaves only 2, 3 and 4, so default means 4; a larger kMaxLanes would need cases
  // of its own.
  switch (lanes.count) {
    case 2: trace_lanes_of<2>(lanes, first_segment); break;
    case 3: trace_lanes_of<3>(lanes, first_segment); break;
    default: trace_lanes_of<4>(lanes, first_segment); break;
  }
}

}  // namespace optics
