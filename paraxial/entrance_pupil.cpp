/*
 * Reads the pupil off the transfer to the stop: A = -0.5 and B = 10 give position -20 and radius
 * scale 2.
 */
#include "paraxial/entrance_pupil.h"

#include <cmath>
#include <limits>

#include "paraxial/paraxial_transfer.h"

namespace paraxial {

EntrancePupil entrance_pupil(const optics::SurfaceView& surfaces, int stop_surface) {
  const Transfer m = transfer_to_surface(surfaces, stop_surface);
  if (m.A == 0) return {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  return {m.B / m.A, 1 / std::fabs(m.A)};
}

}  // namespace paraxial
