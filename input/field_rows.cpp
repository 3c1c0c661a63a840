#include "input/field_rows.h"

#include <cstddef>

#include "input/cell_grid.h"
#include "input/cell_values.h"
#include "input/number_reader.h"
#include "input/prescription_loader.h"
#include "platform/diagnostics.h"
#include "platform/file_access.h"

namespace input {

namespace {

// The file is read through the engine's own tokenizer in blocks of
// kRowsPerBlock rows, so that each row is split into cells exactly as the
// engine splits the rows it reads; the grid's last row, which would collect
// every line past it, is never reached.
constexpr int kRowsPerBlock = kMaxGridRows - 1;

CellGrid block;  // static: a grid is too large for the stack

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

void add_field(FieldSet& fields, const FieldPoint& point) {
  if (fields.count < kMaxFields) {
    fields.field[fields.count++] = point;
  } else {
    ++fields.rows_left_out;
  }
}

// The block whose first row is file row `first_row`.
void read_block(int first_row, const char* name, FieldSet& fields) {
  if (first_row == 0) {
    add_field(fields, {block.real(2, 6), block.real(2, 7), block.real(2, 8), block.real(2, 9), 1.0, -1});
  }
  NumberReader cells(block, name, first_row);
  for (int r = 0; r < kRowsPerBlock; ++r) {
    if (first_row + r < kFirstFieldRow || !is_field_label(block.cell(0, r))) continue;
    FieldPoint point{cells.real(1, r), cells.real(2, r), cells.real(3, r), cells.real(4, r), 1.0, first_row + r};
    if (!is_blank_cell(block.cell(5, r))) point.weight = cells.real(5, r);
    add_field(fields, point);
  }
  cells.finish();
}

}  // namespace

bool is_field_label(const char* text) {
  while (is_white(*text)) ++text;
  for (const char* label = kFieldLabel; *label != '\0'; ++label, ++text) {
    if (lower(*text) != *label) return false;
  }
  while (is_white(*text)) ++text;
  return *text == '\0';
}

void read_fields(const char* name, FieldSet& fields) {
  fields.count = 0;
  fields.rows_left_out = 0;
  clear_cell_grid(block, kPrescriptionColumns, kMaxGridRows, kPrescriptionCellWidth);
  std::FILE* file = platform::open_for_reading(name);
  if (file == nullptr) {
    add_field(fields, {0, 0, 0, 0, 1.0, -1});
    return;
  }
  static unsigned char buffer[65536];
  bool failed = false;
  int first_row = 0;
  CellGridTokenizer tokenizer(block, kRowsPerBlock - 1);
  for (;;) {
    const std::size_t count = platform::read_bytes(file, buffer, sizeof buffer, failed);
    long used = 0;
    while (used < static_cast<long>(count)) {
      used += tokenizer.feed(buffer + used, static_cast<long>(count) - used);
      if (!tokenizer.complete) continue;
      read_block(first_row, name, fields);
      first_row += kRowsPerBlock;
      clear_cell_grid(block, kPrescriptionColumns, kMaxGridRows, kPrescriptionCellWidth);
      tokenizer.column = tokenizer.row = tokenizer.position = 0;
      tokenizer.field_open = tokenizer.complete = false;
    }
    if (count < sizeof buffer || failed) break;
  }
  platform::close_file(file);
  if (failed) {
    fields.count = 0;
    add_field(fields, {0, 0, 0, 0, 1.0, -1});
    return;
  }
  tokenizer.finish();
  read_block(first_row, name, fields);
  if (fields.rows_left_out > 0) {
    platform::report_problem("\"%s\" has %d field rows past the first %d fields; they are not read", name,
                             fields.rows_left_out, kMaxFields);
  }
}

}  // namespace input
