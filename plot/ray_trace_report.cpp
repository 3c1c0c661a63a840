/*
 * Parses a ray trace report as a sequence of wavelength blocks, each a heading, four ray tables,
 * an empty line and a spot diagram. A Cursor hands out the lines in order and gives the line
 * number for errors, so the functions here must be called in the order of the report. A ray table
 * ends where a line no longer looks like a row, while the spot diagram announces its row count in
 * its heading. A report that is returned has at least one wavelength, and its ray tables share one
 * length.
 */
#include "plot/ray_trace_report.h"

#include "plot/report_reader.h"
#include "reports/report_headings.h"

namespace plot {

// Lets the first ray table stand for the whole report, which holds after parsing because tables of
// another length are refused. Gives 0 for a report not yet filled.
int RayTraceReport::surface_count() const {
  if (wavelengths.empty() || wavelengths.front().rays.empty()) return 0;
  return static_cast<int>(wavelengths.front().rays.front().size());
}

namespace {

const char* const kRayTableHeader = "i\t1/R(i)\tZ(i)\tX(i)\tU(i)\tY(i)\tV(i)";
const char* const kSpotHeader = "No\tU(i)\tV(i)\tX(i)\tY(i)";

// Walks the lines once, forward, and holds them by reference, so they must outlive it. peek does
// not check for the end and needs done() to be false; take checks and throws.
class Cursor {
 public:
  explicit Cursor(const std::vector<std::string>& lines) : lines_(lines) {}
  bool done() const { return next_ >= lines_.size(); }
  const std::string& peek() const { return lines_[next_]; }
  // The 1-based number of the line that the next take returns, so callers save it before taking a
  // line they may have to report.
  int line_number() const { return static_cast<int>(next_) + 1; }
  const std::string& take(const char* what) {
    if (done()) throw ReportError(line_number(), std::string("the report ends where ") + what + " should follow");
    return lines_[next_++];
  }

 private:
  const std::vector<std::string>& lines_;
  std::size_t next_ = 0;
};

// The integer between "波長" and `suffix`, or -1 when the line is not that heading.
int heading_number(const std::string& line, const std::string& suffix) {
  const std::string prefix = reports::kWavelength;
  // The strict size test keeps prefix and suffix from overlapping and leaves at least one byte
  // between them for the number.
  if (line.size() <= prefix.size() + suffix.size() || line.compare(0, prefix.size(), prefix) != 0 ||
      line.compare(line.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return -1;
  }
  int value = 0;
  if (!parse_report_integer(line.substr(prefix.size(), line.size() - prefix.size() - suffix.size()), value)) return -1;
  return value;
}

double number_cell(const std::vector<std::string>& cells, std::size_t index, int line, const char* what) {
  double value = 0.0;
  if (index >= cells.size() || !parse_report_number(cells[index], value)) {
    throw ReportError(line, std::string("expected a number for ") + what);
  }
  return value;
}

// Stops at the first line that is not seven cells led by an integer and leaves it unread, for the
// caller to take next.
RayTable read_ray_table(Cursor& cursor) {
  const int header_line = cursor.line_number();
  if (cursor.take("a ray table") != kRayTableHeader) throw ReportError(header_line, "expected a ray table header");
  RayTable table;
  while (!cursor.done()) {
    const std::vector<std::string> cells = split_report_cells(cursor.peek());
    int surface = 0;
    if (cells.size() != 7 || !parse_report_integer(cells[0], surface)) break;
    const int line = cursor.line_number();
    // The surface number must equal the count of rows read so far, so a table runs 0, 1, 2 without
    // gap or repeat.
    if (surface != static_cast<int>(table.size())) throw ReportError(line, "ray table rows are out of order");
    RayTableRow row;
    row.surface = surface;
    row.curvature = number_cell(cells, 1, line, "1/R(i)");
    row.z = number_cell(cells, 2, line, "Z(i)");
    row.x = number_cell(cells, 3, line, "X(i)");
    row.u = number_cell(cells, 4, line, "U(i)");
    row.y = number_cell(cells, 5, line, "Y(i)");
    row.v = number_cell(cells, 6, line, "V(i)");
    table.push_back(row);
    cursor.take("a ray table row");
  }
  if (table.empty()) throw ReportError(cursor.line_number(), "a ray table without rows");
  return table;
}

}  // namespace

RayTraceReport parse_ray_trace_report(const std::vector<std::string>& lines) {
  RayTraceReport report;
  Cursor cursor(lines);
  while (!cursor.done()) {
    if (cursor.peek().empty()) {
      cursor.take("");
      continue;
    }
    RayTraceWavelength block;
    const int heading_line = cursor.line_number();
    block.number = heading_number(cursor.take("a wavelength heading"), reports::kCentralBundleSuffix);
    const int expected = static_cast<int>(report.wavelengths.size()) + 1;
    // A line that is no heading gives -1, which never equals the expected number, so it is refused
    // here just like a wavelength out of order.
    if (block.number != expected) {
      throw ReportError(heading_line, "expected the heading of wavelength " + std::to_string(expected));
    }
    for (int r = 0; r < 4; ++r) {
      const int table_line = cursor.line_number();
      block.rays.push_back(read_ray_table(cursor));
      const std::size_t rows = block.rays.back().size();
      // Compared with the block's first table and, from the second wavelength on, with the first
      // table of the report.
      if (rows != block.rays.front().size() ||
          (!report.wavelengths.empty() && rows != report.wavelengths.front().rays.front().size())) {
        throw ReportError(table_line, "ray tables of different lengths");
      }
    }
    const int blank_line = cursor.line_number();
    if (!cursor.take("the spot diagram").empty()) throw ReportError(blank_line, "expected an empty line before the spot diagram");
    const int spot_line = cursor.line_number();
    const std::vector<std::string> heading = split_report_cells(cursor.take("the spot diagram heading"));
    int count = 0;
    // The heading splits into four cells: the wavelength text, two empty cells and the number of
    // spot rows that must follow.
    if (heading.size() != 4 || heading_number(heading[0], reports::kSpotDiagramSuffix) != block.number ||
        !heading[1].empty() || !heading[2].empty() || !parse_report_integer(heading[3], count)) {
      throw ReportError(spot_line, "expected the spot diagram heading of wavelength " + std::to_string(block.number));
    }
    const int header_line = cursor.line_number();
    if (cursor.take("the spot column header") != kSpotHeader) throw ReportError(header_line, "expected the spot column header");
    for (int n = 1; n <= count; ++n) {
      const int line = cursor.line_number();
      const std::vector<std::string> cells = split_report_cells(cursor.take("a spot row"));
      SpotRow row;
      if (cells.size() != 5 || !parse_report_integer(cells[0], row.number) || row.number != n) {
        throw ReportError(line, "expected spot row " + std::to_string(n) + " of " + std::to_string(count));
      }
      row.u = number_cell(cells, 1, line, "U(i)");
      row.v = number_cell(cells, 2, line, "V(i)");
      row.x = number_cell(cells, 3, line, "X(i)");
      row.y = number_cell(cells, 4, line, "Y(i)");
      block.spots.push_back(row);
    }
    report.wavelengths.push_back(std::move(block));
  }
  if (report.wavelengths.empty()) throw ReportError(1, "no wavelength block");
  return report;
}

}  // namespace plot
