// The fields of a prescription: the central ray of cells (2,6)-(2,9) and the
// field rows below the surface table.
//
// Field 1 is the start ray U0, V0, X0, Y0 of cells (2,6)-(2,9), weight 1.
// From row kFirstFieldRow on, every row whose column-0 cell reads `field`
// (white space around it ignored, any case) adds a field, numbered in row
// order: columns 1-4 its U0, V0 (rad) and X0, Y0 (mm), column 5 its weight
// (blank: 1). Other rows there are ignored. The engine's own grid stops at
// row 119, which collects every line past it, so nothing a job reads ever
// sees these rows; this reader takes the file whole, row by row.
//
// The jobs never read fields: the tools that analyse or draw several of them
// (lens-info, lens-plot, lens-import, lens-image) do, with this struct.
#pragma once

namespace input {

constexpr int kFirstFieldRow = 120;
constexpr int kMaxFields = 100;  // field 1 included
constexpr const char* kFieldLabel = "field";

struct FieldPoint {
  double U0;  // rad
  double V0;  // rad
  double X0;  // mm
  double Y0;  // mm
  double weight;
  int row;  // the sheet row it was read from, from 0; -1 for field 1
};

struct FieldSet {
  int count = 0;          // fields in `field`, field 1 included
  int rows_left_out = 0;  // field rows past the capacity, not read
  FieldPoint field[kMaxFields];
};

// Whether a cell's text names a field row.
bool is_field_label(const char* text);

// Reads the fields of the prescription file `name` (normally "IN_FM.txt").
// A number cell that does not read as it looks gets a line on standard error
// as the loaders' cells do; field rows past kMaxFields are left out with one
// line. A file that cannot be read gives field 1 as all zero and no line:
// the prescription loader has said so already.
void read_fields(const char* name, FieldSet& fields);

}  // namespace input
