// The job-4 aberration fans: AB in waves against the normalised scan
// coordinate t = j/NSCAN, one panel for the x-fan and one for the y-fan.
//
// Each wavelength has its points (the report's rows) and, drawn through them,
// its fitted degree-6 polynomial sampled from the seven coefficients. Points
// and coefficients that are not finite are left out and counted in the
// caption; a curve with a non-finite coefficient is not drawn.
#pragma once

#include <string>

#include "plot/read/fan_report.h"

namespace plot {

// Samples of each fitted curve, evenly spaced over t in [-1, 1].
constexpr int kFanCurveSamples = 201;

// Elements: one group of class "fan-panel" per fan (data-fan "x" or "y")
// whose attributes data-t-domain, data-t-pixels, data-ab-domain and
// data-ab-pixels give the linear map from (t, AB) to pixels; in it, per
// wavelength, one polyline of class "fan-fit" (data-wavelength = its index
// from 1) and circles of class "fan-point".
std::string draw_fans(const FanReport& report);

}  // namespace plot
