// The spot rows of job 1: for i = -NSCAN..NSCAN (outer) and j = -NSCAN..NSCAN
// (inner), skipping every pair with i*i + j*j > NSCAN*NSCAN, the image values
// U, V, X, Y of the ray started by SCANMODE, numbered from 1.
//
// The rays are independent: on more than one thread or with lanes they are
// traced in blocks of consecutive rows, in lanes, on every worker, each block
// formatted into its own text, and the blocks written in row order, each
// batch of blocks while the workers trace the next; the last
// spot ray is then traced once more into the model's ray record, which so
// ends as the plain loop leaves it. The report is the same bit for bit.
#pragma once

#include "optics/optical_model.h"
#include "reports/report_file.h"

namespace reports {

// The start of spot ray (i, j) in `ray`, by SCANMODE.
void start_spot_ray(optics::RayRecord& ray, long long i, long long j);

// Writes every spot row of the wavelength now loaded.
void write_spot_rows(Report& report);

}  // namespace reports
