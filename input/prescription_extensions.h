// The extension columns of the prescription "IN_FM.txt": values that the
// surface rows carry past the grid's columns (prescription_cells.h), each
// column named by its header cell in kHeaderRow.
//
// A column at index kFirstExtensionColumn or more (up to
// kExtensionColumnLimit - 1) whose header, trimmed of spaces and in any
// case, is "K" or "A1" .. "A16" gives, for surface row k < NUMB, the conic
// constant or the coefficient a_i of r^i of surface k (model.ASPH[k]).
// Every other column is not read. An empty cell, and a surface row without
// such a column, is 0; so a sheet without these headers loads as before.
// On standard error, as the loader reports other cells:
//   - a header given twice: its first column is read, the others are not;
//   - a header that looks like one but is none (A0, A17, "conic?", "K2");
//   - a cell of these columns that is not wholly a number (NumberReader);
//   - one line for the ideal lenses and tilted planes with nonzero values,
//     which are ignored (set to 0).
#pragma once

#include "input/number_reader.h"

namespace input {

constexpr int kExtensionColumnLimit = 1024;  // at least 256 columns are read
constexpr int kExtensionTerms = 17;          // K, A1 .. A16

// The term a header names: 0 for K, i for Ai (1..16), -1 for none.
int extension_term(const char* header);
// Whether a header that names no term looks as if it meant one.
bool looks_like_extension_header(const char* header);

// Reads the extension columns of the file `name` into model.ASPH[0..NUMB-1],
// with the model's KIND and NUMB already loaded; `cells` reports the cells.
void load_extension_columns(const char* name, NumberReader& cells);

}  // namespace input
