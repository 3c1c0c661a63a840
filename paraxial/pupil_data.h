// The pupils, the aperture and the image height of a prescription at one
// wavelength, for the fields and the bundle its sheet gives (field_geometry.h
// says what the object and the entrance pupil are).
//
//   na: n' sin u', u' the image-space angle between the real marginal ray of
//     field 1's bundle (at infinity: from X0 + SCANX; on the start plane: at
//     U0 + SCANU) and field 1's central ray, n' = |NCUR[NUMB-2]|;
//   fno: the working F-number 1 / (2 na);
//   entrance pupil: z_ep from the start plane; diameter 2 SCANX at infinity,
//     2 |z_ep| tan SCANU on the start plane;
//   exit pupil: the paraxial image of the entrance-pupil centre, from the
//     image surface (+ behind it); diameter twice the paraxial marginal ray's
//     height there (from (SCANX, slope 0) at infinity, from the axial object
//     point with slope tan SCANU on the start plane);
//   paraxial_image_height: the paraxial chief ray of the largest field on
//     the image surface (field_curves.h).
#pragma once

#include "optics/ray_trace.h"
#include "paraxial/field_geometry.h"

namespace paraxial {

struct PupilData {
  double fno;
  double na;
  double entrance_pupil_z;
  double entrance_pupil_diameter;
  double exit_pupil_z;
  double exit_pupil_diameter;
  double paraxial_image_height;
};

// `central` is field 1; the vertex positions ZV must be computed.
PupilData compute_pupil_data(const optics::SurfaceView& surfaces, const input::FieldPoint& central,
                             const FieldGeometry& geometry, double scan_x, double scan_u);

}  // namespace paraxial
