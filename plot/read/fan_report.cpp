/*
 * Reads the report of aberration fans wavelength by wavelength: a heading, then an x-fan and a
 * y-fan of the same layout, each with scan rows, fit coefficients and two empty lines. The readers
 * share one ReportCursor, and each leaves it at the line the next one expects. Parsing ensures
 * that the fans have one common length, from which the Fan methods derive the scan coordinate.
 */
#include "plot/read/fan_report.h"

#include "plot/read/report_kind.h"
#include "plot/read/report_text.h"
#include "reports/report_columns.h"
#include "reports/report_headings.h"

namespace plot {

// With 5 rows n is 2, so rows 0, 2 and 4 give -1, 0 and 1.
double Fan::t(int index) const {
  const int n = nscan();
  return static_cast<double>(index - n) / static_cast<double>(n);
}

double evaluate_fan_polynomial(const std::array<double, 7>& coefficients, double t) {
  double value = 0.0;
  // Horner's scheme from the highest order down: with c0 = 1, c1 = 2, the rest 0 and t = 3, value
  // is 2 after m = 1 and 2 * 3 + 1 = 7 after m = 0.
  for (int m = 6; m >= 0; --m) value = value * t + coefficients[static_cast<std::size_t>(m)];
  return value;
}

namespace {

// Rows of four numbers up to the line "0次\t<c0>".
void read_fan_rows(ReportCursor& cursor, Fan& fan, const std::string& name) {
  const std::string first_order = std::string("0") + reports::kOrder;
  while (!cursor.done()) {
    const std::vector<std::string> cells = split_report_cells(cursor.peek());
    // Left unread, since read_fan_coefficients takes this line as its order 0.
    if (cells.size() == 2 && cells[0] == first_order) break;
    cursor.take("");
    if (cells.size() != 4) throw cursor.error_here("expected a " + name + " row of four numbers");
    FanRow row;
    double* targets[] = {&row.start, &row.image_position, &row.image_angle, &row.ab};
    for (std::size_t c = 0; c < 4; ++c) *targets[c] = number_cell(cursor, cells, c, "a " + name + " row");
    fan.rows.push_back(row);
  }
  // No rows at all counts as even, so an empty fan is refused here too.
  if (fan.rows.size() % 2 == 0) {
    throw ReportError(cursor.line_number(), "the " + name + " has " + std::to_string(fan.rows.size()) +
                                                " rows; a fan has an odd number (2 NSCAN + 1)");
  }
}

// "<m>次\t<c_m>" for m = 0..6.
void read_fan_coefficients(ReportCursor& cursor, Fan& fan, const std::string& name) {
  for (int m = 0; m < 7; ++m) {
    const std::vector<std::string> cells = cursor.take_cells("the fit coefficients");
    if (cells.size() != 2 || cells[0] != std::to_string(m) + reports::kOrder ||
        !parse_report_number(cells[1], fan.coefficients[static_cast<std::size_t>(m)])) {
      throw cursor.error_here("expected the coefficient of order " + std::to_string(m) + " of the " + name);
    }
  }
}

Fan read_fan(ReportCursor& cursor, const char* header, const std::string& name) {
  Fan fan;
  cursor.expect(header, "the " + name + " column header");
  read_fan_rows(cursor, fan, name);
  read_fan_coefficients(cursor, fan, name);
  cursor.expect("", "an empty line after the " + name);
  cursor.expect("", "a second empty line after the " + name);
  return fan;
}

}  // namespace

FanReport parse_fan_report(const std::vector<std::string>& lines) {
  FanReport report;
  ReportCursor cursor(lines);
  while (!cursor.done()) {
    // Kept for the length checks, which come after both fans are read but name the block's
    // heading.
    const int heading_line = cursor.line_number();
    FanWavelength block;
    if (!fan_heading_wavelength(cursor.take("a wavelength heading"), block.wavelength_nm)) {
      throw cursor.error_here("expected a wavelength heading");
    }
    block.x = read_fan(cursor, reports::kXFanHeader, "x-fan");
    block.y = read_fan(cursor, reports::kYFanHeader, "y-fan");
    if (block.x.rows.size() != block.y.rows.size()) throw ReportError(heading_line, "the two fans differ in length");
    // The x-fan and y-fan of a block are equally long by now, so comparing the x-fans covers both.
    if (!report.wavelengths.empty() && report.wavelengths.front().x.rows.size() != block.x.rows.size()) {
      throw ReportError(heading_line, "fans of different lengths for different wavelengths");
    }
    report.wavelengths.push_back(std::move(block));
  }
  if (report.wavelengths.empty()) throw ReportError(1, "no wavelength block");
  return report;
}

}  // namespace plot
