#include "input/optimised_prescription.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "input/cell_grid.h"
#include "input/cell_values.h"
#include "input/prescription_loader.h"
#include "platform/diagnostics.h"
#include "platform/file_access.h"
#include "platform/replacing_file.h"

namespace input {

using optics::model;

namespace {

CellGrid grid;  // static: too large for the stack

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// What a cell can carry back: every finite value and infinity bit for bit,
// not-a-number as not-a-number (text holds neither its sign nor its payload).
bool reads_back_as(double read, double value) { return same_bits(read, value) || (read != read && value != value); }

bool read_whole_file(const char* name, std::string& bytes) {
  const char* reason = "";
  std::FILE* file = platform::open_for_reading(name, &reason);
  if (file == nullptr) return false;
  unsigned char buffer[65536];
  bool failed = false;
  for (;;) {
    const std::size_t count = platform::read_bytes(file, buffer, sizeof buffer, failed);
    bytes.append(reinterpret_cast<const char*>(buffer), count);
    if (count < sizeof buffer || failed) break;
  }
  platform::close_file(file);
  return !failed;
}

// The bytes as the prescription loader's grid holds them.
void read_grid(const std::string& bytes) {
  clear_cell_grid(grid, kPrescriptionColumns, kPrescriptionRows, kPrescriptionCellWidth);
  CellGridTokenizer tokenizer(grid);
  tokenizer.feed(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<long>(bytes.size()));
  tokenizer.finish();
}

double surface_cell(int column, int k) { return grid.real(column, surface_row(k)); }

// The line end to use for added lines: that of the file's first line.
std::string line_end_of(const std::string& bytes) {
  const std::size_t newline = bytes.find('\n');
  if (newline == std::string::npos) return "\r\n";
  return newline > 0 && bytes[newline - 1] == '\r' ? "\r\n" : "\n";
}

}  // namespace

std::string shortest_real_text(double value) {
  if (value != value) return "nan";  // never "-nan": a report never signs it either
  char text[64];
  const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string replace_cells(const std::string& bytes, const CellEdit* edits, int count) {
  int last_row = -1;
  for (int e = 0; e < count; ++e) {
    if (edits[e].row > last_row) last_row = edits[e].row;
  }
  const std::string added_line_end = line_end_of(bytes);
  std::string out;
  std::size_t position = 0;
  for (int row = 0; position < bytes.size() || row <= last_row; ++row) {
    // The row's line: its fields, then its end (the newline and the carriage
    // returns before it, which the reader drops).
    std::string line;
    std::string end;
    if (position < bytes.size()) {
      std::size_t newline = bytes.find('\n', position);
      const std::size_t stop = newline == std::string::npos ? bytes.size() : newline + 1;
      line = bytes.substr(position, stop - position);
      position = stop;
      std::size_t fields_end = line.size();
      if (fields_end > 0 && line[fields_end - 1] == '\n') --fields_end;
      while (fields_end > 0 && line[fields_end - 1] == '\r') --fields_end;
      end = line.substr(fields_end);
      line.resize(fields_end);
      if (end.empty() && row < last_row) end = added_line_end;  // a last line without an end, rows still to add
    } else {
      end = added_line_end;
    }
    bool edited = false;
    for (int e = 0; e < count; ++e) edited = edited || edits[e].row == row;
    if (!edited) {
      out += line;
      out += end;
      continue;
    }
    // The field starts: a field is what lies between tabs.
    std::string fields[kMaxGridColumns];
    int field_count = 0;
    std::size_t start = 0;
    for (;;) {
      const std::size_t tab = line.find('\t', start);
      if (field_count == kMaxGridColumns - 1) {  // the rest lands in the last column: kept as it is
        fields[field_count++] = line.substr(start);
        break;
      }
      fields[field_count++] = line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    for (int e = 0; e < count; ++e) {
      if (edits[e].row != row || edits[e].column < 0 || edits[e].column >= kMaxGridColumns - 1) continue;
      while (field_count <= edits[e].column) fields[field_count++].clear();
      fields[edits[e].column] = edits[e].text;
    }
    for (int f = 0; f < field_count; ++f) {
      if (f > 0) out += '\t';
      out += fields[f];
    }
    out += end;
  }
  return out;
}

StartingLens starting_lens() {
  StartingLens start;
  start.surfaces = model.NUMB;
  for (int k = 0; k < model.NUMB; ++k) {
    start.curvature[k] = model.CURV[k];
    start.spacing[k] = model.D[k];
  }
  return start;
}

bool write_optimised_prescription(const StartingLens& start) {
  std::string bytes;
  if (!read_whole_file(kPrescriptionFile, bytes)) {
    platform::report_problem("\"%s\" could not be read again; \"%s\" is not written", kPrescriptionFile,
                             kOptimisedPrescriptionFile);
    return false;
  }
  read_grid(bytes);
  CellEdit edits[2 * optics::kMaxSurfaces];
  int count = 0;
  for (int k = 0; k < start.surfaces; ++k) {
    if (!same_bits(surface_cell(kCurvatureColumn, k), start.curvature[k]) ||
        !same_bits(surface_cell(kSpacingColumn, k), start.spacing[k])) {
      platform::report_problem("\"%s\" was changed during the job; \"%s\" is not written", kPrescriptionFile,
                               kOptimisedPrescriptionFile);
      return false;
    }
    if (!same_bits(model.CURV[k], start.curvature[k]))
      edits[count++] = CellEdit{kCurvatureColumn, surface_row(k), shortest_real_text(model.CURV[k])};
    if (!same_bits(model.D[k], start.spacing[k]))
      edits[count++] = CellEdit{kSpacingColumn, surface_row(k), shortest_real_text(model.D[k])};
  }
  const std::string optimised = replace_cells(bytes, edits, count);
  // What the loader will read from it: every surface as the job left it.
  read_grid(optimised);
  for (int k = 0; k < start.surfaces; ++k) {
    if (!reads_back_as(surface_cell(kCurvatureColumn, k), model.CURV[k]) ||
        !reads_back_as(surface_cell(kSpacingColumn, k), model.D[k])) {
      platform::report_problem("surface %d's values do not read back from text; \"%s\" is not written", k,
                               kOptimisedPrescriptionFile);
      return false;
    }
  }
  platform::ReplacingFile file;
  if (!file.open(kOptimisedPrescriptionFile) || !file.write(optimised.data(), optimised.size()) || !file.commit()) {
    platform::report_problem("cannot write \"%s\": %s", kOptimisedPrescriptionFile, file.reason());
    return false;
  }
  return true;
}

}  // namespace input
