/*
 * Splits a report's bytes into lines and cells, reads whole cells as numbers, and tells from the
 * first line which job wrote the report. The usual path is bytes to split_report_lines, then its
 * result to identify_report, which uses the number parsers to judge wavelength headings. The
 * parsers answer false and leave their output untouched when a cell does not fit. No state is
 * shared between the functions.
 */
#include "plot/report_reader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "reports/report_headings.h"

namespace plot {

// Empty and Foreign fall to the default, so 0 means that no job's report was recognised.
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

// A line is stored at its line feed, and a last line without one is stored after the loop. `open`
// tells the two ends apart: "a\r\nb" gives "a" and "b", while "a\r\n" gives just "a".
std::vector<std::string> split_report_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string current;
  bool open = false;
  for (const char c : bytes) {
    if (c == '\n') {
      // Only a carriage return right before the line end is dropped; one inside a line stays.
      if (!current.empty() && current.back() == '\r') current.pop_back();
      lines.push_back(current);
      current.clear();
      open = false;
    } else {
      current += c;
      open = true;
    }
  }
  if (open) {
    if (!current.empty() && current.back() == '\r') current.pop_back();
    lines.push_back(current);
  }
  return lines;
}

// Neighbouring tabs give empty cells instead of being merged, so a cell's index is always its
// column. A tab at the end gives a last empty cell.
std::vector<std::string> split_report_cells(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    if (tab == std::string::npos) {
      cells.push_back(line.substr(start));
      return cells;
    }
    cells.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

namespace {

bool starts_with(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The size test keeps the subtraction below from wrapping round when the text is shorter than the
// suffix.
bool ends_with(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// "波長" + middle + suffix, with the middle a number of the wanted form.
bool wavelength_heading(const std::string& line, const std::string& suffix, bool integer) {
  // Prefix and suffix could each match a short line while sharing bytes, so the line must also be
  // longer than both together. That leaves a middle of at least one byte.
  const std::string prefix = reports::kWavelength;
  if (!starts_with(line, prefix) || !ends_with(line, suffix) || line.size() <= prefix.size() + suffix.size()) {
    return false;
  }
  const std::string middle = line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
  // parse_report_number would skip leading blanks, so a heading padded with them has to be refused
  // here.
  if (middle.empty() || middle[0] == ' ') return false;
  // Only the form is tested; the parsed value is dropped. With `integer` set "2" passes and "2.0"
  // does not, and without it "5.461000E+02" passes but "546.1" does not.
  if (integer) {
    int value = 0;
    return parse_report_integer(middle, value);
  }
  double value = 0.0;
  if (!parse_report_number(middle, value)) return false;
  // "%E" always prints an exponent, or one of its non-finite forms.
  return middle.find('E') != std::string::npos || middle == "NAN" || middle == "INF" || middle == "-INF";
}

}  // namespace

ReportKind identify_report(const std::vector<std::string>& lines) {
  // Separates a report of nothing but line ends from one with text, and guards lines.front()
  // against an empty vector.
  bool any = false;
  for (const auto& line : lines) any = any || !line.empty();
  if (!any) return ReportKind::Empty;
  const std::string& first = lines.front();
  if (first == reports::kCurvatureJobHeading) return ReportKind::CurvatureOptimisation;
  if (first == reports::kSpacingJobHeading) return ReportKind::SpacingOptimisation;
  if (first == reports::kOneSpacingSearchHeading) return ReportKind::OneSpacingSearch;
  if (first == reports::kTwoSpacingSearchHeading) return ReportKind::TwoSpacingSearch;
  // The two wavelength headings share their prefix, so the suffix and the form of the number tell
  // job 1 from job 4.
  if (wavelength_heading(first, reports::kCentralBundleSuffix, true)) return ReportKind::RayTrace;
  if (wavelength_heading(first, "(nm)", false)) return ReportKind::AberrationFans;
  return ReportKind::Foreign;
}

// Steps over leading blanks, then matches the non-finite spellings before the character test,
// which would refuse their letters.
bool parse_report_number(const std::string& cell, double& value) {
  std::size_t start = 0;
  while (start < cell.size() && cell[start] == ' ') ++start;
  const std::string text = cell.substr(start);
  if (text.empty()) return false;
  if (text == "nan" || text == "NAN") {
    value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (text == "inf" || text == "INF") {
    value = std::numeric_limits<double>::infinity();
    return true;
  }
  if (text == "-inf" || text == "-INF") {
    value = -std::numeric_limits<double>::infinity();
    return true;
  }
  // Only the characters of a decimal number: strtod alone would also take
  // hexadecimal and "infinity" spellings that the engine never writes.
  for (const char c : text) {
    if (!(std::strchr("0123456789+-.eE", c) != nullptr)) return false;
  }
  errno = 0;
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  // The whole text must be used: "1e" or "1-2" has only allowed characters, but strtod stops early
  // and the cell is refused.
  if (end != text.c_str() + text.size()) return false;
  value = parsed;  // a value beyond double's range reads as an infinity
  return true;
}

// Takes an optional minus sign and digits, nothing else: no blanks, no plus sign. "-12" gives -12,
// and a lone "-" is refused.
bool parse_report_integer(const std::string& cell, int& value) {
  if (cell.empty()) return false;
  std::size_t i = cell[0] == '-' ? 1 : 0;
  if (i == cell.size()) return false;
  long long parsed = 0;
  for (; i < cell.size(); ++i) {
    if (cell[i] < '0' || cell[i] > '9') return false;
    parsed = parsed * 10 + (cell[i] - '0');
    // Stopping at the first excess keeps the long long from overflowing on a long run of digits.
    // 2147483648 itself gets past here since its negative fits an int; without the sign it fails
    // the later test.
    if (parsed > 2147483648LL) return false;
  }
  if (cell[0] == '-') parsed = -parsed;
  if (parsed > 2147483647LL) return false;
  value = static_cast<int>(parsed);
  return true;
}

// The line number goes into the message and is also kept, so a caller can get it from line()
// without parsing the text.
ReportError::ReportError(int line, const std::string& message)
    : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}

}  // namespace plot
