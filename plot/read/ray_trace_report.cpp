/*
 * Turns the lines of a job-1 report into wavelength blocks by walking one ReportCursor from front
 * to back. For each block the heading is taken first, then four ray tables, then the spot diagram.
 * The cursor is the state the readers share: each must leave it on the first line it did not use,
 * because the next one starts there. A line that does not fit throws ReportError, and no partial
 * report is returned.
 */
#include "plot/read/ray_trace_report.h"

#include "plot/read/report_kind.h"
#include "plot/read/report_text.h"
#include "reports/report_columns.h"
#include "reports/report_headings.h"

namespace plot {

// The first table can speak for all of them because read_ray_tables refuses tables of different
// lengths.
int RayTraceReport::surface_count() const {
  if (wavelengths.empty() || wavelengths.front().rays.empty()) return 0;
  return static_cast<int>(wavelengths.front().rays.front().size());
}

namespace {

// The table does not announce its length, so rows are read until a line no longer looks like one.
RayTable read_ray_table(ReportCursor& cursor) {
  cursor.expect(reports::kRayTableHeader, "a ray table header");
  RayTable table;
  while (!cursor.done()) {
    // Only peeked at, so that the line that ends the table is still there for the next reader.
    const std::vector<std::string> cells = split_report_cells(cursor.peek());
    int surface = 0;
    // The next table's header also has seven cells, but its first cell "i" is not an integer,
    // which ends this table.
    if (cells.size() != 7 || !parse_report_integer(cells[0], surface)) break;
    cursor.take("a ray table row");
    // The rows read so far give the number expected next, counted from 0. The check follows take()
    // because error_here names the line just taken.
    if (surface != static_cast<int>(table.size())) throw cursor.error_here("ray table rows are out of order");
    RayTableRow row;
    row.surface = surface;
    row.curvature = number_cell(cursor, cells, 1, "1/R(i)");
    row.z = number_cell(cursor, cells, 2, "Z(i)");
    row.x = number_cell(cursor, cells, 3, "X(i)");
    row.u = number_cell(cursor, cells, 4, "U(i)");
    row.y = number_cell(cursor, cells, 5, "Y(i)");
    row.v = number_cell(cursor, cells, 6, "V(i)");
    table.push_back(row);
  }
  if (table.empty()) throw ReportError(cursor.line_number(), "a ray table without rows");
  return table;
}

// The four ray tables of one wavelength, all as long as those before them.
void read_ray_tables(ReportCursor& cursor, const RayTraceReport& report, RayTraceWavelength& block) {
  for (int r = 0; r < 4; ++r) {
    // Remembered before reading, so that a wrong length is reported at the table's header and not
    // at its end.
    const int table_line = cursor.line_number();
    block.rays.push_back(read_ray_table(cursor));
    const std::size_t rows = block.rays.back().size();
    // The first table of a block sets the length for the other three, and the first wavelength
    // sets it for later blocks. `report` holds finished blocks only, so it is still empty during
    // the first one.
    if (rows != block.rays.front().size() ||
        (!report.wavelengths.empty() && rows != report.wavelengths.front().rays.front().size())) {
      throw ReportError(table_line, "ray tables of different lengths");
    }
  }
}

// The empty line, the heading "波長<w>（スポットダイアグラム）\t\t\t<count>",
// the column header and the count's rows.
void read_spot_diagram(ReportCursor& cursor, RayTraceWavelength& block) {
  cursor.expect("", "an empty line before the spot diagram");
  const std::vector<std::string> heading = cursor.take_cells("the spot diagram heading");
  int number = 0;
  int count = 0;
  // The three tabs split the heading into four cells: for a count of 12 they are the title, two
  // empty cells and "12".
  if (heading.size() != 4 || !ray_trace_heading_number(heading[0], reports::kSpotDiagramSuffix, number) ||
      number != block.number || !heading[1].empty() || !heading[2].empty() ||
      !parse_report_integer(heading[3], count)) {
    throw cursor.error_here("expected the spot diagram heading of wavelength " + std::to_string(block.number));
  }
  cursor.expect(reports::kSpotHeader, "the spot column header");
  // A count of 0 reads no rows. A row beyond the count is left on the cursor, where the caller
  // takes it for a wavelength heading and throws.
  for (int n = 1; n <= count; ++n) {
    const std::vector<std::string> cells = cursor.take_cells("a spot row");
    SpotRow row;
    if (cells.size() != 5 || !parse_report_integer(cells[0], row.number) || row.number != n) {
      throw cursor.error_here("expected spot row " + std::to_string(n) + " of " + std::to_string(count));
    }
    row.u = number_cell(cursor, cells, 1, "U(i)");
    row.v = number_cell(cursor, cells, 2, "V(i)");
    row.x = number_cell(cursor, cells, 3, "X(i)");
    row.y = number_cell(cursor, cells, 4, "Y(i)");
    block.spots.push_back(row);
  }
}

}  // namespace

RayTraceReport parse_ray_trace_report(const std::vector<std::string>& lines) {
  RayTraceReport report;
  ReportCursor cursor(lines);
  while (!cursor.done()) {
    // Empty lines are skipped before a heading and at the end of the report; elsewhere the readers
    // accept only the one before the spot diagram.
    if (cursor.peek().empty()) {
      cursor.take("");
      continue;
    }
    RayTraceWavelength block;
    const int expected = static_cast<int>(report.wavelengths.size()) + 1;
    // Blocks must be numbered 1, 2, 3 in order, so a block's position in the vector is its number
    // less 1.
    if (!ray_trace_heading_number(cursor.take("a wavelength heading"), reports::kCentralBundleSuffix, block.number) ||
        block.number != expected) {
      throw cursor.error_here("expected the heading of wavelength " + std::to_string(expected));
    }
    read_ray_tables(cursor, report, block);
    read_spot_diagram(cursor, block);
    report.wavelengths.push_back(std::move(block));
  }
  if (report.wavelengths.empty()) throw ReportError(1, "no wavelength block");
  return report;
}

}  // namespace plot
