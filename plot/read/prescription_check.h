// Does a report belong to the prescription beside it? A report left from an
// earlier run, or cut short, would otherwise be drawn with the wrong lens or
// the wrong labels. Each check throws std::runtime_error naming the first
// difference and asking for the job to be run again.
//
// What each report allows to be compared:
//   job 1        the job, the number of surfaces and of wavelengths, and the
//                curvature of every surface (the ray tables' 1/R(i))
//   job 4        the job, the number of wavelengths and every wavelength
//   jobs 2 and 3 the job, the number of variables, the values in every row
//                (one per variable not on the image surface), and the first
//                row's variables, which are the prescription's curvatures
//                (job 2) or spacings (job 3)
//   jobs 5 and 6 the job, the number of variables and the values in every
//                row (their rows start after a search step, so no value is
//                the prescription's)
#pragma once

#include "plot/read/fan_report.h"
#include "plot/read/lens_sketch.h"
#include "plot/read/merit_report.h"
#include "plot/read/ray_trace_report.h"

namespace plot {

void check_report_matches(const LensSketch& lens, const RayTraceReport& report);
void check_report_matches(const LensSketch& lens, const FanReport& report);
void check_report_matches(const LensSketch& lens, const MeritReport& report);

}  // namespace plot
