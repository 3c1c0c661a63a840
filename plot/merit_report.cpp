#include "plot/merit_report.h"

#include "plot/report_reader.h"

namespace plot {

namespace {

// Requires at least one character between the prefix and the closing bracket: with "D(" the cell
// "D()" has size 3 and fails, while "D(1)" has size 4 and goes on to the integer test.
bool labelled_variable(const std::string& cell, const std::string& prefix) {
  int index = 0;
  return cell.size() > prefix.size() + 1 && cell.compare(0, prefix.size(), prefix) == 0 && cell.back() == ')' &&
         parse_report_integer(cell.substr(prefix.size(), cell.size() - prefix.size() - 1), index);
}

}  // namespace

MeritReport parse_merit_report(const std::vector<std::string>& lines, int job) {
  MeritReport report;
  report.job = job;
  std::vector<std::string> fixed = {"No"};
  if (job >= 5) report.spacing_names.push_back("D1");
  if (job == 6) report.spacing_names.push_back("D2");
  for (const auto& name : report.spacing_names) fixed.push_back(name);
  for (const char* name : {"E", "Xa", "Xs", "Ya", "Ys"}) fixed.push_back(name);
  const std::string variable_prefix = job == 3 ? "D(" : "1/R(";

  if (lines.size() < 2) throw ReportError(2, "the report ends before its column header");
  const std::vector<std::string> header = split_report_cells(lines[1]);
  // A line ending in a tab leaves an empty last cell, hence the + 1 here and the c + 1 bounds of
  // the loops below.
  if (header.size() < fixed.size() + 1 || !header.back().empty()) {
    throw ReportError(2, "expected the column header, ending in a tab");
  }
  for (std::size_t c = 0; c < fixed.size(); ++c) {
    if (header[c] != fixed[c]) throw ReportError(2, "expected the column \"" + fixed[c] + "\" in the header");
  }
  for (std::size_t c = fixed.size(); c + 1 < header.size(); ++c) {
    if (!labelled_variable(header[c], variable_prefix)) {
      throw ReportError(2, "expected a variable column " + variable_prefix + "i) in the header");
    }
    report.variable_names.push_back(header[c]);
  }
  // Column of E in a row: 1 for job 2, but 3 for job 6, where D1 and D2 come before it.
  const std::size_t e_column = 1 + report.spacing_names.size();
  for (std::size_t i = 2; i < lines.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    if (lines[i].empty()) {
      // Empty lines may only close the report; one with text somewhere after it is an error.
      bool rest_empty = true;
      for (std::size_t k = i; k < lines.size(); ++k) rest_empty = rest_empty && lines[k].empty();
      if (rest_empty) break;
      throw ReportError(line, "an empty line between rows");
    }
    const std::vector<std::string> cells = split_report_cells(lines[i]);
    if (cells.size() < fixed.size() + 1 || !cells.back().empty()) {
      throw ReportError(line, "expected a row of at least " + std::to_string(fixed.size()) + " cells, ending in a tab");
    }
    // Cannot wrap below zero, since the row was just checked to hold the fixed cells and the empty
    // last one. A row may have fewer values than the header names.
    const std::size_t values = cells.size() - 1 - fixed.size();
    if (values > report.variable_names.size()) throw ReportError(line, "a row with more values than the header names");
    MeritRow row;
    if (!parse_report_integer(cells[0], row.number)) throw ReportError(line, "expected the row number");
    std::vector<double> numbers;
    for (std::size_t c = 1; c + 1 < cells.size(); ++c) {
      double value = 0.0;
      if (!parse_report_number(cells[c], value)) {
        const std::string column = c < header.size() - 1 ? header[c] : "a variable";
        throw ReportError(line, "expected a number in the column " + column);
      }
      numbers.push_back(value);
    }
    // numbers starts at column 1, without the row number, so an index into it is one less than the
    // column.
    row.e = numbers[e_column - 1];
    for (std::size_t s = 0; s < report.spacing_names.size(); ++s) row.spacings.push_back(numbers[s]);
    row.variables.assign(numbers.begin() + static_cast<std::ptrdiff_t>(fixed.size() - 1), numbers.end());
    report.rows.push_back(std::move(row));
  }
  return report;
}

}  // namespace plot
