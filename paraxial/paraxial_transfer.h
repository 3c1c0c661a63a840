// First-order (paraxial) transfer through the engine's surface table, the
// textbook way: heights y and slopes u = dy/dz along the trace's +z, which
// after a mirror is the mirrored frame's, where later surfaces again lie at
// larger z and curvatures are signed in that frame.
//
// Per segment i (surface i to surface i+1), n = |NCUR[i]| before:
//   ideal lens (KIND 1), f = D[i]: y' = f u, u' = -y / f, the exact paraxial
//     transfer of the real trace, which maps the segment's front focal plane
//     onto its back one;
//   otherwise the straight path y' = y + D[i] u, then surface i+1:
//     tilted plane (KIND 2): taken as a flat, n u = |n'| u';
//     mirror (NCUR[i+1] < 0): u' = u + 2 c y, the reflected ray in the
//       mirrored frame (its own curvature c taken in its incoming frame);
//     sphere or flat: n' u' = n u - y c (n' - n).
#pragma once

#include "optics/ray_trace.h"

namespace paraxial {

// [y', u'] = [[A, B], [C, D]] [y, u]
struct Transfer {
  double A;
  double B;
  double C;
  double D;
};

struct ParaxialRay {
  double y;
  double u;
};

// Carries a ray over segment i, ending just after surface i+1.
ParaxialRay transfer_segment(const optics::SurfaceView& surfaces, int i, ParaxialRay ray);

// From just after surface 0 (the start plane, z = 0) to just after surface
// k, 0 <= k <= NUMB - 1; the identity for k = 0.
Transfer transfer_to_surface(const optics::SurfaceView& surfaces, int k);

// |NCUR[k]|: the index that the next surface refracts from.
double medium_index(const optics::SurfaceView& surfaces, int k);

}  // namespace paraxial
