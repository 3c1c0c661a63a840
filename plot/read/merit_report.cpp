/*
 * Reads an optimisation report of a given job into a MeritReport, and throws when a line breaks
 * the layout. The job sets the names of the searched spacings, from which fixed_columns builds the
 * list of leading columns. read_header checks the header against that list and records the
 * variable columns, and read_row uses both to cut up a row, so the header must be read before the
 * first row.
 */
#include "plot/read/merit_report.h"

#include "plot/read/report_text.h"
#include "reports/report_columns.h"

namespace plot {

namespace {

// The index i of a column "<prefix>i)"; false when the cell is not one.
bool variable_index(const std::string& cell, const std::string& prefix, int& index) {
  std::string middle;
  return heading_middle(cell, prefix, ")", middle) && parse_report_integer(middle, index);
}

// "No", the searched spacings, then the five statistics.
std::vector<std::string> fixed_columns(const MeritReport& report) {
  std::vector<std::string> fixed = {reports::kRowNumberColumn};
  for (const auto& name : report.spacing_names) fixed.push_back(name);
  for (const char* name : reports::kStatisticColumns) fixed.push_back(name);
  return fixed;
}

void read_header(ReportCursor& cursor, MeritReport& report, const std::vector<std::string>& fixed) {
  const std::vector<std::string> header = cursor.take_cells("the column header");
  // The + 1 is the empty cell left after the closing tab.
  if (header.size() < fixed.size() + 1 || !header.back().empty()) {
    throw cursor.error_here("expected the column header, ending in a tab");
  }
  for (std::size_t c = 0; c < fixed.size(); ++c) {
    if (header[c] != fixed[c]) throw cursor.error_here("expected the column \"" + fixed[c] + "\" in the header");
  }
  // Job 3 has spacings as its variables and the other jobs curvatures, so the expected prefix
  // differs.
  const std::string prefix = std::string(report.job == 3 ? reports::kSpacingVariablePrefix
                                                         : reports::kCurvatureVariablePrefix) +
                             "(";
  for (std::size_t c = fixed.size(); c + 1 < header.size(); ++c) {
    int index = 0;
    if (!variable_index(header[c], prefix, index)) {
      throw cursor.error_here("expected a variable column " + prefix + "i) in the header");
    }
    report.variable_names.push_back(header[c]);
    // Kept in step with variable_names: the same position in both belongs to the same column.
    report.variable_indices.push_back(index);
  }
}

MeritRow read_row(ReportCursor& cursor, const MeritReport& report, const std::vector<std::string>& fixed) {
  const std::vector<std::string> cells = cursor.take_cells("a row");
  if (cells.size() < fixed.size() + 1 || !cells.back().empty()) {
    throw cursor.error_here("expected a row of at least " + std::to_string(fixed.size()) + " cells, ending in a tab");
  }
  // The subtraction is unsigned and relies on the size check above. Fewer values than the header
  // names are accepted, so row.variables may be shorter than variable_names.
  if (cells.size() - 1 - fixed.size() > report.variable_names.size()) {
    throw cursor.error_here("a row with more values than the header names");
  }
  MeritRow row;
  if (!parse_report_integer(cells[0], row.number)) throw cursor.error_here("expected the row number");
  std::vector<double> numbers;
  for (std::size_t c = 1; c + 1 < cells.size(); ++c) {
    const bool fixed_column = c < fixed.size();
    numbers.push_back(number_cell(cursor, cells, c,
                                  "the column " + (fixed_column ? fixed[c] : report.variable_names[c - fixed.size()])));
  }
  // numbers leaves out the row number. For job 6 it begins with two spacings and then E, so E sits
  // at numbers[2]; the variables start after the fixed columns, one place earlier than in cells.
  const std::size_t spacings = report.spacing_names.size();
  row.spacings.assign(numbers.begin(), numbers.begin() + static_cast<std::ptrdiff_t>(spacings));
  row.e = numbers[spacings];
  row.variables.assign(numbers.begin() + static_cast<std::ptrdiff_t>(fixed.size() - 1), numbers.end());
  return row;
}

}  // namespace

MeritReport parse_merit_report(const std::vector<std::string>& lines, int job) {
  MeritReport report;
  report.job = job;
  const int searched = job == 6 ? 2 : job == 5 ? 1 : 0;
  for (int s = 0; s < searched; ++s) report.spacing_names.push_back(reports::kSearchedSpacingColumns[s]);
  const std::vector<std::string> fixed = fixed_columns(report);
  ReportCursor cursor(lines);
  // The heading is taken without a check, to bring the cursor to the column header.
  cursor.take("the heading");
  read_header(cursor, report, fixed);
  // Empty lines at the end finish the report; one with a row after it is an error.
  while (!cursor.done() && !cursor.only_empty_lines_left()) {
    if (cursor.peek().empty()) {
      cursor.take("");
      throw cursor.error_here("an empty line between rows");
    }
    report.rows.push_back(read_row(cursor, report, fixed));
  }
  return report;
}

}  // namespace plot
