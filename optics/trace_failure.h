// Why a ray has no values from a surface on. A trace never stops: a ray that
// fails carries not-a-number to every later surface. The ray record also
// keeps, per surface, the reason the ray failed there (RayRecord::FAIL), so
// that the tools can say how many rays failed on which surface and why.
// Only the surface where a ray first fails is marked: a ray that arrives
// with not-a-number is not marked again.
#pragma once

#include "optics/optical_model.h"

namespace optics {

enum TraceFailure : int {
  kNoFailure = 0,
  kMissedSurface = 1,       // the ray passes the surface (no real intersection)
  kOutsideConicDomain = 2,  // it meets the conic past its rim or on its far branch
  kNoConvergence = 3,       // the asphere's Newton iteration did not converge
  kTotallyReflected = 4,    // no refracted ray
};
constexpr int kTraceFailureKinds = 5;

// "misses the surface", "meets it outside the conic's domain", ...
const char* trace_failure_text(int failure);

// The first failure of each ray, counted per surface and reason.
struct TraceFailureCounts {
  int rays = 0;  // rays counted
  int failed[kSurfaceCapacity][kTraceFailureKinds] = {};

  // Counts the first marked surface of the ray among surfaces 1..numb-1.
  void add(const RayRecord& ray, int numb);
  int total_failed() const;
};

}  // namespace optics
