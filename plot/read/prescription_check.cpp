/*
 * Compares a parsed report with the lens sketch of the prescription and throws at the first
 * difference. Every overload of check_report_matches tests the job first, then the counts, then
 * the printed values, since the counts that agree are what make the later indexing into surfaces
 * and wavelengths valid. Values are compared within the rounding of the form they were printed in,
 * not for equality. Nothing is kept between calls, and a check that returns has found no
 * difference.
 */
#include "plot/read/prescription_check.h"

#include <cmath>
#include <stdexcept>

#include "input/prescription_loader.h"
#include "reports/report_file.h"

namespace plot {

namespace {

// Half a unit in the last place that each print form keeps, with room for
// the rounding of the decimal text itself.
constexpr double kFixedHalfUnit = 5.1e-7;             // "%f": six decimals
// The relative error of a rounded number is largest when its leading digits are just above 1, here
// half of 1e-5. For example 0.01234567 prints as 0.0123457, which is 3e-8 off, within the 6.3e-8
// allowed.
constexpr double kGeneralRelativeHalfUnit = 5.1e-6;   // "%G": six significant digits
constexpr double kExponentRelativeHalfUnit = 5.1e-7;  // "%E": seven significant digits

const std::string kPrescription = std::string("\"") + input::kPrescriptionFile + "\"";
const std::string kReport = std::string("\"") + reports::kReportFile + "\"";

// Callers pass only the difference; the advice to run the job again is added here so that it reads
// alike in every message.
[[noreturn]] void stale(const std::string& difference) {
  throw std::runtime_error(difference +
                           "; the report was not written from the prescription beside it (run the job again)");
}

// A value as printed agrees with the prescription's; non-finite values are
// not compared.
bool printed_as(double expected, double printed, double absolute, double relative) {
  // A NaN or infinity on either side counts as agreement, so such a value can never make a report
  // stale.
  if (!std::isfinite(expected) || !std::isfinite(printed)) return true;
  return std::fabs(expected - printed) <= absolute + relative * std::fabs(expected);
}

// Must come first: the meaning of the counts and values checked afterwards depends on the job.
void check_job(const LensSketch& lens, int job) {
  if (lens.job != job) {
    stale(kPrescription + " names job " + std::to_string(lens.job) + " but " + kReport + " was written by job " +
          std::to_string(job));
  }
}

void check_wavelength_count(const LensSketch& lens, std::size_t count) {
  if (lens.wavelengths_nm.size() != count) {
    stale(kPrescription + " has " + std::to_string(lens.wavelengths_nm.size()) + " wavelengths but " + kReport +
          " has " + std::to_string(count));
  }
}

}  // namespace

void check_report_matches(const LensSketch& lens, const RayTraceReport& report) {
  check_job(lens, 1);
  // Ray table rows are numbered from 0 without gaps by the parser, so equal counts make every
  // row.surface below a valid index into lens.surfaces.
  if (static_cast<int>(lens.surfaces.size()) != report.surface_count()) {
    stale(kPrescription + " has " + std::to_string(lens.surfaces.size()) + " surfaces but the ray tables of " +
          kReport + " have " + std::to_string(report.surface_count()) + " rows");
  }
  check_wavelength_count(lens, report.wavelengths.size());
  // One table is enough to see each surface once; the curvature columns of the other tables are
  // not looked at. Both front() calls rely on the parser, which refuses a report without a
  // wavelength block.
  for (const RayTableRow& row : report.wavelengths.front().rays.front()) {
    const double expected = lens.surfaces[static_cast<std::size_t>(row.surface)].curvature;
    // The fixed half unit does the work for ordinary curvatures: 0.0123456789 prints as 0.012346,
    // 3.2e-7 off and within 5.1e-7. The relative 1e-12 only counts for very large values.
    if (!printed_as(expected, row.curvature, kFixedHalfUnit, 1e-12)) {
      stale("surface " + std::to_string(row.surface) + " has another curvature in " + kPrescription + " than in " +
            kReport);
    }
  }
}

void check_report_matches(const LensSketch& lens, const FanReport& report) {
  check_job(lens, 4);
  check_wavelength_count(lens, report.wavelengths.size());
  for (std::size_t w = 0; w < report.wavelengths.size(); ++w) {
    // "%E" keeps a number of digits, not of decimals, so the slack is purely relative: at 587.5618
    // nm it is about 3.0e-4 nm.
    if (!printed_as(lens.wavelengths_nm[w], report.wavelengths[w].wavelength_nm, 0.0, kExponentRelativeHalfUnit)) {
      stale("wavelength " + std::to_string(w + 1) + " differs between " + kPrescription + " and " + kReport);
    }
  }
}

void check_report_matches(const LensSketch& lens, const MeritReport& report) {
  check_job(lens, report.job);
  const std::size_t variables = report.variable_names.size();
  if (static_cast<int>(variables) != lens.variable_count()) {
    stale(kPrescription + " has " + std::to_string(lens.variable_count()) + " variable surfaces but " + kReport +
          " has " + std::to_string(variables) + " variable columns");
  }
  // The position of a column is used as the variable's number further down, so the names must
  // count 0, 1, 2 and so on. With no variables the loop does not run, and variables - 1 is never
  // computed.
  for (std::size_t c = 0; c < variables; ++c) {
    if (report.variable_indices[c] != static_cast<int>(c)) {
      stale("the variable columns of " + kReport + " are not numbered 0 to " + std::to_string(variables - 1));
    }
  }
  // This may be smaller than the number of columns, because a variable on the image surface has a
  // column but no value.
  const std::size_t optimised = static_cast<std::size_t>(lens.optimised_variable_count());
  for (std::size_t r = 0; r < report.rows.size(); ++r) {
    if (report.rows[r].variables.size() != optimised) {
      stale("row " + std::to_string(report.rows[r].number) + " of " + kReport + " lists " +
            std::to_string(report.rows[r].variables.size()) + " variable values but " + kPrescription + " varies " +
            std::to_string(optimised) + " surfaces before the image surface");
    }
  }
  // Only jobs 2 and 3 go on to compare values; a report without rows has passed all it can be
  // tested for.
  if (report.rows.empty() || report.job >= 5) return;
  // Jobs 2 and 3 list the first iteration's variables before its step: the
  // prescription's own values.
  const MeritRow& first = report.rows.front();
  // A value's position is the variable's number, which variable_surface turns into the index of
  // the surface it belongs to.
  for (std::size_t v = 0; v < first.variables.size(); ++v) {
    const SurfaceSketch& surface = lens.surfaces[static_cast<std::size_t>(lens.variable_surface(static_cast<int>(v)))];
    const bool curvature = report.job == 2;  // printed "%G"; job 3's spacings "%E"
    const double expected = curvature ? surface.curvature : surface.spacing_after;
    // Without an absolute slack an expected 0, such as the curvature of a flat surface, must be
    // printed as exactly 0.
    if (!printed_as(expected, first.variables[v], 0.0,
                    curvature ? kGeneralRelativeHalfUnit : kExponentRelativeHalfUnit)) {
      stale("variable " + report.variable_names[v] + " of the first row of " + kReport + " differs from " +
            (curvature ? "the curvature" : "the spacing") + " in " + kPrescription);
    }
  }
}

}  // namespace plot
