// The fixed grid of text cells that a tab-separated sheet is read into.
//
// A cell is addressed (column, row), both from 0: the column counts the tabs
// before the field in its line, the row the newlines before the line. Cells
// hold raw bytes, nothing is decoded; a cell keeps at most width - 1 bytes.
// Fields past the last column land in the last column, lines past the last
// row in the last row; carriage returns are dropped wherever they stand.
#pragma once

namespace input {

constexpr int kMaxGridColumns = 30;
constexpr int kMaxGridRows = 150;
constexpr int kMaxCellWidth = 100;

struct CellGrid {
  int columns;
  int rows;
  int width;  // bytes per cell, terminator included
  // Every cell is a zero-terminated byte string; bytes after a NUL inside a
  // field are kept in the cell but, like any C string, not read.
  char cells[kMaxGridColumns][kMaxGridRows][kMaxCellWidth];

  // The text of cell (column, row); an empty string outside the grid.
  const char* cell(int column, int row) const;
  // The cell's integer and real value (see cell_values.h); 0 when empty.
  int integer(int column, int row) const;
  double real(int column, int row) const;
};

// Reading to the end of the file.
constexpr int kEveryRow = 1 << 30;

// Creates `grid` empty with the given shape (clamped to the capacity) and
// fills it from the file `name`. A file that cannot be opened or read leaves
// the grid empty, with one line on standard error.
//
// Reading stops at the newline that ends row `last_row_needed`, so that what
// lies past the last row a loader reads costs nothing: the rows up to it hold
// exactly what reading the whole file gives them. (The last row of the grid
// collects every line past it, so a `last_row_needed` at or past it reads the
// whole file.) What the bytes read show about the file's shape is said on
// standard error (see sheet_survey.h).
void read_cell_grid(const char* name, int columns, int rows, int width, CellGrid& grid,
                    int last_row_needed = kEveryRow);

// The tokenizer itself, over bytes in memory, for a grid already shaped and
// cleared. Used by read_cell_grid and by tests.
struct CellGridTokenizer {
  CellGrid& grid;
  int column = 0;
  int row = 0;
  int position = 0;
  bool field_open = false;  // bytes since the last newline still to be ended
  int last_row_needed = kEveryRow;
  bool complete = false;  // the newline ending last_row_needed was read

  explicit CellGridTokenizer(CellGrid& target, int last_row = kEveryRow) : grid(target), last_row_needed(last_row) {}
  // Returns the count of bytes taken, all of them until the tokenizer is
  // complete; a complete tokenizer takes nothing more.
  long feed(const unsigned char* bytes, long count);
  void finish();  // the end of the file
};

void clear_cell_grid(CellGrid& grid, int columns, int rows, int width);

}  // namespace input
