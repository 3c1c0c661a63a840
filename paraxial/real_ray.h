// A real ray traced the textbook way, for the figures that lens-info and the
// field tools compute on their own: a point and a unit direction vector,
// carried surface by surface.
//
// A sphere or flat is intersected in closed form from its vertex plane and
// refracted by the vector law n' k' = n k + (n' cos I' - n cos I) N, with
// cos I = k . N taken directly, never through an angle, so that rays near
// normal incidence keep full precision (the six jobs' own trace takes the
// angle by acos and keeps it, for their reports' sake). A mirror reflects,
// k' = k - 2 (k . N) N, and the trace goes on in the frame mirrored at its
// vertex plane, as the engine's does. Every other kind of surface (an
// asphere, whose intersection the engine refines by Newton's method, an
// ideal lens, a tilted plane) is carried by the engine's own segment trace
// (optics/ray_trace.h).
//
// Like the engine's trace it never stops: a ray that misses a surface or is
// totally reflected carries non-finite values on.
#pragma once

#include "optics/ray_trace.h"

namespace paraxial {

struct RealRay {
  double x;  // mm
  double y;  // mm
  double z;  // mm from the start plane; in the mirrored frame after a mirror
  double k;  // direction cosines, m > 0 along the trace
  double l;
  double m;
};

// The ray from (x, y) on the start plane with slopes dx/dz, dy/dz.
RealRay ray_from_slopes(double x, double y, double slope_x, double slope_y);

// Carries the ray over segment i, onto surface i+1. The vertex positions ZV
// must be computed.
RealRay trace_real_segment(const optics::SurfaceView& surfaces, int i, const RealRay& ray);

// From the start plane to the image surface (surface NUMB-1).
RealRay trace_to_image(const optics::SurfaceView& surfaces, RealRay ray);

// The surface (1 to NUMB-1) where the ray first stops being finite; 0 when
// it reaches the image surface.
int first_failing_surface(const optics::SurfaceView& surfaces, RealRay ray);

}  // namespace paraxial
