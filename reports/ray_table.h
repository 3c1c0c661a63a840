// The ray-table block: the surface-by-surface record of the last traced ray.
#pragma once

#include "reports/report_file.h"

namespace reports {

// Header "i 1/R(i) Z(i) X(i) U(i) Y(i) V(i)", then one row per surface
// 0..NUMB-1: i, CURV[i], Z[i], X[i], U[i], Y[i], V[i] in "%f".
void write_ray_table(Report& report);

}  // namespace reports
