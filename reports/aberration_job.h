// Job 4: per wavelength the chief ray, an x-fan and a y-fan of 2*NSCAN + 1
// rays each, the optical path difference of every fan ray from the chief ray
// in waves up to the chief image point, and a degree-6 fit of each fan.
#pragma once

namespace reports {

// The most rays a fan holds on either side of the chief ray: ABV has 101 entries.
constexpr int kMaxFanHalfCount = 50;

void run_aberration_job();

}  // namespace reports
