// The bundle that job 1 traces around the central ray, sampled on a pupil
// grid for one wavelength: the chief ray, every grid ray's wavefront and
// image intercept, and the map from pupil to image-space direction cosines.
//
// Pupil grid: N cell-centred samples across the disc's diameter,
// xi_i = -1 + (2i+1)/N (eta likewise); a sample is in the pupil when
// xi^2 + eta^2 <= 1 and its ray reaches the image surface with finite
// values. SCANMODE 1 starts the ray at (X0 + SCANX*xi, Y0 + SCANX*eta) with
// the chief's angles, SCANMODE 2 at (X0, Y0) with the angles
// (U0 + SCANU*xi, V0 + SCANU*eta).
//
// Wavefront W in waves: the path of the ray up to the chief image point
// (reports/path_lengths.h, an ideal lens as a perfect Fourier lens) minus
// the chief's; for SCANMODE 1 the path starts on the incoming plane
// wavefront through the chief's start point, adding
// n0*(L0*(x - X0) + M0*(y - Y0)).
//
// The model is handed over and only read: the bundle keeps its own vertex
// positions and reads the indices of its wavelength from NTAB.
#pragma once

#include <cmath>
#include <complex>
#include <vector>

#include "optics/optical_model.h"
#include "optics/ray_trace.h"
#include "optics/trace_failure.h"

namespace image {

struct Vec2 {
  double x;
  double y;
};

// sqrt(x^2 + y^2) and |z| by the square root alone: the C libraries' hypot
// differ in the last bit, the square root does not.
inline double length_of(double x, double y) { return std::sqrt(x * x + y * y); }
inline double modulus(const std::complex<double>& z) { return std::sqrt(std::norm(z)); }

// The chief ray's start values of one field.
struct FieldPoint {
  double X0;
  double Y0;
  double U0;
  double V0;
};

// The field of the prescription's central-ray cells.
FieldPoint central_field_of(const optics::OpticalModel& m);

// What the analyses read from one traced pupil ray.
struct PupilRay {
  bool reached;        // finite values on the image surface and a finite path
  int failed_surface;  // where it failed (when not reached)
  int failure;         // why: a TraceFailure, or kNoFailure for values that turned non-finite
  double W;            // waves
  double x;            // intercept on the image surface, mm
  double y;
};

class PupilBundle {
 public:
  // Traces the chief ray, the four marginal rays and the grid of `grid`
  // samples across for wavelength index `wavelength` of `m`, whose SCANMODE
  // must be 1 or 2.
  PupilBundle(const optics::OpticalModel& m, int wavelength, const FieldPoint& field, int grid);

  // Sets the start of the ray at pupil point (xi, eta), Z[0] = 0 included.
  void start(double xi, double eta, optics::RayRecord& ray) const;

  // Reads a traced ray; OPL is scratch of kSurfaceCapacity values.
  PupilRay evaluate(const optics::RayRecord& ray, double* OPL) const;

  // Pupil radii to image-space direction cosines: (L, M) ~ A * (xi, eta).
  Vec2 map(Vec2 p) const { return Vec2{A[0][0] * p.x + A[0][1] * p.y, A[1][0] * p.x + A[1][1] * p.y}; }
  // The pupil shift of frequency `frequency` (cycles/mm, a vector in the
  // image x-y plane): lambda * A^-1 * frequency.
  Vec2 shift_of(Vec2 frequency) const;

  // The surfaces the bundle is traced through (the model's arrays, its own
  // vertex positions and its wavelength's indices); a copy of the bundle
  // reads its own vertex positions.
  optics::SurfaceView surfaces() const {
    optics::SurfaceView view = surfaces_;
    view.ZV = ZV_;
    return view;
  }

  double wavelength_nm = 0;
  double wavelength_mm = 0;
  double weight = 0;
  int grid = 0;

  bool chief_reached = false;
  Vec2 chief_point{0, 0};  // (Xc, Yc)
  Vec2 t{0, 1};            // tangential unit vector; sagittal s = (t.y, -t.x)
  Vec2 s{1, 0};
  double A[2][2] = {{0, 0}, {0, 0}};
  bool map_found = false;
  double a_t = 0;  // |A t| and |A s|: the numerical apertures along t and s
  double a_s = 0;

  // The samples in the pupil, in grid order (row by row in eta, xi rising).
  std::vector<Vec2> pupil;                  // (xi, eta)
  std::vector<std::complex<double>> phase;  // exp(2 pi i W)
  std::vector<double> W;
  std::vector<Vec2> intercept;  // image x, y
  std::vector<int> grid_index;  // i + N*j of each sample
  long long disc_count = 0;     // grid points in the disc
  // Failed grid rays by surface and TraceFailure (0: values that turned non-finite).
  long long failed_at[optics::kSurfaceCapacity][optics::kTraceFailureKinds] = {};

  // The largest distance of an intercept from the chief image point.
  double spot_radius = 0;

 private:
  optics::SurfaceView surfaces_{};
  double ZV_[optics::kSurfaceCapacity] = {};
  int scanmode_ = 1;
  double scanx_ = 0;
  double scanu_ = 0;
  FieldPoint field_{};
  double n0_ = 1;
  double L0_ = 0;
  double M0_ = 0;
  double chief_path_ = 0;
  int numb_ = 0;

  void trace_grid();
  void find_frequency_map();
  Vec2 arriving_direction(const optics::RayRecord& ray) const;
};

// The tangential unit vector of an image point: along (x, y), or y on axis
// (|(x, y)| < 1e-9 mm).
Vec2 tangential_of(Vec2 point);

}  // namespace image

namespace image {

// Rays per block of a pupil trace: a block is one worker's task.
constexpr int kPupilRaysPerBlock = 256;

// The blocks a trace of `count` pupil points has.
inline long long pupil_blocks(long long count) { return (count + kPupilRaysPerBlock - 1) / kPupilRaysPerBlock; }

// Traces the pupil points point(index, context), index 0..count-1, in lanes
// on every worker, kPupilRaysPerBlock consecutive points per block, and
// hands each result to take(index, ray, block, context) in index order
// within its block; per-block sums, added in block order, so do not depend
// on the thread count.
struct PupilTrace {
  long long count;
  Vec2 (*point)(long long index, void* context);
  void (*take)(long long index, const PupilRay& ray, long long block, void* context);
  void* context;
};
void trace_pupil_points(const PupilBundle& bundle, const PupilTrace& trace);

}  // namespace image
