// Every row that the optimisation jobs 2, 3, 5 and 6 write into the report:
// the column header with one label per variable, then per iteration or
// search cycle its number, the searched spacings, the five statistics of the
// last step and the variables, each field followed by a tab.
#pragma once

#include "reports/number_format.h"
#include "reports/report_file.h"

namespace optimise {

// Heading line, then the column header: "No", `searched` (0, 1 or 2)
// spacing columns, the five statistics and "prefix(0)", "prefix(1)", ... for
// the NVAR variables, each ended by a tab, and a line end.
void write_column_header(reports::Report& report, const char* heading, int searched, const char* prefix);

// Jobs 2 and 3: "a\t", the statistics, the variables of WORK in `format`.
// Leaves the line open: the job applies its step before ending it.
void write_iteration_fields(reports::Report& report, int a, const double* WORK, reports::NumberFormat format);

// Jobs 5 and 6: "n\t", the `count` searched spacings in "%E\t", the
// statistics, the variables of WORK in "%G\t", a line end.
void write_search_row(reports::Report& report, int n, const double* spacings, int count, const double* WORK);

// Writes WORK[j] of every variable in surface order, one formatted field each.
void write_variable_values(reports::Report& report, const double* WORK, reports::NumberFormat format);

}  // namespace optimise
