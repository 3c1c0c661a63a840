#include "input/settings_loader.h"

#include "input/cell_grid.h"
#include "input/number_reader.h"
#include "optics/optical_model.h"

namespace input {

using optics::model;

namespace {

CellGrid grid;  // lives only for one load; static to keep it off the stack

// Ray r is read from row kFirstRayRow + r, at most kMaxRays of them; reading
// stops after the last ray's row.
constexpr int kFirstRayRow = 15;
constexpr int kSettingsLastRowRead = kFirstRayRow + optics::kMaxRays - 1;

}  // namespace

void load_settings() {
  read_cell_grid(kSettingsFile, kSettingsColumns, kSettingsRows, kSettingsCellWidth, grid, kSettingsLastRowRead);
  NumberReader cells(grid, kSettingsFile);

  model.NITER = cells.integer(2, 2);
  model.DELTA = cells.real(2, 3);
  model.NRAY = cells.limited_count(2, 4, "NRAY", optics::kMaxRays, "rays");
  model.WPOS = cells.real(2, 5);
  model.WANG = cells.real(2, 6);
  model.NINNER = cells.integer(2, 7);
  model.NLINE = cells.integer(2, 8);
  model.DSTEP = cells.real(2, 9);

  for (int r = 0; r < model.NRAY; ++r) {
    const int row = kFirstRayRow + r;
    model.X0[r] = cells.real(1, row);
    model.Y0[r] = cells.real(2, row);
    model.U0[r] = cells.real(3, row);
    model.V0[r] = cells.real(4, row);
    model.XT[r] = cells.real(5, row);
    model.YT[r] = cells.real(6, row);
    model.UT[r] = cells.real(7, row);
    model.VT[r] = cells.real(8, row);
  }
  cells.finish();
}

}  // namespace input
