// The optimisation reports of jobs 2, 3, 5 and 6 as charts over the report's
// rows: the merit E on a logarithmic axis, then the searched spacings D1 and
// D2 (jobs 5, 6), then one small chart per variable column, all sharing the
// row axis.
//
// Values that are not finite are left out and counted in the caption; so are
// values of E that are 0 or negative, which a logarithmic axis cannot show.
#pragma once

#include <string>

#include "plot/merit_report.h"

namespace plot {

// Elements: one group of class "merit-panel" per chart (data-column: "E",
// "D1", "D2" or the variable's column label; data-scale "log" or "linear"),
// each with a polyline of class "merit-line" through its points, which are
// circles of class "merit-point".
std::string draw_merit(const MeritReport& report);

}  // namespace plot
