/*
 * Collects the label and glass of each surface from the sheet's grid; the model must already be
 * loaded, because its NUMB sets how many rows are read.
 */
#include "paraxial/prescription_notes.h"

#include "input/cell_grid.h"
#include "input/prescription_loader.h"
#include "optics/optical_model.h"

namespace paraxial {

PrescriptionNotes read_prescription_notes() {
  static input::CellGrid grid;  // static: a grid is too large for the stack
  input::read_cell_grid(input::kPrescriptionFile, input::kPrescriptionColumns, input::kPrescriptionRows,
                        input::kPrescriptionCellWidth, grid);
  PrescriptionNotes notes;
  for (int k = 0; k < optics::model.NUMB; ++k) {
    notes.labels.emplace_back(grid.cell(input::kTagColumn, input::surface_row(k)));
    notes.glasses.emplace_back(grid.cell(kGlassColumn, input::surface_row(k)));
  }
  // The whole label must match exactly; any other text leaves the flag false.
  notes.object_at_infinity = !notes.labels.empty() && notes.labels[0] == kInfinityStartLabel;
  return notes;
}

}  // namespace paraxial
