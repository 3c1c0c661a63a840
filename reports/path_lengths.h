// The optical path of every segment of the ray just traced.
#pragma once

#include "optics/optical_model.h"

namespace reports {

// OPL[k] for k = 0..NUMB-2, from the ray record, NCUR, ZV and LFLAG:
//   ends on a mirror (NCUR[k+1] < 0):            (2*ZV[k] - Z[k+1] - Z[k]) * n * f
//   LFLAG[k] is kSegmentWithoutPath (ideal lens): 0
//   otherwise:                                   (Z[k+1] - Z[k]) * n * f
// with n = NCUR[k] (1 after a mirror) and f = sqrt(1 + tan^2 U + tan^2 V).
void compute_path_lengths();

// The same for any traced ray record, into any OPL array.
void compute_path_lengths_of(const optics::RayRecord& ray, double* OPL);

}  // namespace reports
