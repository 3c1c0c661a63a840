// Reads the number cells of a loaded sheet and says which of them do not read
// as they look.
//
// The values are exactly those of CellGrid::integer and CellGrid::real; a
// cell whose text is not blank and not wholly a number (see cell_values.h)
// also gets one line on standard error naming the file, the cell as the
// spreadsheet names it and as (column, row), its text and the value read:
//   "IN_FM.txt" cell C5 (2,4) holds "1,5", not wholly a number (a decimal
//   comma); it reads as 1
// At most kShownCells such lines per sheet; finish() adds one line with the
// count of the rest.
#pragma once

#include <cstddef>

#include "input/cell_grid.h"

namespace input {

constexpr int kShownCells = 20;

class NumberReader {
 public:
  NumberReader(const CellGrid& grid, const char* file_name) : grid_(grid), file_name_(file_name) {}
  // For a grid that holds the file's rows from `first_file_row` on: the lines
  // name the cells by their row in the file.
  NumberReader(const CellGrid& grid, const char* file_name, int first_file_row)
      : grid_(grid), file_name_(file_name), first_file_row_(first_file_row) {}

  int integer(int column, int row);
  // A count with an upper limit: above `limit` it is corrected to `limit`,
  // with one line naming the count and what is then read, e.g.
  //   NUMB 150 in "IN_FM.txt" is above 100; 100 surfaces are read
  int limited_count(int column, int row, const char* name, int limit, const char* what_is_read);
  double real(int column, int row);
  // The same for a cell that lies outside the grid (an extension column),
  // given by its text and its place.
  double real_of_text(const char* text, int column, int row);
  // The line for the cells beyond the first kShownCells, when there are any.
  void finish();

 private:
  void warn(const char* text, int column, int row, const char* value, bool whole_number_cell);

  const CellGrid& grid_;
  const char* file_name_;
  int first_file_row_ = 0;
  int not_plain_ = 0;
};

// The spreadsheet's name of cell (column, row): (0,0) is "A1", (2,4) "C5",
// (27,116) "AB117". `name` needs room for 16 bytes.
void spreadsheet_cell_name(int column, int row, char* name, std::size_t size);

// A cell's text as it can be shown on a console: printable ASCII as it is,
// every other byte as \xNN, quotes and backslashes escaped, cut after 40
// bytes with "...".
void shown_cell_text(const char* text, char* out, std::size_t size);

}  // namespace input
