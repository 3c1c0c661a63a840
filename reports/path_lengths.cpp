#include "reports/path_lengths.h"

#include <cmath>

namespace reports {

using optics::model;

void compute_path_lengths() { compute_path_lengths_of(model.ray, model.OPL); }

void compute_path_lengths_of(const optics::RayRecord& ray, double* OPL) {
  compute_segment_paths(optics::model_surfaces(), ray, OPL, IdealLensPath::Zero);
}

void compute_segment_paths(const optics::SurfaceView& surfaces, const optics::RayRecord& ray, double* OPL,
                           IdealLensPath ideal_lens) {
  const int last_segment = surfaces.NUMB < 2 ? -1 : surfaces.NUMB - 2;
  for (int k = 0; k <= last_segment; ++k) {
    double n = surfaces.NCUR[k];
    if (n < 0) n = 1.0;  // after a mirror the path counts index 1
    const double tU = std::tan(ray.U[k]);
    const double tV = std::tan(ray.V[k]);
    // One unit of axial travel covers a path of f.
    const double f = std::sqrt(tV * tV + (tU * tU + 1));
    if (surfaces.NCUR[k + 1] < 0) {
      // The trace stored Z[k+1] mirrored about ZV[k]; undo that.
      OPL[k] = (2 * surfaces.ZV[k] - ray.Z[k + 1] - ray.Z[k]) * n * f;
    } else if (ray.LFLAG[k] == optics::kSegmentWithoutPath) {
      if (ideal_lens == IdealLensPath::Zero) {
        OPL[k] = 0;
      } else {
        // From the front focal plane to the back focal plane a perfect
        // Fourier lens adds the tilt of the incoming ray's position.
        const double L = -tU / f;
        const double M = -tV / f;
        OPL[k] = -n * (L * ray.X[k] + M * ray.Y[k]);
      }
    } else {
      OPL[k] = (ray.Z[k + 1] - ray.Z[k]) * n * f;
    }
  }
}

double sum_of_paths(const double* OPL, int last_segment) {
  double sum = 0;
  for (int k = 0; k <= last_segment; ++k) sum += OPL[k];
  return sum;
}

double path_to_chief_point(const optics::SurfaceView& surfaces, const optics::RayRecord& ray, const double* OPL,
                           double image_x, double image_y, IdealLensPath ideal_lens) {
  const int image = surfaces.NUMB - 1;
  const int before = surfaces.NUMB - 2;
  double path = sum_of_paths(OPL, surfaces.NUMB - 3);
  if (optics::has_optical_path(optics::surface_kind(surfaces.KIND[image]))) {
    const double dx = image_x - ray.X[before];
    const double dy = image_y - ray.Y[before];
    const double dz = ray.Z[image] - ray.Z[before];
    const double leg = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (ray.Z[image] > ray.Z[before]) {
      path = path + leg;
    } else {
      path = path - leg;
    }
  } else if (ideal_lens == IdealLensPath::FourierLens) {
    path = path + OPL[before];
  }
  return path;
}

}  // namespace reports
