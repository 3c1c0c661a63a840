// The one process-wide model of the optical system.
//
// Every job works on this single instance: the surface table, the indices per
// wavelength, the wavelength table, the ray set with its targets, the record
// of the last traced ray, the optimisation settings and the statistics of the
// last Gauss-Newton step. It is zero at process start and never cleared as a
// whole: a load overwrites exactly the entries it reads, and everything else
// keeps what an earlier load or job left there.
//
// Surfaces, rays and wavelengths are indexed from 0. Segment k leads from
// surface k to surface k+1 and uses D[k], ZV[k], NCUR[k], NCUR[k+1] and the
// kind, curvature and parameters of surface k+1. Surface NUMB-1 is the image
// surface. Angles U, V are signed so that dx/dz = -tan U and dy/dz = -tan V.
#pragma once

#include "optics/asphere_shape.h"
#include "optics/surface_kinds.h"

namespace optics {

constexpr int kMaxSurfaces = 100;      // NUMB limit
constexpr int kSurfaceCapacity = 101;  // every per-surface and per-ray array
constexpr int kMaxWavelengths = 20;    // NWAVE limit and table capacity
constexpr int kMaxRays = 101;          // NRAY limit: the ray set's capacity
constexpr int kTagCapacity = 124;      // room of one label
constexpr int kTagMaxCopied = 100;     // bytes a load copies into a label

// Where the ray meets each surface and its angles after it.
struct RayRecord {
  double X[kSurfaceCapacity];   // mm
  double Y[kSurfaceCapacity];   // mm
  double Z[kSurfaceCapacity];   // mm from surface 0; mirrored after a mirror
  double U[kSurfaceCapacity];   // rad, x-z plane
  double V[kSurfaceCapacity];   // rad, y-z plane
  int LFLAG[kSurfaceCapacity];  // kSegmentWithPath, or kSegmentWithoutPath (ends on an ideal lens)
  int FAIL[kSurfaceCapacity];   // TraceFailure (trace_failure.h): why the ray failed on surface k, else 0
};

struct OpticalModel {
  // Prescription scalars.
  int JOB;
  int NUMB;
  int NWAVE;
  int SCANMODE;
  int NSCAN;
  double SCANX;  // mm
  double SCANU;  // rad
  int DI1;
  int DI2;
  int NVAR;

  // Optimisation settings.
  int NITER;
  double DELTA;
  int NRAY;
  double WPOS;
  double WANG;
  int NINNER;
  int NLINE;
  double DSTEP;  // mm

  // Statistics of the most recent Gauss-Newton step, with its running sums.
  double E;
  double Xa;
  double Xs;
  double Ya;
  double Ys;
  double WSUM;
  double SUMX;
  double SUMX2;
  double SUMY;
  double SUMY2;

  // Surface table.
  int KIND[kSurfaceCapacity];     // code of a SurfaceKind (surface_kinds.h)
  double CURV[kSurfaceCapacity];  // 1/mm
  double D[kSurfaceCapacity];     // mm, from surface k to k+1
  double SX[kSurfaceCapacity];    // decentre (mm) or slope dz/dx, by KIND
  double SY[kSurfaceCapacity];    // decentre (mm) or slope dz/dy, by KIND
  char TAG[kSurfaceCapacity][kTagCapacity];
  int LINK[kSurfaceCapacity];
  int VARIDX[kSurfaceCapacity];
  double ZV[kSurfaceCapacity];  // vertex of surface k+1: D[0] + ... + D[k]
  // Conic constant and polynomial terms of a sphere's row (asphere_shape.h);
  // all zero for a sphere.
  AsphereTerms ASPH[kSurfaceCapacity];

  // Refractive index after surface k at wavelength w; negative marks a mirror.
  double NTAB[kMaxWavelengths][kSurfaceCapacity];
  double NCUR[kSurfaceCapacity];  // the row of the wavelength being traced

  // Wavelength table.
  double WAVE[kMaxWavelengths];  // nm
  double WGT[kMaxWavelengths];

  // Ray set: start values on surface 0, targets on surface NUMB-1.
  double X0[kMaxRays];
  double Y0[kMaxRays];
  double U0[kMaxRays];
  double V0[kMaxRays];
  double XT[kMaxRays];
  double YT[kMaxRays];
  double UT[kMaxRays];
  double VT[kMaxRays];

  RayRecord ray;

  // Optical path per segment and the values of one aberration fan.
  double OPL[kSurfaceCapacity];
  double ABV[kSurfaceCapacity];
};

// The process-wide instance, zero at start.
extern OpticalModel model;

// NCUR[k] = NTAB[w][k] for k = 0..NUMB-1; later entries keep their values.
void load_wavelength(int w);

// ZV[k] = D[0] + ... + D[k] for k = 0..NUMB-1, as a running sum.
void compute_vertex_positions();

// The same running sum over any spacing vector into any vertex array.
void accumulate_vertex_positions(const double* spacings, double* vertices, int count);

}  // namespace optics
