// Which spot rays of job 1 fail, on which surface and why (trace_failure.h),
// for the tools that draw or read job 1's rays: the report holds only the
// not-a-number that a failed ray carries to the image.
#pragma once

#include <string>

#include "optics/trace_failure.h"

namespace reports {

// Spot rays per wavelength above which they are not traced again to count.
constexpr unsigned long long kMostCountedSpotRays = 200000;

// Traces every spot ray of job 1 at wavelength w through the model (which
// must hold a loaded prescription) and counts the first failure of each;
// false, counting nothing, when there are more than kMostCountedSpotRays.
// Loads wavelength w and the vertex positions; the model's ray record is
// not touched.
bool count_spot_failures(int w, optics::TraceFailureCounts& counts);

// One line for the failures counted, e.g. "12 of 113 spot rays failed: 10 on
// surface 2 (meets it outside the conic's domain), 2 on surface 3 (misses
// the surface)"; empty when none failed.
std::string spot_failure_text(const optics::TraceFailureCounts& counts, int numb);

}  // namespace reports
