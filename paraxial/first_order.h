// First-order data of a prescription at one wavelength, computed from the
// paraxial transfer (paraxial_transfer.h). The system is surfaces 1 to
// NUMB-2; the object space is the medium after the start plane (surface 0),
// the image space the medium after surface NUMB-2. Distances are signed
// along the trace's +z (after a mirror, the mirrored frame's).
#pragma once

#include "optics/ray_trace.h"

namespace paraxial {

struct FirstOrder {
  double efl;      // 1 / power; inf for a system without power
  double bfl;      // back focal point from the vertex of surface NUMB-2
  double ffl;      // front focal point from the vertex of surface 1
  double pp1;      // front principal point from the vertex of surface 1
  double pp2;      // rear principal point from the vertex of surface NUMB-2
  double petzval;  // sum of c (n' - n) / (n n') over surfaces 1 to NUMB-1
  // The paraxial image of the start plane, from the vertex of surface
  // NUMB-2, and its lateral magnification.
  double image_distance;
  double magnification;
  int tilted_planes;         // tilted planes taken as flats
  bool ideal_lens_on_image;  // an ideal lens on the last segment, left out
};

// Not-a-number everywhere for fewer than 2 surfaces. Without power (C = 0)
// efl is inf and bfl, ffl, pp1 and pp2 are not a number.
FirstOrder compute_first_order(const optics::SurfaceView& surfaces);

}  // namespace paraxial
