/*
 * Predicts the size of a report from the model's counts, with a formula chosen by job number, and
 * announces that size once it passes the limit. Counts are floored at zero before use, and the
 * products are formed in double, so that large counts multiply without integer overflow. The
 * warning calls the estimate and leaves the job itself untouched.
 */
#include "reports/report_size_estimate.h"

#include "optics/optical_model.h"
#include "platform/diagnostics.h"

namespace reports {

using optics::model;

namespace {

// Bytes per printed row, from the widths of the formats: a "%f" ray-table
// cell about 11, a "%E" cell 14, a "%G" cell 12, plus the tabs.
constexpr double kRayTableRow = 80;
constexpr double kSpotRow = 50;
constexpr double kFanRow = 60;
constexpr double kStatisticsRow = 80;
constexpr double kVariableCell = 14;

double clamp_count(int count, int limit) { return count < 0 ? 0 : (count > limit ? limit : count); }
double at_least_zero(double count) { return count < 0 ? 0 : count; }

}  // namespace

double estimated_report_bytes(int job) {
  const double surfaces = clamp_count(model.NUMB, optics::kMaxSurfaces);
  const double wavelengths = clamp_count(model.NWAVE, optics::kMaxWavelengths);
  const double variables = clamp_count(model.NVAR, optics::kMaxSurfaces);
  const double row_of_variables = kStatisticsRow + variables * kVariableCell;
  switch (job) {
    case 1: {
      const double half = at_least_zero(model.NSCAN);
      // Area of a disc half a step wider than the scan, instead of a count of grid points: NSCAN
      // 10 gives 3.14159 * 10.5 * 10.5, about 346 rows, against 317 exact.
      const double spots = 3.14159 * (half + 0.5) * (half + 0.5);
      return wavelengths * (4 * (50 + surfaces * kRayTableRow) + 150 + spots * kSpotRow);
    }
    case 4: {
      const double fan = 2 * clamp_count(model.NSCAN, 50) + 1;
      return wavelengths * (50 + 2 * (40 + fan * kFanRow + 7 * 20));
    }
    case 2:
    case 3: return 200 + at_least_zero(model.NITER) * row_of_variables;
    case 5:
    // The cast comes before the + 1, so the largest int in NLINE does not overflow.
    case 6: return 200 + at_least_zero(static_cast<double>(model.NLINE) + 1) * row_of_variables;
    default: return 0;
  }
}

void warn_if_report_is_large(int job) {
  const double bytes = estimated_report_bytes(job);
  if (bytes <= kLargeReportBytes) return;
  platform::report_problem(
      "job %d will write a report of about %.0f MB (NWAVE %d, NUMB %d, NSCAN %d, NITER %d, NLINE %d, NINNER %d, "
      "NVAR %d); it runs all the same, and a stop request ends it",
      job, bytes / 1e6, model.NWAVE, model.NUMB, model.NSCAN, model.NITER, model.NLINE, model.NINNER, model.NVAR);
}

}  // namespace reports
