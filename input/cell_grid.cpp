#include "input/cell_grid.h"

#include <cstdio>
#include <cstring>

#include "input/cell_values.h"
#include "input/sheet_survey.h"
#include "platform/diagnostics.h"
#include "platform/file_access.h"
#include "platform/job_interruption.h"

namespace input {

namespace {

int clamp_to(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

}  // namespace

const char* CellGrid::cell(int column, int row) const {
  if (column < 0 || column >= columns || row < 0 || row >= rows) return "";
  return cells[column][row];
}

int CellGrid::integer(int column, int row) const { return cell_integer(cell(column, row)); }

double CellGrid::real(int column, int row) const { return cell_real(cell(column, row)); }

void clear_cell_grid(CellGrid& grid, int columns, int rows, int width) {
  grid.columns = clamp_to(columns, 1, kMaxGridColumns);
  grid.rows = clamp_to(rows, 1, kMaxGridRows);
  grid.width = clamp_to(width, 1, kMaxCellWidth);
  // Clears the full capacity, not just the shape, so every cell is a terminated empty string until
  // a field is written.
  std::memset(grid.cells, 0, sizeof grid.cells);
}

long CellGridTokenizer::feed(const unsigned char* bytes, long count) {
  if (complete) return 0;
  // Lines past the grid's last row land in it, so that row ends only at the
  // end of the file.
  const bool stops = last_row_needed < grid.rows - 1;
  const int last_column = grid.columns - 1;
  const int last_row = grid.rows - 1;
  const int last_position = grid.width - 1;
  for (long b = 0; b < count; ++b) {
    // The counters are clamped before every byte, terminators included.
    if (column > last_column) column = last_column;
    if (row > last_row) row = last_row;
    // In a cell of width 80, bytes past the 79th keep overwriting position 79, where the
    // terminator finally lands, so the first 79 survive.
    if (position > last_position) position = last_position;
    const unsigned char byte = bytes[b];
    char* text = grid.cells[column][row];
    if (byte == '\n') {
      text[position] = '\0';
      ++row;
      column = 0;
      position = 0;
      field_open = false;
      // With row 116 needed, the newline that raises row to 117 stops the reading, and the count
      // returned leaves out the bytes behind it.
      if (stops && row > last_row_needed) {
        complete = true;
        return b + 1;
      }
    } else if (byte == '\t') {
      text[position] = '\0';
      ++column;
      position = 0;
      field_open = true;
    } else if (byte == '\r') {
      // dropped wherever it stands
    } else {
      text[position] = static_cast<char>(byte);
      ++position;
      field_open = true;
    }
  }
  return count;
}

void CellGridTokenizer::finish() {
  // A file that ends with a newline has ended its last field already.
  if (!field_open) return;
  if (column > grid.columns - 1) column = grid.columns - 1;
  if (row > grid.rows - 1) row = grid.rows - 1;
  if (position > grid.width - 1) position = grid.width - 1;
  grid.cells[column][row][position] = '\0';
  field_open = false;
}

void read_cell_grid(const char* name, int columns, int rows, int width, CellGrid& grid, int last_row_needed) {
  clear_cell_grid(grid, columns, rows, width);
  const char* reason = "";
  std::FILE* file = platform::open_for_reading(name, &reason);
  if (file == nullptr) {
    platform::report_problem("cannot open \"%s\" for reading: %s; every cell reads as empty", name, reason);
    return;
  }
  CellGridTokenizer tokenizer(grid, last_row_needed);
  SheetSurvey survey;
  unsigned char buffer[65536];
  bool failed = false;
  for (;;) {
    const std::size_t count = platform::read_bytes(file, buffer, sizeof buffer, failed);
    survey.feed(buffer, tokenizer.feed(buffer, static_cast<long>(count)));
    if (count < sizeof buffer || failed || tokenizer.complete) break;
    // A sheet of gigabytes with few line ends is read to its end: a stop is
    // seen between buffers (the job then stops at once, its report dropped).
    if (platform::job_stop_requested()) break;
  }
  platform::close_file(file);
  if (failed) {
    clear_cell_grid(grid, columns, rows, width);
    platform::report_problem("cannot read \"%s\"; every cell reads as empty", name);
    return;
  }
  tokenizer.finish();
  survey.report(name);
}

}  // namespace input
