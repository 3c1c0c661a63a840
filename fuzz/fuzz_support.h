// What both fuzz targets share: the scratch folder they work in, the split of
// one input into the two sheets, and failures reported so that libFuzzer
// keeps the input that caused them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "input/cell_grid.h"
#include "input/cell_values.h"

namespace fuzz {

// Makes a fresh folder under $TMPDIR (or /tmp) and enters it. Every file in
// it and the folder itself are removed when the target exits normally; a run
// that dies leaves them for inspection, so the fuzz suite points TMPDIR at a
// folder of its own that it removes. Corpus and artifact paths given to the
// target must therefore be absolute.
void enter_scratch_folder(const char* target);

// Removes every file the last input left in the scratch folder.
void clear_scratch_folder();

// One input is split at its first form feed: the bytes before it are the
// prescription, the bytes after it the settings; without a form feed both
// sheets are the whole input.
struct SplitInput {
  const std::uint8_t* prescription;
  std::size_t prescription_size;
  const std::uint8_t* settings;
  std::size_t settings_size;
};
SplitInput split_input(const std::uint8_t* data, std::size_t size);

// Writes `size` bytes to a new file `name` in the scratch folder.
void write_whole_file(const char* name, const std::uint8_t* data, std::size_t size);

// An upper bound of the count in one cell, so that one input runs in
// milliseconds.
struct CountBound {
  int column;
  int row;
  int most;
};

// The sheet as a spreadsheet would save the grid: rows up to the last that
// holds text, each up to its last non-empty cell, CR LF line ends.
std::string saved_sheet(const input::CellGrid& grid);

// The fields of each line of the input from the grid's last column on, kept
// whole: the prescription's extension columns (K, A1..A16 named in the
// header row), which the grid folds into its last column.
std::vector<std::string> fields_past_the_grid(const std::uint8_t* data, std::size_t size, int columns);

// Reads `data` into a cell grid of the sheet's shape, lowers every bounded
// count to its bound and writes the grid as the sheet `name`; every other
// cell keeps the fuzzed text, and with keep_extension_columns each line its
// fields from the grid's last column on, as given.
template <std::size_t N>
void write_bounded_sheet(const char* name, int columns, int rows, int width, const CountBound (&bounds)[N],
                         const std::uint8_t* data, std::size_t size, bool keep_extension_columns = false) {
  static input::CellGrid grid;
  input::clear_cell_grid(grid, columns, rows, width);
  input::CellGridTokenizer tokenizer(grid);
  tokenizer.feed(data, static_cast<long>(size));
  tokenizer.finish();
  for (const CountBound& bound : bounds) {
    char* cell = grid.cells[bound.column][bound.row];
    if (input::cell_integer(cell) > bound.most) std::snprintf(cell, static_cast<std::size_t>(width), "%d", bound.most);
  }
  std::string text = saved_sheet(grid);
  if (keep_extension_columns) {
    // Each line again with its fields from the last column on, as given.
    const std::vector<std::string> past = fields_past_the_grid(data, size, columns);
    std::string extended;
    std::size_t start = 0;
    for (std::size_t r = 0; start < text.size(); ++r) {
      const std::size_t end = text.find("\r\n", start);
      std::string line = text.substr(start, end - start);
      start = end + 2;
      if (r < past.size() && past[r].find('\t') != std::string::npos) {
        int tabs = 0;
        std::size_t cut = 0;
        for (; cut < line.size() && tabs < columns - 1; ++cut) tabs += line[cut] == '\t';
        if (tabs == columns - 1) line.resize(cut);
        for (; tabs < columns - 1; ++tabs) line += '\t';
        line += past[r];
      }
      extended += line + "\r\n";
    }
    text = extended;
  }
  write_whole_file(name, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Reported through the sanitizers' own channel, which libFuzzer keeps open
// when -close_fd_mask=2 silences the engine's lines on standard error.
[[noreturn]] void fail(const char* what);

}  // namespace fuzz
