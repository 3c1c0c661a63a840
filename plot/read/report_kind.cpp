/*
 * Tells from the first line which job wrote a report, and reads the number that a wavelength
 * heading carries. Both kinds of wavelength heading are cut by heading_middle, and what lies
 * between prefix and suffix is then parsed as an integer for job 1 or as a "%E" number for job 4.
 */
#include "plot/read/report_kind.h"

#include "plot/read/report_text.h"
#include "reports/report_headings.h"

namespace plot {

namespace {

// After the "%E" wavelength of each job-4 heading.
constexpr const char* kFanWavelengthSuffix = "(nm)";

}  // namespace

int job_number(ReportKind kind) {
  switch (kind) {
    case ReportKind::RayTrace: return 1;
    case ReportKind::CurvatureOptimisation: return 2;
    case ReportKind::SpacingOptimisation: return 3;
    case ReportKind::AberrationFans: return 4;
    case ReportKind::OneSpacingSearch: return 5;
    case ReportKind::TwoSpacingSearch: return 6;
    default: return 0;
  }
}

// `number` is written only on success, since the integer parser leaves it alone when it fails.
bool ray_trace_heading_number(const std::string& line, const char* suffix, int& number) {
  std::string middle;
  return heading_middle(line, reports::kWavelength, suffix, middle) && parse_report_integer(middle, number);
}

// The exponent is required: a middle of "5.875618E+02" gives 587.5618, while "587.5618" is refused
// although it is a valid number.
bool fan_heading_wavelength(const std::string& line, double& wavelength_nm) {
  std::string middle;
  if (!heading_middle(line, reports::kWavelength, kFanWavelengthSuffix, middle)) return false;
  // "%E" always prints an exponent, or one of its non-finite forms.
  const bool exponent_form = middle.find('E') != std::string::npos || middle == "NAN" || middle == "INF" ||
                             middle == "-INF";
  return exponent_form && parse_report_number(middle, wavelength_nm);
}

ReportKind identify_report(const std::vector<std::string>& lines) {
  // Finding a line with text also proves that `lines` is not empty, which lines.front() below
  // needs.
  bool any = false;
  for (const auto& line : lines) any = any || !line.empty();
  if (!any) return ReportKind::Empty;
  // Leading empty lines are not skipped; the very first line alone decides.
  const std::string& first = lines.front();
  if (first == reports::kCurvatureJobHeading) return ReportKind::CurvatureOptimisation;
  if (first == reports::kSpacingJobHeading) return ReportKind::SpacingOptimisation;
  if (first == reports::kOneSpacingSearchHeading) return ReportKind::OneSpacingSearch;
  if (first == reports::kTwoSpacingSearchHeading) return ReportKind::TwoSpacingSearch;
  int number = 0;
  // The wavelength number is not needed here, so any integer will do; the report's parser checks
  // that it is the right one.
  if (ray_trace_heading_number(first, reports::kCentralBundleSuffix, number)) return ReportKind::RayTrace;
  double wavelength = 0.0;
  if (fan_heading_wavelength(first, wavelength)) return ReportKind::AberrationFans;
  return ReportKind::Foreign;
}

}  // namespace plot
