// The report "OUT_M.xls" as text: its lines and cells, its numbers, and which
// job wrote it, told from its first line.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace plot {

enum class ReportKind {
  Empty,    // no bytes, or only line ends
  Foreign,  // a first line that no job writes
  RayTrace,               // job 1
  CurvatureOptimisation,  // job 2
  SpacingOptimisation,    // job 3
  AberrationFans,         // job 4
  OneSpacingSearch,       // job 5
  TwoSpacingSearch,       // job 6
};

// The job number 1..6 of a report kind; 0 for Empty and Foreign.
int job_number(ReportKind kind);

// The report's lines without their line ends (CR LF, or a bare LF). A final
// line end does not start another line.
std::vector<std::string> split_report_lines(const std::string& bytes);

// The cells of one line, split at every tab; an empty line is one empty cell.
std::vector<std::string> split_report_cells(const std::string& line);

// Job 1 begins with "波長<integer>（中心光束の軌跡）", job 4 with
// "波長<%E number>(nm)", jobs 2, 3, 5 and 6 with their fixed headings.
ReportKind identify_report(const std::vector<std::string>& lines);

// A whole cell as a number, as the engine prints it with "%d", "%f",
// "%10.6f", "%E" or "%G": leading blanks allowed, nothing after the number.
// The non-finite forms nan, inf, -inf, NAN, INF and -INF are accepted and
// give the non-finite value. False when the cell holds anything else.
bool parse_report_number(const std::string& cell, double& value);
bool parse_report_integer(const std::string& cell, int& value);

// A report that does not have the layout its first line promises. `line` is
// 1-based, as an editor shows it.
class ReportError : public std::runtime_error {
 public:
  ReportError(int line, const std::string& message);
  int line() const { return line_; }

 private:
  int line_;
};

}  // namespace plot
