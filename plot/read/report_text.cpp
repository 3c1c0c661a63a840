/*
 * Holds the text layer below the report parsers: it cuts bytes into lines and lines into cells,
 * turns whole cells into numbers, and walks the lines with a cursor. The parse functions answer
 * false and leave their output untouched when a cell does not fit, while the cursor and
 * number_cell throw ReportError with the line number.
 */
#include "plot/read/report_text.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace plot {

namespace {

// Removes one carriage return at most, the one belonging to a CR LF end.
void drop_carriage_return(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

}  // namespace

// `open` records that characters have followed the last line feed, so "a\nb" gives two lines,
// "a\n" gives one, and "a\n\n" gives "a" and an empty line.
std::vector<std::string> split_report_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string current;
  bool open = false;
  for (const char c : bytes) {
    if (c == '\n') {
      drop_carriage_return(current);
      lines.push_back(current);
      current.clear();
      open = false;
    } else {
      current += c;
      open = true;
    }
  }
  if (open) {
    drop_carriage_return(current);
    lines.push_back(current);
  }
  return lines;
}

// A line with n tabs always gives n + 1 cells, empty ones included, so column positions hold:
// "a\t\tb" gives "a", "" and "b".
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
    if (std::strchr("0123456789+-.eE", c) == nullptr) return false;
  }
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  // The character test lets through text such as "1.5-2"; strtod stops after "1.5", and the
  // leftover makes the cell fail.
  if (end != text.c_str() + text.size()) return false;
  value = parsed;  // a value beyond double's range reads as an infinity
  return true;
}

bool parse_report_integer(const std::string& cell, int& value) {
  if (cell.empty()) return false;
  std::size_t i = cell[0] == '-' ? 1 : 0;
  if (i == cell.size()) return false;
  long long parsed = 0;
  for (; i < cell.size(); ++i) {
    if (cell[i] < '0' || cell[i] > '9') return false;
    parsed = parsed * 10 + (cell[i] - '0');
    // Tested after every digit, so `parsed` cannot overflow however long the cell is. The bound is
    // one above the largest int because -2147483648 is valid; the positive 2147483648 is refused
    // after the sign is applied.
    if (parsed > 2147483648LL) return false;
  }
  if (cell[0] == '-') parsed = -parsed;
  if (parsed > 2147483647LL) return false;
  value = static_cast<int>(parsed);
  return true;
}

bool heading_middle(const std::string& line, const std::string& prefix, const std::string& suffix,
                    std::string& middle) {
  // The size test must come first: it keeps prefix and suffix from overlapping and leaves at least
  // one byte for the middle, so middle[0] below exists.
  if (line.size() <= prefix.size() + suffix.size() || line.compare(0, prefix.size(), prefix) != 0 ||
      line.compare(line.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return false;
  }
  middle = line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
  return middle[0] != ' ';
}

ReportError::ReportError(int line, const std::string& message)
    : std::runtime_error("line " + std::to_string(line) + ": " + message) {}

// Looks ahead without moving the cursor.
bool ReportCursor::only_empty_lines_left() const {
  for (std::size_t k = next_; k < lines_.size(); ++k) {
    if (!lines_[k].empty()) return false;
  }
  return true;
}

const std::string& ReportCursor::take(const std::string& what) {
  if (done()) throw ReportError(line_number(), "the report ends where " + what + " should follow");
  return lines_[next_++];
}

// The line is taken even when it differs, which is why error_here points at it.
void ReportCursor::expect(const std::string& text, const std::string& what) {
  if (take(what) != text) throw error_here("expected " + what);
}

// The row's line must already be taken, or the error would name the line before it. A row that is
// too short fails like a cell with text.
double number_cell(const ReportCursor& cursor, const std::vector<std::string>& cells, std::size_t index,
                   const std::string& what) {
  double value = 0.0;
  if (index >= cells.size() || !parse_report_number(cells[index], value)) {
    throw cursor.error_here("expected a number for " + what);
  }
  return value;
}

}  // namespace plot
