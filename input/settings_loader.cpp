#include "input/settings_loader.h"

#include "input/cell_grid.h"
#include "optics/optical_model.h"
#include "platform/diagnostics.h"

namespace input {

using optics::model;

namespace {

CellGrid grid;  // lives only for one load; static to keep it off the stack

int integer_at(int column, int row) { return grid.integer(column, row); }
double real_at(int column, int row) { return grid.real(column, row); }

}  // namespace

void load_settings() {
  read_cell_grid(kSettingsFile, kSettingsColumns, kSettingsRows, kSettingsCellWidth, grid);

  model.NITER = integer_at(2, 2);
  model.DELTA = real_at(2, 3);
  model.NRAY = integer_at(2, 4);
  if (model.NRAY > optics::kMaxRays) {
    platform::report_problem("NRAY %d in \"%s\" is above %d; %d rays are read", model.NRAY, kSettingsFile,
                             optics::kMaxRays, optics::kMaxRays);
    model.NRAY = optics::kMaxRays;
  }
  model.WPOS = real_at(2, 5);
  model.WANG = real_at(2, 6);
  model.NINNER = integer_at(2, 7);
  model.NLINE = integer_at(2, 8);
  model.DSTEP = real_at(2, 9);

  for (int r = 0; r < model.NRAY; ++r) {
    const int row = 15 + r;
    model.X0[r] = real_at(1, row);
    model.Y0[r] = real_at(2, row);
    model.U0[r] = real_at(3, row);
    model.V0[r] = real_at(4, row);
    model.XT[r] = real_at(5, row);
    model.YT[r] = real_at(6, row);
    model.UT[r] = real_at(7, row);
    model.VT[r] = real_at(8, row);
  }
}

}  // namespace input
