/*
 * Writes the tab-separated header and rows of the optimisation reports. Rows take their statistics
 * from the model, where the last step left them, so a row has to be written before another step
 * runs. Header and rows are built separately and line up only while both keep the same field order
 * and NVAR equals the number of surfaces with the variable role.
 */
#include "optimise/optimisation_report.h"

#include "input/surface_labels.h"
#include "optics/optical_model.h"
#include "optimise/design_variables.h"
#include "reports/report_columns.h"

namespace optimise {

using optics::model;
using reports::NumberFormat;

namespace {

// Labels count variables, not surfaces: variables on surfaces 2 and 5 become prefix(0) and
// prefix(1).
void write_variable_labels(reports::Report& report, const char* prefix) {
  for (int i = 0; i < model.NVAR; ++i) report.text(prefix).text("(").integer(i).text(")\t");
}

void write_step_statistics(reports::Report& report) {
  // The order must match reports::kStatisticColumns.
  const double statistics[5] = {model.E, model.Xa, model.Xs, model.Ya, model.Ys};
  for (double value : statistics) report.number(NumberFormat::Exponent, value).tab();
}

}  // namespace

void write_column_header(reports::Report& report, const char* heading, int searched, const char* prefix) {
  report.text(heading).line_end();
  report.text(reports::kRowNumberColumn).tab();
  // searched is 1 or 2: the spacings that jobs 5 and 6 search.
  for (int i = 0; i < searched; ++i) {
    report.text(reports::kSearchedSpacingColumns[i]).tab();  // NOLINT(clang-analyzer-core.CallAndMessage)
  }
  for (const char* name : reports::kStatisticColumns) report.text(name).tab();
  write_variable_labels(report, prefix);
  report.line_end();
}

void write_iteration_fields(reports::Report& report, int a, const double* WORK, NumberFormat format) {
  report.integer(a).tab();
  write_step_statistics(report);
  write_variable_values(report, WORK, format);
}

// count must equal the header's searched, or later columns shift; 2 spacings and 3 variables make
// 1 + 2 + 5 + 3 = 11 fields.
void write_search_row(reports::Report& report, int n, const double* spacings, int count, const double* WORK) {
  report.integer(n).tab();
  for (int i = 0; i < count; ++i) report.number(NumberFormat::Exponent, spacings[i]).tab();
  write_step_statistics(report);
  write_variable_values(report, WORK, NumberFormat::General);
  report.line_end();
}

// Pick-ups are left out, since their values follow from the variables.
void write_variable_values(reports::Report& report, const double* WORK, NumberFormat format) {
  for (int j = 0; j <= last_optimised_surface(); ++j) {
    if (input::tag_role(j) == input::TagRole::Variable) report.number(format, WORK[j]).tab();
  }
}

}  // namespace optimise
