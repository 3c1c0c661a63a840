// The field curves at one wavelength: for a fraction of the largest field,
// the real chief ray through the entrance-pupil centre (field_geometry.h)
// against the paraxial one, and the foci of its neighbourhood.
//
//   chief_height: the real chief ray's image point along e on the image
//     surface;
//   paraxial_height: the paraxial ray with the chief ray's start height and
//     slope along e, on the image surface;
//   distortion: 100 (chief - paraxial) / paraxial, 0 on the axis (fraction
//     0, or a largest field on the axis);
//   tangential, sagittal: the axial distance from the chief ray's point on
//     the image surface to the focus of the rays next to it in the pupil, in
//     e and in e turned by +90 degrees (+ behind the image surface), from
//     the meeting of a ray pair 1e-4 of the pupil radius apart, placed
//     symmetrically about the chief ray so that the pupil's even terms cancel.
#pragma once

#include "optics/ray_trace.h"
#include "paraxial/field_geometry.h"

namespace paraxial {

struct FieldCurvePoint {
  double fraction;
  double field;  // rad at infinity, mm of object height on the start plane
  double chief_height;
  double paraxial_height;
  double distortion_percent;
  double tangential_focus;
  double sagittal_focus;
};

// The paraxial image height on the image surface of the chief ray at
// `fraction`.
double paraxial_image_height(const optics::SurfaceView& surfaces, const FieldGeometry& geometry, double fraction);

// `pupil_radius`: SCANX at infinity, tan SCANU on the start plane. The
// vertex positions ZV must be computed.
FieldCurvePoint field_curve_point(const optics::SurfaceView& surfaces, const FieldGeometry& geometry,
                                  double pupil_radius, double fraction);

}  // namespace paraxial
