// The surface-by-surface trace of one real ray.
//
// A ray starts on surface 0 (z = 0) with X[0], Y[0], U[0], V[0] set by the
// caller. Segment i carries it from surface i to surface i+1, computed by the
// kind of surface i+1 (surface_kinds.h): a sphere or mirror, an asphere, an
// ideal lens or a tilted plane.
// The trace never stops early: a ray that misses a surface or is totally
// reflected carries non-finite values on to every later surface. It allocates
// nothing and never touches an entry at or beyond NUMB.
#pragma once

#include "optics/optical_model.h"

namespace optics {

// Everything one trace reads. The model's own arrays by default; a caller may
// point any array at a copy of its own (a displaced curvature, trial vertex
// positions) and trace into a ray record of its own.
struct SurfaceView {
  int NUMB;
  const int* KIND;
  const double* CURV;
  const double* D;
  const double* SX;
  const double* SY;
  const double* ZV;
  const double* NCUR;
  const AsphereTerms* ASPH;  // nullptr: every sphere's row is a sphere
};

SurfaceView model_surfaces();

// The kind of surface k: its KIND code's, and an asphere where a sphere's
// row has a conic constant or polynomial terms.
SurfaceKind surface_kind_at(const SurfaceView& surfaces, int k);

// The curvature the first-order trace takes for surface k: CURV + 2 a_2
// (the conic constant and the higher terms have no paraxial effect).
double paraxial_curvature(const SurfaceView& surfaces, int k);

// Traces segments first_segment..NUMB-2 into `ray`, whose entries up to
// surface first_segment must already hold this ray (for first_segment = 0,
// the start ray). Entries of earlier segments are left as they are. Sets
// LFLAG of every segment it traces.
void trace_segments(const SurfaceView& surfaces, RayRecord& ray, int first_segment);

// The last segment a trace computes: NUMB-2 within the capacity, -1 for none.
int last_segment_of(const SurfaceView& surfaces);

// Segment i alone: LFLAG[i] by the kind of surface i+1, then that surface.
void trace_segment(const SurfaceView& surfaces, RayRecord& ray, int i);

// Traces the start ray in the model's ray record through the model.
void trace_ray();

// One segment each, one per kind: surface i+1 computed from surface i.
void trace_ideal_lens(const SurfaceView& surfaces, RayRecord& ray, int i);
void trace_sphere(const SurfaceView& surfaces, RayRecord& ray, int i);
void trace_asphere(const SurfaceView& surfaces, RayRecord& ray, int i);
void trace_tilted_plane(const SurfaceView& surfaces, RayRecord& ray, int i);

}  // namespace optics
