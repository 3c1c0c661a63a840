/*
 * Parses a fan report in one forward pass, with a shared cursor that moves from line to line. Each
 * wavelength block is a heading, an x-fan and a y-fan, and a fan is a header, its rows, seven fit
 * coefficients and two empty lines. The first deviation throws a ReportError, so a caller gets
 * either a complete report or none.
 */
#include "plot/fan_report.h"

#include "plot/report_reader.h"
#include "reports/report_headings.h"

namespace plot {

// Index 0 maps to -1, NSCAN to 0 and 2 NSCAN to 1: with an NSCAN of 10, index 15 gives 0.5.
double Fan::t(int index) const {
  const int n = nscan();
  return static_cast<double>(index - n) / static_cast<double>(n);
}

// Horner's scheme from the highest order down, coefficients[m] belonging to t^m. For 1 + 2t + 3t^2
// at t = 2 the last steps are 3, then 3 * 2 + 2 = 8, then 8 * 2 + 1 = 17.
double evaluate_fan_polynomial(const std::array<double, 7>& coefficients, double t) {
  double value = 0.0;
  for (int m = 6; m >= 0; --m) value = value * t + coefficients[static_cast<std::size_t>(m)];
  return value;
}

namespace {

const char* const kXFanHeader = "U[0]\tX[NUMB-1]\tU[NUMB-1]\tAB";
const char* const kYFanHeader = "V[0]\tY[NUMB-1]\tV[NUMB-1]\tAB";

// Refers to the lines without copying them, so they must outlive the cursor and the references
// that take() returns.
struct Cursor {
  const std::vector<std::string>& lines;
  std::size_t next = 0;

  bool done() const { return next >= lines.size(); }
  int line_number() const { return static_cast<int>(next) + 1; }
  const std::string& take(const std::string& what) {
    if (done()) throw ReportError(line_number(), "the report ends where " + what + " should follow");
    return lines[next++];
  }
  void expect(const std::string& text, const std::string& what) {
    // Saved before take() advances, so that the error names the offending line and not the next
    // one.
    const int line = line_number();
    if (take(what) != text) throw ReportError(line, "expected " + what);
  }
};

Fan read_fan(Cursor& cursor, const char* header, const std::string& name) {
  Fan fan;
  cursor.expect(header, "the " + name + " column header");
  const std::string first_order = std::string("0") + reports::kOrder;
  while (!cursor.done()) {
    const std::vector<std::string> cells = split_report_cells(cursor.lines[cursor.next]);
    // Nothing announces the number of rows: the order 0 coefficient line ends them. It has two
    // cells, so it must be recognised before the check for four, and it stays unread for the
    // coefficient loop.
    if (cells.size() == 2 && cells[0] == first_order) break;
    const int line = cursor.line_number();
    if (cells.size() != 4) throw ReportError(line, "expected a " + name + " row of four numbers");
    FanRow row;
    // The order of the targets is the order of the columns in the header.
    double* targets[] = {&row.start, &row.image_position, &row.image_angle, &row.ab};
    for (std::size_t c = 0; c < 4; ++c) {
      if (!parse_report_number(cells[c], *targets[c])) throw ReportError(line, "expected a number in a " + name + " row");
    }
    fan.rows.push_back(row);
    cursor.take("");
  }
  // Also rejects a fan without rows, as 0 is even.
  if (fan.rows.size() % 2 == 0) {
    throw ReportError(cursor.line_number(), "the " + name + " has " + std::to_string(fan.rows.size()) +
                                                " rows; a fan has an odd number (2 NSCAN + 1)");
  }
  for (int m = 0; m < 7; ++m) {
    const int line = cursor.line_number();
    const std::vector<std::string> cells = split_report_cells(cursor.take("the fit coefficients"));
    if (cells.size() != 2 || cells[0] != std::to_string(m) + reports::kOrder ||
        !parse_report_number(cells[1], fan.coefficients[static_cast<std::size_t>(m)])) {
      throw ReportError(line, "expected the coefficient of order " + std::to_string(m) + " of the " + name);
    }
  }
  // The two empty lines are required after the last block too.
  cursor.expect("", "an empty line after the " + name);
  cursor.expect("", "a second empty line after the " + name);
  return fan;
}

}  // namespace

FanReport parse_fan_report(const std::vector<std::string>& lines) {
  FanReport report;
  Cursor cursor{lines};
  const std::string prefix = reports::kWavelength;
  while (!cursor.done()) {
    const int heading_line = cursor.line_number();
    const std::string& heading = cursor.take("a wavelength heading");
    FanWavelength block;
    const std::string suffix = "(nm)";
    // The length is tested first: it leaves at least one character for the number and keeps the
    // subtraction in substr() from wrapping around.
    if (heading.size() <= prefix.size() + suffix.size() || heading.compare(0, prefix.size(), prefix) != 0 ||
        heading.compare(heading.size() - suffix.size(), suffix.size(), suffix) != 0 ||
        !parse_report_number(heading.substr(prefix.size(), heading.size() - prefix.size() - suffix.size()),
                             block.wavelength_nm)) {
      throw ReportError(heading_line, "expected a wavelength heading");
    }
    block.x = read_fan(cursor, kXFanHeader, "x-fan");
    block.y = read_fan(cursor, kYFanHeader, "y-fan");
    if (block.x.rows.size() != block.y.rows.size()) throw ReportError(heading_line, "the two fans differ in length");
    // Comparing with the first block is enough, since the blocks in between have passed the same
    // test.
    if (!report.wavelengths.empty() && report.wavelengths.front().x.rows.size() != block.x.rows.size()) {
      throw ReportError(heading_line, "fans of different lengths for different wavelengths");
    }
    report.wavelengths.push_back(std::move(block));
  }
  if (report.wavelengths.empty()) throw ReportError(1, "no wavelength block");
  return report;
}

}  // namespace plot
