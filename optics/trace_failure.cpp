/*
 * Puts failure codes into words and tallies each ray under the first surface where it failed.
 */
#include "optics/trace_failure.h"

namespace optics {

const char* trace_failure_text(int failure) {
  switch (static_cast<TraceFailure>(failure)) {
    case kNoFailure: return "no failure";
    case kMissedSurface: return "misses the surface";
    case kOutsideConicDomain: return "meets it outside the conic's domain";
    case kNoConvergence: return "the intersection did not converge";
    case kTotallyReflected: return "totally reflected";
  }
  return "unknown";
}

void TraceFailureCounts::add(const RayRecord& ray, int numb) {
  ++rays;
  const int last = numb < kSurfaceCapacity ? numb : kSurfaceCapacity;
  for (int k = 1; k < last; ++k) {
    const int failure = ray.FAIL[k];
    // Codes outside 1..4 are passed over, which also keeps the index inside the row.
    if (failure > kNoFailure && failure < kTraceFailureKinds) {
      ++failed[k][failure];
      return;
    }
  }
}

int TraceFailureCounts::total_failed() const {
  int total = 0;
  for (const auto& surface : failed) {
    // Column 0 is never filled, and add marks a ray at most once, so the sum is a number of rays.
    for (int f = 1; f < kTraceFailureKinds; ++f) total += surface[f];
  }
  return total;
}

}  // namespace optics
