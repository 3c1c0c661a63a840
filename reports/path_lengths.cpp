#include "reports/path_lengths.h"

#include <cmath>

#include "optics/optical_model.h"

namespace reports {

using optics::model;

void compute_path_lengths() { compute_path_lengths_of(model.ray, model.OPL); }

void compute_path_lengths_of(const optics::RayRecord& ray, double* OPL) {
  const int last_segment = model.NUMB < 2 ? -1 : model.NUMB - 2;
  for (int k = 0; k <= last_segment; ++k) {
    double n = model.NCUR[k];
    if (n < 0) n = 1.0;  // after a mirror the path counts index 1
    const double tU = std::tan(ray.U[k]);
    const double tV = std::tan(ray.V[k]);
    // One unit of axial travel covers a path of f.
    const double f = std::sqrt(tV * tV + (tU * tU + 1));
    if (model.NCUR[k + 1] < 0) {
      // The trace stored Z[k+1] mirrored about ZV[k]; undo that.
      OPL[k] = (2 * model.ZV[k] - ray.Z[k + 1] - ray.Z[k]) * n * f;
    } else if (ray.LFLAG[k] == optics::kSegmentWithoutPath) {
      OPL[k] = 0;
    } else {
      OPL[k] = (ray.Z[k + 1] - ray.Z[k]) * n * f;
    }
  }
}

}  // namespace reports
