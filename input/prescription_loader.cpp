/*
 * Fills the optical model from the prescription sheet: the file goes into a static cell grid, and
 * a NumberReader turns its cells into scalars, surface rows and wavelength rows. The counts are
 * read before the loops they bound, and the extension columns follow once NUMB and KIND are known.
 * Numbering the variable surfaces and reporting empty rows come last, as both work on what was
 * loaded.
 */
#include "input/prescription_loader.h"

#include <cstring>

#include "input/cell_grid.h"
#include "input/number_reader.h"
#include "input/prescription_cells.h"
#include "input/prescription_extensions.h"
#include "optics/optical_model.h"
#include "platform/diagnostics.h"

namespace input {

using optics::model;

namespace {

CellGrid grid;  // lives only for one load; static to keep it off the stack

// Nothing below the last surface's row is read, so reading stops there.
constexpr int kPrescriptionLastRowRead = surface_row(optics::kMaxSurfaces - 1);

// Cuts the text to kTagMaxCopied bytes; `tag` needs room for one more, the terminator.
void copy_tag(char* tag, const char* text) {
  std::size_t length = std::strlen(text);
  if (length > static_cast<std::size_t>(optics::kTagMaxCopied)) length = optics::kTagMaxCopied;
  std::memcpy(tag, text, length);
  tag[length] = '\0';
}

// Only cells without any text count as empty: a single blank in one cell makes the row non-empty.
bool row_is_empty(int row) {
  for (int column = 0; column < grid.columns; ++column) {
    if (grid.cell(column, row)[0] != '\0') return false;
  }
  return true;
}

// A sheet cut short, or with surface rows left empty, reads them as zero
// (the values stay so); one line says where the empty rows begin.
void report_empty_surface_rows() {
  for (int k = 0; k < model.NUMB; ++k) {
    if (!row_is_empty(surface_row(k))) continue;
    int empty = 0;
    // Counts all empty rows from the first one on, not just an unbroken run. With NUMB 5 and
    // surfaces 2 and 4 empty, the line reports 2 rows from row 20, which is surface_row(2) = 19
    // plus one, as the spreadsheet counts from 1.
    for (int j = k; j < model.NUMB; ++j) empty += row_is_empty(surface_row(j)) ? 1 : 0;
    platform::report_problem(
        "\"%s\": NUMB is %d but %d surface row%s from row %d on %s empty (the file ends early, or rows were left "
        "blank); they read as zero; fill them in or lower NUMB, and save the sheet whole",
        kPrescriptionFile, model.NUMB, empty, empty == 1 ? "" : "s", surface_row(k) + 1, empty == 1 ? "is" : "are");
    return;
  }
}

}  // namespace

// Variables get consecutive indices in surface order: labels "V1", "" and "V" give indices 0 and 1
// and NVAR 2. A small "v" does not count, and VARIDX of the other surfaces is left as it was.
void number_variable_surfaces() {
  model.NVAR = 0;
  for (int k = 0; k < model.NUMB; ++k) {
    if (model.TAG[k][0] == 'V') {
      model.VARIDX[k] = model.NVAR;
      ++model.NVAR;
    }
  }
}

void load_prescription() {
  read_cell_grid(kPrescriptionFile, kPrescriptionColumns, kPrescriptionRows, kPrescriptionCellWidth, grid,
                 kPrescriptionLastRowRead);
  NumberReader cells(grid, kPrescriptionFile);

  model.JOB = cells.integer(kJobCell.column, kJobCell.row);
  model.SCANMODE = cells.integer(kScanModeCell.column, kScanModeCell.row);
  model.NSCAN = cells.integer(kScanHalfCountCell.column, kScanHalfCountCell.row);
  model.SCANX = cells.real(kPositionHalfWidthCell.column, kPositionHalfWidthCell.row);
  model.SCANU = cells.real(kAngleHalfWidthCell.column, kAngleHalfWidthCell.row);
  model.U0[0] = cells.real(kStartU0Cell.column, kStartU0Cell.row);
  model.V0[0] = cells.real(kStartV0Cell.column, kStartV0Cell.row);
  model.X0[0] = cells.real(kStartX0Cell.column, kStartX0Cell.row);
  model.Y0[0] = cells.real(kStartY0Cell.column, kStartY0Cell.row);

  // Both counts are capped at the model's array sizes, since they bound the loops below that write
  // into those arrays.
  model.NUMB = cells.limited_count(kSurfaceCountCell.column, kSurfaceCountCell.row, "NUMB", optics::kMaxSurfaces,
                                   "surfaces");
  model.NWAVE = cells.limited_count(kWavelengthCountCell.column, kWavelengthCountCell.row, "NWAVE",
                                    optics::kMaxWavelengths, "wavelengths");
  model.DI1 = cells.integer(kSearchedSpacing1Cell.column, kSearchedSpacing1Cell.row);
  model.DI2 = cells.integer(kSearchedSpacing2Cell.column, kSearchedSpacing2Cell.row);

  for (int k = 0; k < model.NUMB; ++k) {
    const int row = surface_row(k);
    model.KIND[k] = cells.integer(kKindColumn, row);
    model.CURV[k] = cells.real(kCurvatureColumn, row);
    model.D[k] = cells.real(kSpacingColumn, row);
    model.SX[k] = cells.real(kDecentreXColumn, row);
    model.SY[k] = cells.real(kDecentreYColumn, row);
    copy_tag(model.TAG[k], grid.cell(kTagColumn, row));
    model.LINK[k] = cells.integer(kLinkColumn, row);
    // With the full 20 wavelengths this reaches column 27, just short of the glass names in column
    // 28.
    for (int j = 0; j < model.NWAVE; ++j) model.NTAB[j][k] = cells.real(index_column(j), row);
  }
  for (int j = 0; j < model.NWAVE; ++j) {
    model.WAVE[j] = cells.real(index_column(j), kWavelengthRow);
    model.WGT[j] = cells.real(index_column(j), kWeightRow);
  }

  load_extension_columns(kPrescriptionFile, cells);

  // Comes after the extension columns, because they report through the same reader and its count
  // must include their cells.
  cells.finish();
  number_variable_surfaces();
  report_empty_surface_rows();
}

}  // namespace input
