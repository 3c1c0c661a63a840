// Where the fields of a prescription point: the largest field, the field
// direction, the entrance pupil the chief rays cross, and the chief ray of
// any fraction of the largest field.
//
// The object: SCANMODE 2 puts it on the start plane (each field's bundle is
// the cone of angles within SCANU from its start point); any other SCANMODE
// is taken as an object at infinity (SCANMODE 1: the collimated beam of
// radius SCANX about the start point).
//
// The largest field: at infinity the one whose chief ray makes the largest
// angle with the axis, atan(hypot(tan U0, tan V0)); on the start plane the
// largest object height hypot(X0, Y0); the first in row order on a tie.
// The field direction e, a unit vector in x, y: at infinity the sideways
// direction (-tan U0, -tan V0) of the largest field's chief ray, on the start
// plane the direction of its object point; +y when the field is on the axis.
// Image heights are components along e; the tangential direction is e, the
// sagittal one e turned by +90 degrees.
//
// The entrance pupil: where the chief rays cross the axis in object space,
// z_ep = -(P . S) / (S . S) for the largest field, P = (X0, Y0) and S = (-tan
// U0, -tan V0), from the start plane. At infinity with every field on the
// axis it is the start plane; on the start plane with every field on the
// axis, or chief rays parallel to it, it is at infinity (telecentric).
#pragma once

#include "input/field_rows.h"

namespace paraxial {

struct FieldGeometry {
  bool object_at_infinity;
  int largest;            // index into the field set
  double largest_angle;   // rad, at infinity
  double largest_height;  // mm, on the start plane
  double ex;              // the field direction
  double ey;
  double pupil_z;  // mm from the start plane; inf when telecentric
};

FieldGeometry field_geometry(const input::FieldSet& fields, int scan_mode);

// The chief ray of the field point at `fraction` of the largest field,
// through the entrance-pupil centre: at infinity at the angle fraction *
// largest_angle in direction e, slopes s = tan(angle) e, from -z_ep s on the
// start plane; on the start plane from the point fraction * largest_height
// e with slopes -(that point) / z_ep (0 when telecentric).
struct ChiefRayStart {
  double x;
  double y;
  double slope_x;
  double slope_y;
};

ChiefRayStart chief_ray_start(const FieldGeometry& geometry, double fraction);

}  // namespace paraxial
