// Fuzzes the tab-separated sheet reader, both loaders and the field rows.
//
// One input is split at its first form feed: the bytes before it become
// "IN_FM.txt", the bytes after it "IN_FM2.txt" (without a form feed both
// files get the whole input). Both loaders then read them into the one model,
// which is never reset, so every run also loads over what earlier runs left.
// AddressSanitizer catches reads and writes outside any object; the checks
// below catch what it cannot see: writes that stay inside the grid's or the
// model's storage but outside the part a load may touch, and a tokenizer
// that depends on how its input is cut into pieces.
//
// Run it with absolute corpus and artifact paths: it works in a scratch
// folder of its own.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "input/cell_grid.h"
#include "input/field_rows.h"
#include "input/prescription_loader.h"
#include "input/settings_loader.h"
#include "optics/optical_model.h"

// The checks are not instrumented for coverage: they would slow every run
// down many times over and would steer the fuzzer by the checks' own branches.
#define LENS_NOT_COVERED __attribute__((no_sanitize("coverage")))

namespace {

using fuzz::fail;

// Compared with memcmp: a byte loop here would cost more than the load itself
// under the coverage instrumentation.
LENS_NOT_COVERED bool all_zero(const void* bytes, std::size_t size) {
  static const unsigned char zeros[sizeof(optics::RayRecord)] = {};
  static_assert(sizeof zeros >= sizeof(double) * optics::kSurfaceCapacity, "room for the largest field checked");
  static_assert(sizeof zeros >= input::kMaxCellWidth, "room for one cell");
  return size <= sizeof zeros && std::memcmp(bytes, zeros, size) == 0;
}

// Every cell of the shape ends in a terminator at the latest at width - 1,
// and no byte outside the shape was ever written.
LENS_NOT_COVERED void check_grid_storage(const input::CellGrid& grid) {
  for (int c = 0; c < input::kMaxGridColumns; ++c) {
    for (int r = 0; r < input::kMaxGridRows; ++r) {
      const char* cell = grid.cells[c][r];
      if (c < grid.columns && r < grid.rows) {
        if (cell[grid.width - 1] != '\0') fail("a cell is not terminated within its width");
        if (!all_zero(cell + grid.width, input::kMaxCellWidth - grid.width)) fail("a byte past a cell's width");
      } else if (!all_zero(cell, input::kMaxCellWidth)) {
        fail("a byte outside the grid's columns or rows");
      }
    }
  }
}

// The tokenizer fed in two pieces must give the grid read_cell_grid gives
// from the file, byte for byte.
void check_tokenizer(const char* name, int columns, int rows, int width, const std::uint8_t* data, std::size_t size,
                     std::size_t cut) {
  static input::CellGrid from_file;
  static input::CellGrid from_memory;
  input::read_cell_grid(name, columns, rows, width, from_file);
  input::clear_cell_grid(from_memory, columns, rows, width);
  input::CellGridTokenizer tokenizer(from_memory);
  tokenizer.feed(data, static_cast<long>(cut));
  tokenizer.feed(data + cut, static_cast<long>(size - cut));
  tokenizer.finish();
  if (std::memcmp(from_file.cells, from_memory.cells, sizeof from_file.cells) != 0) {
    fail("the tokenizer fed in two pieces differs from the file reader");
  }
  check_grid_storage(from_file);
}

// The limits hold and nothing outside what the loaders may write changed.
LENS_NOT_COVERED void check_model() {
  const optics::OpticalModel& m = optics::model;
  if (m.NUMB > optics::kMaxSurfaces) fail("NUMB above its limit");
  if (m.NWAVE > optics::kMaxWavelengths) fail("NWAVE above its limit");
  if (m.NRAY > optics::kMaxRays) fail("NRAY above its limit");
  if (m.NVAR < 0 || m.NVAR > (m.NUMB > 0 ? m.NUMB : 0)) fail("NVAR outside 0..NUMB");
  for (int k = 0; k < optics::kSurfaceCapacity; ++k) {
    if (!all_zero(m.TAG[k] + optics::kTagMaxCopied + 1, optics::kTagCapacity - optics::kTagMaxCopied - 1)) {
      fail("a label holds bytes past its 100-byte copy");
    }
  }
  // Surface entry 100 lies past the largest NUMB: no load reaches it.
  const int last = optics::kSurfaceCapacity - 1;
  bool untouched = m.KIND[last] == 0 && m.LINK[last] == 0 && m.VARIDX[last] == 0 && m.TAG[last][0] == '\0' &&
                   all_zero(&m.CURV[last], sizeof(double)) && all_zero(&m.D[last], sizeof(double)) &&
                   all_zero(&m.SX[last], sizeof(double)) && all_zero(&m.SY[last], sizeof(double)) &&
                   all_zero(&m.ASPH[last], sizeof m.ASPH[last]);
  for (int w = 0; w < optics::kMaxWavelengths; ++w) untouched = untouched && all_zero(&m.NTAB[w][last], sizeof(double));
  if (!untouched) fail("surface entry 100 was written");
  // The loaders own neither the trace's nor the jobs' fields.
  if (!all_zero(&m.ray, sizeof m.ray) || !all_zero(m.OPL, sizeof m.OPL) || !all_zero(m.ABV, sizeof m.ABV) ||
      !all_zero(m.ZV, sizeof m.ZV) || !all_zero(m.NCUR, sizeof m.NCUR)) {
    fail("a field of the trace or the jobs was written");
  }
  const double statistics[] = {m.E, m.Xa, m.Xs, m.Ya, m.Ys, m.WSUM, m.SUMX, m.SUMX2, m.SUMY, m.SUMY2};
  if (!all_zero(statistics, sizeof statistics)) fail("a statistic was written");
}

// Field 1 first, then field rows in rising row order from the first field
// row on, within the capacity.
LENS_NOT_COVERED void check_fields(const input::FieldSet& fields) {
  if (fields.count < 1 || fields.count > input::kMaxFields) fail("a field count outside 1..kMaxFields");
  if (fields.field[0].row != -1 || fields.field[0].weight != 1.0) fail("field 1 is not the central ray");
  for (int f = 1; f < fields.count; ++f) {
    if (fields.field[f].row < input::kFirstFieldRow) fail("a field above the field rows");
    if (fields.field[f].row <= fields.field[f - 1].row) fail("fields out of row order");
  }
  if (fields.rows_left_out > 0 && fields.count != input::kMaxFields) fail("rows left out below the capacity");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_scratch_folder("fuzz_input_loaders");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::SplitInput sheets = fuzz::split_input(data, size);
  fuzz::write_whole_file(input::kPrescriptionFile, sheets.prescription, sheets.prescription_size);
  fuzz::write_whole_file(input::kSettingsFile, sheets.settings, sheets.settings_size);

  input::load_prescription();
  input::load_settings();
  check_model();
  static input::FieldSet fields;
  input::read_fields(input::kPrescriptionFile, fields);
  check_fields(fields);

  // Where the in-memory feed is cut, anywhere in the input.
  const std::size_t cut = size > 0 ? (data[0] | static_cast<std::size_t>(data[size - 1]) << 8) % (size + 1) : 0;
  check_tokenizer(input::kPrescriptionFile, input::kPrescriptionColumns, input::kPrescriptionRows,
                  input::kPrescriptionCellWidth, sheets.prescription, sheets.prescription_size,
                  cut < sheets.prescription_size ? cut : sheets.prescription_size);
  check_tokenizer(input::kSettingsFile, input::kSettingsColumns, input::kSettingsRows, input::kSettingsCellWidth,
                  sheets.settings, sheets.settings_size, cut < sheets.settings_size ? cut : sheets.settings_size);
  return 0;
}
