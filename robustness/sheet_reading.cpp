/*
 * Turns the raw bytes of the two input sheets into the numbers and labels a run takes from them.
 * Both readers work alike: they build a zeroed grid, fill it only when the file was readable, then
 * pick cells by position. Numbers go from cell text through the C conversions, so text that is no
 * number becomes 0 rather than an error. Counts are read and limited before the loops that depend
 * on them, since they set the lengths of the vectors.
 */
#include "robustness/sheet_reading.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "input/prescription_cells.h"

namespace robustness {

// The zero fill makes a cell that is never written read as empty text, and so as 0.
SheetGrid::SheetGrid(int columns, int rows, int width)
    : columns_(columns), rows_(rows), width_(width), bytes_(static_cast<std::size_t>(columns) * rows * width, '\0') {}

void SheetGrid::read(const std::string& bytes) {
  int column = 0;
  int row = 0;
  int position = 0;
  bool after_newline = true;  // nothing of a field is pending
  // Excess input overwrites instead of spilling over. With width 80, bytes from the 80th on all
  // land at position 79, where the terminator then replaces them, so 79 survive. Fields past the
  // last column overwrite that column, and the last one wins.
  auto clamp = [&] {
    if (column > columns_ - 1) column = columns_ - 1;
    if (row > rows_ - 1) row = rows_ - 1;
    if (position > width_ - 1) position = width_ - 1;
  };
  for (const char byte : bytes) {
    clamp();
    char* text = cell(column, row);
    if (byte == '\n') {
      text[position] = '\0';
      ++row;
      column = 0;
      position = 0;
      after_newline = true;
    } else if (byte == '\t') {
      text[position] = '\0';
      ++column;
      position = 0;
      after_newline = false;
    } else if (byte == '\r') {
      // dropped
    } else {
      text[position] = byte;
      ++position;
      after_newline = false;
    }
  }
  // Ends a last line that has no newline. After a final newline this must not run: with the row
  // past the end, the clamp would bring it back and blank column 0 of the last row.
  if (!after_newline) {
    clamp();
    cell(column, row)[position] = '\0';
  }
}

std::string SheetGrid::text(int column, int row) const {
  if (column < 0 || column >= columns_ || row < 0 || row >= rows_) return "";
  const char* start = cell(column, row);
  return std::string(start, strnlen(start, static_cast<std::size_t>(width_)));
}

int SheetGrid::integer(int column, int row) const { return c_atoi(text(column, row).c_str()); }
double SheetGrid::real(int column, int row) const { return c_atof(text(column, row).c_str()); }

int c_atoi(const char* text) {
  // With a 64-bit long, 4294967297 gives 1, and a number too big for long saturates and gives -1.
  const long value = std::strtol(text, nullptr, 10);
  return static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned long>(value))));
}

// "nan" and "inf" are accepted, and "1e999" gives infinity.
double c_atof(const char* text) { return std::strtod(text, nullptr); }

Prescription read_prescription(const std::string& bytes, bool readable) {
  SheetGrid grid(kPrescriptionColumns, kPrescriptionRows, kPrescriptionWidth);
  if (readable) grid.read(bytes);
  Prescription p;
  p.readable = readable;
  p.JOB = grid.integer(input::kJobCell.column, input::kJobCell.row);
  p.SCANMODE = grid.integer(input::kScanModeCell.column, input::kScanModeCell.row);
  p.NSCAN = grid.integer(input::kScanHalfCountCell.column, input::kScanHalfCountCell.row);
  p.SCANX = grid.real(input::kPositionHalfWidthCell.column, input::kPositionHalfWidthCell.row);
  p.SCANU = grid.real(input::kAngleHalfWidthCell.column, input::kAngleHalfWidthCell.row);
  p.U0 = grid.real(input::kStartU0Cell.column, input::kStartU0Cell.row);
  p.V0 = grid.real(input::kStartV0Cell.column, input::kStartV0Cell.row);
  p.X0 = grid.real(input::kStartX0Cell.column, input::kStartX0Cell.row);
  p.Y0 = grid.real(input::kStartY0Cell.column, input::kStartY0Cell.row);
  p.NUMB_read = grid.integer(input::kSurfaceCountCell.column, input::kSurfaceCountCell.row);
  // Only the top is limited: 150 becomes 100, while -3 stays -3 and the surface loop does not run.
  p.NUMB = p.NUMB_read > kNumbLimit ? kNumbLimit : p.NUMB_read;
  p.NWAVE_read = grid.integer(input::kWavelengthCountCell.column, input::kWavelengthCountCell.row);
  p.NWAVE = p.NWAVE_read > kNwaveLimit ? kNwaveLimit : p.NWAVE_read;
  p.DI1 = grid.integer(input::kSearchedSpacing1Cell.column, input::kSearchedSpacing1Cell.row);
  p.DI2 = grid.integer(input::kSearchedSpacing2Cell.column, input::kSearchedSpacing2Cell.row);
  // A negative count must become 0 here, or the cast to size_t below would ask for a huge vector.
  const int waves = p.NWAVE > 0 ? p.NWAVE : 0;
  p.NTAB.assign(static_cast<std::size_t>(waves), {});
  for (int k = 0; k < p.NUMB; ++k) {
    const int row = input::surface_row(k);
    p.KIND.push_back(grid.integer(input::kKindColumn, row));
    p.CURV.push_back(grid.real(input::kCurvatureColumn, row));
    p.D.push_back(grid.real(input::kSpacingColumn, row));
    std::string tag = grid.text(input::kTagColumn, row);
    if (tag.size() > 100) tag.resize(100);
    p.TAG.push_back(tag);
    p.LINK.push_back(grid.integer(input::kLinkColumn, row));
    for (int j = 0; j < waves; ++j)
      p.NTAB[static_cast<std::size_t>(j)].push_back(grid.real(input::index_column(j), row));
    // Only the first byte counts: "V2" is counted, "v" and " V" are not.
    if (!tag.empty() && tag[0] == 'V') ++p.NVAR;
  }
  for (int j = 0; j < waves; ++j) {
    p.WAVE.push_back(grid.real(input::index_column(j), input::kWavelengthRow));
    p.WGT.push_back(grid.real(input::index_column(j), input::kWeightRow));
  }
  return p;
}

Settings read_settings(const std::string& bytes, bool readable) {
  SheetGrid grid(kSettingsColumns, kSettingsRows, kSettingsWidth);
  if (readable) grid.read(bytes);
  Settings s;
  s.readable = readable;
  s.NITER = grid.integer(2, 2);
  s.DELTA = grid.real(2, 3);
  s.NRAY_read = grid.integer(2, 4);
  s.NRAY = s.NRAY_read > kNrayLimit ? kNrayLimit : s.NRAY_read;
  s.WPOS = grid.real(2, 5);
  s.WANG = grid.real(2, 6);
  s.NINNER = grid.integer(2, 7);
  s.NLINE = grid.integer(2, 8);
  s.DSTEP = grid.real(2, 9);
  // At the limit of 101 rays the last row is 115, still inside the grid. Column c lands at index c
  // - 1.
  for (int r = 0; r < s.NRAY; ++r) {
    std::vector<double> ray;
    for (int c = 1; c <= 8; ++c) ray.push_back(grid.real(c, 15 + r));
    s.rays.push_back(ray);
  }
  return s;
}

}  // namespace robustness
