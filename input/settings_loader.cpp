#include "input/settings_loader.h"

#include "input/cell_grid.h"
#include "optics/optical_model.h"
#include "platform/diagnostics.h"

namespace input {

using optics::model;

namespace {

CellGrid grid;  // lives only for one load; static to keep it off the stack


}  // namespace

void load_settings() {
  read_cell_grid(kSettingsFile, kSettingsColumns, kSettingsRows, kSettingsCellWidth, grid);

  model.NITER = grid.integer(2, 2);
  model.DELTA = grid.real(2, 3);
  model.NRAY = grid.integer(2, 4);
  if (model.NRAY > optics::kMaxRays) {
    platform::report_problem("NRAY %d in \"%s\" is above %d; %d rays are read", model.NRAY, kSettingsFile,
                             optics::kMaxRays, optics::kMaxRays);
    model.NRAY = optics::kMaxRays;
  }
  model.WPOS = grid.real(2, 5);
  model.WANG = grid.real(2, 6);
  model.NINNER = grid.integer(2, 7);
  model.NLINE = grid.integer(2, 8);
  model.DSTEP = grid.real(2, 9);

  for (int r = 0; r < model.NRAY; ++r) {
    const int row = 15 + r;
    model.X0[r] = grid.real(1, row);
    model.Y0[r] = grid.real(2, row);
    model.U0[r] = grid.real(3, row);
    model.V0[r] = grid.real(4, row);
    model.XT[r] = grid.real(5, row);
    model.YT[r] = grid.real(6, row);
    model.UT[r] = grid.real(7, row);
    model.VT[r] = grid.real(8, row);
  }
}

}  // namespace input
