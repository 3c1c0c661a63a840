// The column headers and heading pieces of the reports that the report
// writers print as literals (reports/ray_table.cpp, reports/ray_trace_job.cpp,
// reports/aberration_job.cpp, optimise/): kept here, in one place, for every
// reader of lens-plot. The Japanese headings come from reports/report_headings.h.
#pragma once

namespace plot {

// Job 1.
constexpr const char* kRayTableHeader = "i\t1/R(i)\tZ(i)\tX(i)\tU(i)\tY(i)\tV(i)";
constexpr const char* kSpotHeader = "No\tU(i)\tV(i)\tX(i)\tY(i)";

// Job 4: "波長<%E>(nm)" heads each wavelength, then the two fans.
constexpr const char* kFanWavelengthSuffix = "(nm)";
constexpr const char* kXFanHeader = "U[0]\tX[NUMB-1]\tU[NUMB-1]\tAB";
constexpr const char* kYFanHeader = "V[0]\tY[NUMB-1]\tV[NUMB-1]\tAB";

// Jobs 2, 3, 5, 6: "No", the searched spacings, these five, then one
// "<prefix>(<variable index>)" per variable.
constexpr const char* kStatisticColumns[] = {"E", "Xa", "Xs", "Ya", "Ys"};
constexpr const char* kCurvaturePrefix = "1/R(";
constexpr const char* kSpacingPrefix = "D(";

}  // namespace plot
