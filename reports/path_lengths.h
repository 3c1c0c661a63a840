// The optical path of every segment of a traced ray, and the path of a ray
// up to a chief ray's image point: the optical path difference of one ray.
#pragma once

#include "optics/optical_model.h"
#include "optics/ray_trace.h"

namespace reports {

// What a segment that ends on an ideal lens counts.
enum class IdealLensPath {
  Zero,         // job 4: the lens is a mapping, its segment has no path
  FourierLens,  // a perfect Fourier lens: -n*(L*x + M*y) on its front focal plane
};

// OPL[k] for k = 0..NUMB-2 of `surfaces`, from the ray record, NCUR, ZV and LFLAG:
//   ends on a mirror (NCUR[k+1] < 0):            (2*ZV[k] - Z[k+1] - Z[k]) * n * f
//   LFLAG[k] is kSegmentWithoutPath (ideal lens): 0, or -n*(L*X[k] + M*Y[k])
//   otherwise:                                   (Z[k+1] - Z[k]) * n * f
// with n = NCUR[k] (1 after a mirror), f = sqrt(1 + tan^2 U + tan^2 V) and
// the direction cosines L = -tan U / f, M = -tan V / f of segment k.
void compute_segment_paths(const optics::SurfaceView& surfaces, const optics::RayRecord& ray, double* OPL,
                           IdealLensPath ideal_lens);

// The same through the model, with the ideal lens counted as in job 4.
void compute_path_lengths();
void compute_path_lengths_of(const optics::RayRecord& ray, double* OPL);

// The sum OPL[0] + ... + OPL[last_segment], in that order (0 for none).
double sum_of_paths(const double* OPL, int last_segment);

// The path of a traced ray (segment paths in OPL) up to the chief image
// point (image_x, image_y): its segments up to surface NUMB-2, then a plain
// geometric leg without index from its hit there to the chief image point
// in x and y at its own z on the image surface (subtracted when that z is
// not beyond surface NUMB-2), where the image surface is one the optical
// path reaches. An ideal lens as the image surface adds its own segment's
// path instead, when it counts as a Fourier lens.
double path_to_chief_point(const optics::SurfaceView& surfaces, const optics::RayRecord& ray, const double* OPL,
                           double image_x, double image_y, IdealLensPath ideal_lens);

}  // namespace reports
