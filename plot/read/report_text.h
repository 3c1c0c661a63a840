// The report "OUT_M.xls" as text: its lines and cells, its numbers, one
// cursor that walks its lines and one matcher for its headings.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace plot {

// The report's lines without their line ends (CR LF, or a bare LF). A final
// line end does not start another line.
std::vector<std::string> split_report_lines(const std::string& bytes);

// The cells of one line, split at every tab; an empty line is one empty cell.
std::vector<std::string> split_report_cells(const std::string& line);

// A whole cell as a number, as the engine prints it with "%d", "%f",
// "%10.6f", "%E" or "%G": leading blanks allowed, nothing after the number.
// The non-finite forms nan, inf, -inf, NAN, INF and -INF are accepted and
// give the non-finite value. False when the cell holds anything else.
bool parse_report_number(const std::string& cell, double& value);
bool parse_report_integer(const std::string& cell, int& value);

// The text between `prefix` and `suffix` when `line` is exactly
// prefix + middle + suffix with a middle that is not empty and does not
// start with a blank; false otherwise. Every heading of the reports is
// matched by this one rule.
bool heading_middle(const std::string& line, const std::string& prefix, const std::string& suffix, std::string& middle);

// A report that does not have the layout its first line promises. The
// message starts with the 1-based line number, as an editor shows it.
class ReportError : public std::runtime_error {
 public:
  ReportError(int line, const std::string& message);
};

// Walks the lines of a report once, front to back; every error it throws
// names the line it stands on.
class ReportCursor {
 public:
  explicit ReportCursor(const std::vector<std::string>& lines) : lines_(lines) {}

  bool done() const { return next_ >= lines_.size(); }
  // The next line, not taken; only when !done().
  const std::string& peek() const { return lines_[next_]; }
  // 1-based number of the next line.
  int line_number() const { return static_cast<int>(next_) + 1; }
  // True when nothing but empty lines is left.
  bool only_empty_lines_left() const;

  // Takes the next line; `what` names it for the error when the report ends.
  const std::string& take(const std::string& what);
  // Takes the next line, which must be `text`; else "expected <what>".
  void expect(const std::string& text, const std::string& what);
  // The cells of the next line, taken.
  std::vector<std::string> take_cells(const std::string& what) { return split_report_cells(take(what)); }

  // An error on the line just taken.
  ReportError error_here(const std::string& message) const { return ReportError(line_number() - 1, message); }

 private:
  const std::vector<std::string>& lines_;
  std::size_t next_ = 0;
};

// The number in column `index` of a row read from the line just taken by
// `cursor`; throws "expected a number for <what>" when it is missing or not
// a number.
double number_cell(const ReportCursor& cursor, const std::vector<std::string>& cells, std::size_t index,
                   const std::string& what);

}  // namespace plot
