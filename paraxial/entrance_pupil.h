// The paraxial entrance pupil: the image of the stop surface in object space.
#pragma once

#include "optics/ray_trace.h"

namespace paraxial {

struct EntrancePupil {
  double position;      // from the start plane (z = 0) along +z; inf when telecentric
  double radius_scale;  // entrance-pupil radius per unit of stop radius
};

// From the transfer to the stop: a ray (y, u) at the start plane meets the
// stop at A y + B u; the chief ray (A y + B u = 0) crosses the axis in
// object space at z = B / A, and a ray of height h at the pupil meets the
// stop at A h, for a finite or an infinite object alike.
EntrancePupil entrance_pupil(const optics::SurfaceView& surfaces, int stop_surface);

}  // namespace paraxial
