/*
 * Fills the shared optical model from the prescription sheet and then numbers its variable
 * surfaces. The sheet goes into one static grid, and the number cells are taken from it through a
 * NumberReader, which reports the doubtful ones. NUMB and NWAVE are read and limited before the
 * loops they bound. Grid and model are shared, so two loads must not overlap.
 */
#include "input/prescription_loader.h"

#include <cstring>

#include "input/cell_grid.h"
#include "input/number_reader.h"
#include "optics/optical_model.h"

namespace input {

using optics::model;

namespace {

CellGrid grid;  // lives only for one load; static to keep it off the stack

// Surface k is read from row kFirstSurfaceRow + k; nothing below the last
// surface's row is read, so reading stops there.
constexpr int kFirstSurfaceRow = 17;
// With 100 surfaces this is row 116, short of the sheet's last row 119, so the early stop takes
// effect.
constexpr int kPrescriptionLastRowRead = kFirstSurfaceRow + optics::kMaxSurfaces - 1;

// `tag` needs room for kTagMaxCopied + 1 bytes; a longer label is cut.
void copy_tag(char* tag, const char* text) {
  std::size_t length = std::strlen(text);
  if (length > static_cast<std::size_t>(optics::kTagMaxCopied)) length = optics::kTagMaxCopied;
  std::memcpy(tag, text, length);
  tag[length] = '\0';
}

}  // namespace

void number_variable_surfaces() {
  model.NVAR = 0;
  for (int k = 0; k < model.NUMB; ++k) {
    // Labels "V1", "", "V2" give VARIDX 0 and 1 to surfaces 0 and 2, and NVAR 2; other surfaces'
    // VARIDX is left untouched.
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

  model.JOB = cells.integer(0, 0);
  model.SCANMODE = cells.integer(2, 2);
  model.NSCAN = cells.integer(2, 3);
  model.SCANX = cells.real(2, 4);
  model.SCANU = cells.real(2, 5);
  model.U0[0] = cells.real(2, 6);
  model.V0[0] = cells.real(2, 7);
  model.X0[0] = cells.real(2, 8);
  model.Y0[0] = cells.real(2, 9);

  model.NUMB = cells.limited_count(1, 12, "NUMB", optics::kMaxSurfaces, "surfaces");
  model.NWAVE = cells.limited_count(1, 13, "NWAVE", optics::kMaxWavelengths, "wavelengths");
  model.DI1 = cells.integer(3, 13);
  model.DI2 = cells.integer(4, 13);

  for (int k = 0; k < model.NUMB; ++k) {
    const int row = kFirstSurfaceRow + k;
    model.KIND[k] = cells.integer(1, row);
    model.CURV[k] = cells.real(2, row);
    model.D[k] = cells.real(3, row);
    model.SX[k] = cells.real(4, row);
    model.SY[k] = cells.real(5, row);
    // Taken straight from the grid, since a label read as a number would be reported.
    copy_tag(model.TAG[k], grid.cell(6, row));
    model.LINK[k] = cells.integer(7, row);
    for (int j = 0; j < model.NWAVE; ++j) model.NTAB[j][k] = cells.real(8 + j, row);
  }
  for (int j = 0; j < model.NWAVE; ++j) {
    model.WAVE[j] = cells.real(8 + j, 15);
    model.WGT[j] = cells.real(8 + j, 16);
  }

  cells.finish();
  // Needs NUMB and the labels in place, so it comes last.
  number_variable_surfaces();
}

}  // namespace input
