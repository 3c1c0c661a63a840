// The reports of the optimisation jobs 2, 3, 5 and 6: one row per iteration
// (jobs 2, 3) or per search cycle (jobs 5, 6) with the merit E, the residual
// statistics, the searched spacings D1 and D2 (jobs 5, 6) and the variables.
#pragma once

#include <string>
#include <vector>

namespace plot {

struct MeritRow {
  int number = 0;                 // "No": from 1 in jobs 2 and 3, from 0 in jobs 5 and 6
  double e = 0.0;                 // rms merit
  std::vector<double> spacings;   // D1 (job 5), D1 and D2 (job 6); empty otherwise
  std::vector<double> variables;  // one per value the row lists, in column order
};

struct MeritReport {
  int job = 0;
  std::vector<std::string> spacing_names;   // "D1", "D2"
  std::vector<std::string> variable_names;  // "1/R(0)", ... or "D(0)", ...
  std::vector<int> variable_indices;        // the index in each name: 0, 1, ...
  std::vector<MeritRow> rows;
};

// Reads the lines of a report of job 2, 3, 5 or 6 (`job`). A row may list
// fewer variable values than the header names (a variable on the image
// surface has a column but no value); it may not list more. Throws
// ReportError on the first line that breaks the layout.
MeritReport parse_merit_report(const std::vector<std::string>& lines, int job);

}  // namespace plot
