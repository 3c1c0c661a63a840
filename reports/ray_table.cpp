/*
 * Writes the shared ray record as a table, one line per surface, so it must be called after a
 * trace and before the next one overwrites that record.
 */
#include "reports/ray_table.h"

#include "optics/optical_model.h"
#include "reports/report_columns.h"

namespace reports {

using optics::model;

void write_ray_table(Report& report) {
  report.text(kRayTableHeader).line_end();
  const optics::RayRecord& ray = model.ray;
  for (int i = 0; i < model.NUMB; ++i) {
    report.integer(i);
    const double columns[6] = {model.CURV[i], ray.Z[i], ray.X[i], ray.U[i], ray.Y[i], ray.V[i]};
    for (double value : columns) report.tab().number(NumberFormat::Fixed, value);
    report.line_end();
  }
}

}  // namespace reports
