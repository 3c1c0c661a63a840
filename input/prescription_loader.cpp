#include "input/prescription_loader.h"

#include <cstring>

#include "input/cell_grid.h"
#include "optics/optical_model.h"
#include "platform/diagnostics.h"

namespace input {

using optics::model;

namespace {

CellGrid grid;  // lives only for one load; static to keep it off the stack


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
    if (model.TAG[k][0] == 'V') {
      model.VARIDX[k] = model.NVAR;
      ++model.NVAR;
    }
  }
}

void load_prescription() {
  read_cell_grid(kPrescriptionFile, kPrescriptionColumns, kPrescriptionRows, kPrescriptionCellWidth, grid);

  model.JOB = grid.integer(0, 0);
  model.SCANMODE = grid.integer(2, 2);
  model.NSCAN = grid.integer(2, 3);
  model.SCANX = grid.real(2, 4);
  model.SCANU = grid.real(2, 5);
  model.U0[0] = grid.real(2, 6);
  model.V0[0] = grid.real(2, 7);
  model.X0[0] = grid.real(2, 8);
  model.Y0[0] = grid.real(2, 9);

  model.NUMB = grid.integer(1, 12);
  if (model.NUMB > optics::kMaxSurfaces) {
    platform::report_problem("NUMB %d in \"%s\" is above %d; %d surfaces are read", model.NUMB, kPrescriptionFile,
                             optics::kMaxSurfaces, optics::kMaxSurfaces);
    model.NUMB = optics::kMaxSurfaces;
  }
  model.NWAVE = grid.integer(1, 13);
  if (model.NWAVE > optics::kMaxWavelengths) {
    platform::report_problem("NWAVE %d in \"%s\" is above %d; %d wavelengths are read", model.NWAVE,
                             kPrescriptionFile, optics::kMaxWavelengths, optics::kMaxWavelengths);
    model.NWAVE = optics::kMaxWavelengths;
  }
  model.DI1 = grid.integer(3, 13);
  model.DI2 = grid.integer(4, 13);

  for (int k = 0; k < model.NUMB; ++k) {
    const int row = 17 + k;
    model.KIND[k] = grid.integer(1, row);
    model.CURV[k] = grid.real(2, row);
    model.D[k] = grid.real(3, row);
    model.SX[k] = grid.real(4, row);
    model.SY[k] = grid.real(5, row);
    copy_tag(model.TAG[k], grid.cell(6, row));
    model.LINK[k] = grid.integer(7, row);
    for (int j = 0; j < model.NWAVE; ++j) model.NTAB[j][k] = grid.real(8 + j, row);
  }
  for (int j = 0; j < model.NWAVE; ++j) {
    model.WAVE[j] = grid.real(8 + j, 15);
    model.WGT[j] = grid.real(8 + j, 16);
  }

  number_variable_surfaces();
}

}  // namespace input
