// The optimisation reports of jobs 2, 3, 5 and 6 as charts over the report's
// rows: the merit E on a logarithmic axis, then the searched spacings D1 and
// D2 (jobs 5, 6), then one small chart per variable column, all sharing the
// row axis.
//
// Values that are not finite are left out and counted in the caption; so are
// values of E that are 0 or negative, which a logarithmic axis cannot show.
#pragma once

#include <string>
#include <vector>

#include "plot/read/lens_sketch.h"
#include "plot/read/merit_report.h"

namespace plot {

// The titles of the charts after E, as a designer reads them.
struct MeritTitles {
  std::vector<std::string> spacings;   // "D1 = D after surface 2 (mm), ..."
  std::vector<std::string> variables;  // "1/R of surface 3 (1/mm)", "D after surface 5 (mm)"
  std::string note;                    // why surface numbers are missing, or empty
};

// With the prescription the report belongs to, the variables are named by
// their surfaces (variable i is the i-th surface labelled "V", in surface
// order), with the pick-ups that follow them, and the searched spacings by
// DI1 and DI2; without it (null), by the report's column labels.
MeritTitles merit_titles(const MeritReport& report, const LensSketch* lens);

// Elements: one group of class "merit-panel" per chart (data-column: "E",
// "D1", "D2" or the variable's column label; data-scale "log" or "linear"),
// each with a polyline of class "merit-line" through its points, which are
// circles of class "merit-point", and its title of class "merit-title".
std::string draw_merit(const MeritReport& report, const MeritTitles& titles);

}  // namespace plot
