/*
 * Builds a bundle in a fixed order: the constructor traces the chief ray, find_frequency_map
 * derives A from marginal rays, then trace_grid traces the disc. The later steps go through
 * evaluate, which needs the chief's point and path, so nothing else runs when the chief is lost.
 * Grid rays go through trace_pupil_points, whose blocks call back into start and evaluate on the
 * workers. Their results land in slots by index and are gathered serially afterwards, which keeps
 * the sample order independent of the threads.
 */
#include "image/pupil_bundle.h"

#include <cmath>

#include "optics/trace_failure.h"
#include "reports/path_lengths.h"
#include "reports/ray_batch.h"
#include "reports/scan.h"

namespace image {

namespace {

// Paths are in mm and wavelengths in nm.
constexpr double kNanometresPerMillimetre = 1000000.0;

bool finite_at(const optics::RayRecord& ray, int k) {
  return std::isfinite(ray.X[k]) && std::isfinite(ray.Y[k]) && std::isfinite(ray.Z[k]) && std::isfinite(ray.U[k]) &&
         std::isfinite(ray.V[k]);
}

// Direction cosines (L, M) of angles U, V: N = 1/sqrt(1 + tan^2 U + tan^2 V),
// L = -tan U * N, M = -tan V * N.
Vec2 direction_cosines(double U, double V) {
  const double tU = std::tan(U);
  const double tV = std::tan(V);
  const double N = 1 / std::sqrt(1 + tU * tU + tV * tV);
  return Vec2{-tU * N, -tV * N};
}

struct TraceJob {
  const PupilBundle* bundle;
  const PupilTrace* trace;
  optics::SurfaceView surfaces;
};

// Segment paths, one array per worker.
double worker_paths[platform::kMaxWorkers][optics::kSurfaceCapacity];

// Context of one block while it is traced; OPL points to the array of the worker running it, so
// blocks on different workers never share scratch.
struct BlockRun {
  const TraceJob* job;
  long long block;
  double* OPL;
};

void start_point(long long index, optics::RayRecord& ray, void* raw) {
  const BlockRun& run = *static_cast<const BlockRun*>(raw);
  const Vec2 p = run.job->trace->point(index, run.job->trace->context);
  run.job->bundle->start(p.x, p.y, ray);
}

void take_point(long long index, const optics::RayRecord& ray, void* raw) {
  const BlockRun& run = *static_cast<const BlockRun*>(raw);
  const PupilRay result = run.job->bundle->evaluate(ray, run.OPL);
  run.job->trace->take(index, result, run.block, run.job->trace->context);
}

void trace_block(int block, int worker, void* raw) {
  const TraceJob& job = *static_cast<const TraceJob*>(raw);
  const long long first = static_cast<long long>(block) * kPupilRaysPerBlock;
  // The last block may be short: with 600 points, block 2 starts at 512 and has 88 left.
  const long long left = job.trace->count - first;
  BlockRun run{&job, block, worker_paths[worker]};
  reports::trace_run(reports::RayRun{&job.surfaces, first, left < kPupilRaysPerBlock ? left : kPupilRaysPerBlock,
                                     start_point, take_point, &run},
                     worker);
}

}  // namespace

FieldPoint central_field_of(const optics::OpticalModel& m) { return FieldPoint{m.X0[0], m.Y0[0], m.U0[0], m.V0[0]}; }

Vec2 tangential_of(Vec2 point) {
  const double r = length_of(point.x, point.y);
  // Written as a negation so that a NaN radius also falls back to the y axis instead of being
  // divided by.
  if (!(r >= 1e-9)) return Vec2{0, 1};
  return Vec2{point.x / r, point.y / r};
}

void trace_pupil_points(const PupilBundle& bundle, const PupilTrace& trace) {
  TraceJob job{&bundle, &trace, bundle.surfaces()};
  const long long surfaces = bundle.surfaces().NUMB > 1 ? bundle.surfaces().NUMB - 1 : 1;
  reports::run_blocks(pupil_blocks(trace.count), kPupilRaysPerBlock * surfaces, trace_block, &job);
}

// The model must outlive the bundle, since surfaces_ keeps referring to its arrays. Check
// chief_reached before using the results: without it the pupil stays empty and A stays zero.
PupilBundle::PupilBundle(const optics::OpticalModel& m, int wavelength, const FieldPoint& field, int grid_size)
    : wavelength_nm(m.WAVE[wavelength]),
      wavelength_mm(m.WAVE[wavelength] / kNanometresPerMillimetre),
      weight(m.WGT[wavelength]),
      grid(grid_size),
      scanmode_(m.SCANMODE),
      scanx_(m.SCANX),
      scanu_(m.SCANU),
      field_(field),
      numb_(m.NUMB) {
  optics::accumulate_vertex_positions(m.D, ZV_, m.NUMB);
  surfaces_ = optics::SurfaceView{m.NUMB, m.KIND, m.CURV, m.D, m.SX, m.SY, ZV_, m.NTAB[wavelength], m.ASPH};
  // Index of the first medium, with 1.0 in place of a negative entry; it scales the tilt term in
  // evaluate.
  n0_ = m.NTAB[wavelength][0] < 0 ? 1.0 : m.NTAB[wavelength][0];
  const Vec2 start_direction = direction_cosines(field.U0, field.V0);
  L0_ = start_direction.x;
  M0_ = start_direction.y;

  // The chief ray: its path is the reference of W, its image point that of
  // the last leg, the directions and the encircled energy.
  static thread_local optics::RayRecord ray;
  static thread_local double OPL[optics::kSurfaceCapacity];
  reports::start_ray(ray, reports::RayStart{field.X0, field.Y0, field.U0, field.V0});
  ray.Z[0] = 0;
  const optics::SurfaceView view = surfaces();
  optics::trace_segments(view, ray, 0);
  const int image = numb_ - 1;
  // The surface count is tested first, so finite_at is not asked for index -1 in an empty model.
  chief_reached = numb_ >= 2 && finite_at(ray, image);
  if (chief_reached) {
    chief_point = Vec2{ray.X[image], ray.Y[image]};
    reports::compute_segment_paths(surfaces(), ray, OPL, reports::IdealLensPath::FourierLens);
    chief_path_ = reports::sum_of_paths(OPL, numb_ - 2);
    chief_reached = std::isfinite(chief_path_);
  }
  if (!chief_reached) return;
  t = tangential_of(chief_point);
  // This choice makes the matrix with columns t and s symmetric and orthogonal, hence its own
  // inverse; find_frequency_map relies on that, so the sign cannot be changed here alone.
  s = Vec2{t.y, -t.x};
  find_frequency_map();
  trace_grid();
}

void PupilBundle::start(double xi, double eta, optics::RayRecord& ray) const {
  if (scanmode_ == reports::kPositionScan) {
    reports::start_ray(ray, reports::RayStart{field_.X0 + scanx_ * xi, field_.Y0 + scanx_ * eta, field_.U0, field_.V0});
  } else {
    reports::start_ray(ray, reports::RayStart{field_.X0, field_.Y0, field_.U0 + scanu_ * xi, field_.V0 + scanu_ * eta});
  }
  ray.Z[0] = 0;
}

Vec2 PupilBundle::arriving_direction(const optics::RayRecord& ray) const {
  // The direction of the last segment, or after the ideal lens when the
  // image surface is one.
  const int image = numb_ - 1;
  const bool ideal = optics::surface_kind(surfaces().KIND[image]) == optics::SurfaceKind::IdealLens;
  const int k = ideal ? image : image - 1;
  return direction_cosines(ray.U[k], ray.V[k]);
}

// Checks surfaces from the first onward, so a lost ray is charged to the earliest one that fails.
// OPL is overwritten on the way and carries nothing between rays.
PupilRay PupilBundle::evaluate(const optics::RayRecord& ray, double* OPL) const {
  PupilRay result{false, 0, optics::kNoFailure, 0, 0, 0};
  for (int k = 0; k < numb_; ++k) {
    if (ray.FAIL[k] != optics::kNoFailure || !finite_at(ray, k)) {
      // The trace marks where and why a ray fails; a ray that only turns
      // non-finite (a value out of range on the way) is named by its surface.
      result.failed_surface = k;
      result.failure = ray.FAIL[k];
      return result;
    }
  }
  const int image = numb_ - 1;
  reports::compute_segment_paths(surfaces(), ray, OPL, reports::IdealLensPath::FourierLens);
  // Reads the segment paths just stored in OPL, so the two calls must stay in this order.
  double path = reports::path_to_chief_point(surfaces(), ray, OPL, chief_point.x, chief_point.y,
                                             reports::IdealLensPath::FourierLens);
  path = path - chief_path_;
  if (scanmode_ == reports::kPositionScan) {
    // A position scan starts its rays on a plane, but an oblique incoming wave reaches those
    // points at different times. With n0_ = 1, L0_ = 0.1 and a start 2 mm from the chief's in x,
    // 0.2 mm is added. In an angle scan all rays share one start point, so no term is needed.
    path = path + n0_ * (L0_ * (ray.X[0] - field_.X0) + M0_ * (ray.Y[0] - field_.Y0));
  }
  // The path can still be non-finite although every coordinate is finite; the ray then counts as
  // lost at the image surface, with failure left at kNoFailure.
  if (!std::isfinite(path)) {
    result.failed_surface = image;
    return result;
  }
  result.reached = true;
  // For example, 0.000275 mm at 550 nm is 275 / 550 = 0.5 waves.
  result.W = path * kNanometresPerMillimetre / wavelength_nm;
  result.x = ray.X[image];
  result.y = ray.Y[image];
  return result;
}

// Solves A * shift = lambda * frequency by the 2 by 2 inverse, so A must be invertible. With A =
// 0.1 times the identity, 0.0005 mm and 100 cycles/mm along x, the shift is 0.05 / 0.1 = 0.5 pupil
// radii.
Vec2 PupilBundle::shift_of(Vec2 frequency) const {
  const double det = A[0][0] * A[1][1] - A[0][1] * A[1][0];
  const Vec2 f{frequency.x * wavelength_mm, frequency.y * wavelength_mm};
  return Vec2{(A[1][1] * f.x - A[0][1] * f.y) / det, (A[0][0] * f.y - A[1][0] * f.x) / det};
}

void PupilBundle::find_frequency_map() {
  // The marginal rays at +-t and +-s; where one of them is lost, the map is
  // taken from a smaller ring of the pupil.
  static thread_local optics::RayRecord ray;
  static thread_local double OPL[optics::kSurfaceCapacity];
  // Tried from the rim inwards; the first ring whose four rays all arrive and give usable slopes
  // wins.
  const double radii[] = {1.0, 0.75, 0.5, 0.25, 0.1};
  for (double r : radii) {
    Vec2 d[4];
    const Vec2 points[4] = {{r * t.x, r * t.y}, {-r * t.x, -r * t.y}, {r * s.x, r * s.y}, {-r * s.x, -r * s.y}};
    bool all = true;
    for (int q = 0; q < 4 && all; ++q) {
      start(points[q].x, points[q].y, ray);
      const optics::SurfaceView view = surfaces();
      optics::trace_segments(view, ray, 0);
      all = evaluate(ray, OPL).reached;
      d[q] = arriving_direction(ray);
    }
    if (!all) continue;
    // A central difference per unit pupil radius: the chief's own direction cancels. At r = 0.5,
    // cosines of 0.05 and -0.05 give 0.1 / 1 = 0.1.
    const Vec2 at{(d[0].x - d[1].x) / (2 * r), (d[0].y - d[1].y) / (2 * r)};
    const Vec2 as{(d[2].x - d[3].x) / (2 * r), (d[2].y - d[3].y) / (2 * r)};
    // A [t s] = [at as], and [t s] is its own inverse.
    A[0][0] = at.x * t.x + as.x * s.x;
    A[0][1] = at.x * t.y + as.x * s.y;
    A[1][0] = at.y * t.x + as.y * s.x;
    A[1][1] = at.y * t.y + as.y * s.y;
    a_t = length_of(at.x, at.y);
    a_s = length_of(as.x, as.y);
    // A zero or non-finite slope rejects the ring too. A keeps the values of the last ring
    // computed even then, so map_found decides whether it may be used.
    map_found = std::isfinite(a_t) && std::isfinite(a_s) && a_t > 0 && a_s > 0;
    if (map_found) return;
  }
}

namespace {

struct GridTrace {
  PupilBundle* bundle;
  const std::vector<Vec2>* points;
  std::vector<PupilRay>* results;
};

Vec2 grid_point(long long index, void* raw) { return (*static_cast<GridTrace*>(raw)->points)[index]; }

// Each index has its own slot in a vector sized beforehand, so the workers can write without a
// lock.
void take_grid_ray(long long index, const PupilRay& ray, long long, void* raw) {
  (*static_cast<GridTrace*>(raw)->results)[index] = ray;
}

}  // namespace

void PupilBundle::trace_grid() {
  std::vector<Vec2> disc;
  std::vector<int> index;
  for (int j = 0; j < grid; ++j) {
    // Cell centres: a grid of 4 gives -0.75, -0.25, 0.25 and 0.75. The four corners have 0.5625 +
    // 0.5625 = 1.125 > 1 and drop out, leaving 12 points.
    const double eta = -1 + (2.0 * j + 1) / grid;
    for (int i = 0; i < grid; ++i) {
      const double xi = -1 + (2.0 * i + 1) / grid;
      if (xi * xi + eta * eta > 1) continue;
      disc.push_back(Vec2{xi, eta});
      index.push_back(i + grid * j);
    }
  }
  disc_count = static_cast<long long>(disc.size());
  std::vector<PupilRay> results(disc.size());
  GridTrace context{this, &disc, &results};
  trace_pupil_points(*this, PupilTrace{disc_count, grid_point, take_grid_ray, &context});
  const double two_pi = 2 * std::acos(-1.0);
  // pupil, W, phase, intercept and grid_index grow together, so entry k of each belongs to the
  // same ray; a lost ray is only counted and leaves no gap.
  for (std::size_t k = 0; k < disc.size(); ++k) {
    const PupilRay& r = results[k];
    if (!r.reached) {
      // A code outside the table's range is counted under 0, which keeps the index within
      // failed_at.
      const int reason = r.failure >= 0 && r.failure < optics::kTraceFailureKinds ? r.failure : 0;
      ++failed_at[r.failed_surface][reason];
      continue;
    }
    pupil.push_back(disc[k]);
    W.push_back(r.W);
    // The whole waves carry no phase; taking them off first keeps the
    // argument of the sine small.
    const double fraction = r.W - std::round(r.W);
    // W = 3.75 rounds to 4, so the fraction is -0.25 and the phase is (0, -1) up to rounding.
    phase.emplace_back(std::cos(two_pi * fraction), std::sin(two_pi * fraction));
    intercept.push_back(Vec2{r.x, r.y});
    grid_index.push_back(index[k]);
    const double distance = length_of(r.x - chief_point.x, r.y - chief_point.y);
    if (distance > spot_radius) spot_radius = distance;
  }
}

}  // namespace image
