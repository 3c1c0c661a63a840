#include "reports/aberration_job.h"

#include <cmath>

#include "optics/optical_model.h"
#include "optics/ray_trace.h"
#include "numerics/linear_solver.h"
#include "optics/lane_trace.h"
#include "platform/diagnostics.h"
#include "platform/worker_pool.h"
#include "reports/fan_fit.h"
#include "reports/path_lengths.h"
#include "reports/ray_batch.h"
#include "reports/report_columns.h"
#include "reports/report_file.h"
#include "reports/report_headings.h"
#include "reports/scan.h"

namespace reports {

using optics::model;

namespace {

// Paths are in mm and wavelengths in nm: the difference in waves is
// path * 1e6 / wavelength, evaluated in that order.
constexpr double kNanometresPerMillimetre = 1000000.0;

enum class Fan { X, Y };

struct ChiefRay {
  double path;     // P0: the whole path to the image surface
  double image_x;  // Xc
  double image_y;  // Yc
};

ChiefRay trace_chief_ray() {
  optics::RayRecord& ray = model.ray;
  start_ray(ray, central_ray_of(model));
  optics::trace_ray();
  compute_path_lengths();
  const int image = model.NUMB - 1;
  return ChiefRay{sum_of_paths(model.OPL, model.NUMB - 2), ray.X[image], ray.Y[image]};
}

// Replaces exactly one start value of the chief ray by its scanned value:
// an angle for kAngleScan, a position for every other code.
void start_fan_ray(optics::RayRecord& ray, Fan fan, int j, int nscan) {
  if (model.SCANMODE == kAngleScan) {
    if (fan == Fan::X) {
      ray.V[0] = model.V0[0];
      ray.U[0] = scan_shift(j, model.SCANU, nscan) + model.U0[0];
    } else {
      ray.U[0] = model.U0[0];
      ray.V[0] = scan_shift(j, model.SCANU, nscan) + model.V0[0];
    }
  } else {
    if (fan == Fan::X) {
      ray.Y[0] = model.Y0[0];
      ray.X[0] = scan_shift(j, model.SCANX, nscan) + model.X0[0];
    } else {
      ray.X[0] = model.X0[0];
      ray.Y[0] = scan_shift(j, model.SCANX, nscan) + model.Y0[0];
    }
  }
}

// The path of the fan ray just traced up to the chief image point.
double fan_ray_path(const ChiefRay& chief, const optics::RayRecord& ray, const double* OPL) {
  return path_to_chief_point(optics::model_surfaces(), ray, OPL, chief.image_x, chief.image_y, IdealLensPath::Zero);
}

// What one fan ray gives the report: its row and its AB.
struct FanRow {
  double columns[4];
  double ab;
};

FanRow fan_row(Fan fan, const ChiefRay& chief, double wavelength, const optics::RayRecord& ray, const double* OPL) {
  const int image = model.NUMB - 1;
  const double path = fan_ray_path(chief, ray, OPL);
  const double ab = (path - chief.path) * kNanometresPerMillimetre / wavelength;
  return FanRow{{fan == Fan::X ? ray.U[0] : ray.V[0], fan == Fan::X ? ray.X[image] : ray.Y[image],
                 fan == Fan::X ? ray.U[image] : ray.V[image], ab},
                ab};
}

// The rays of one fan, j = -nscan..nscan, as the plain loop traces them one
// after another in the model's ray record.
void trace_fan_in_order(Fan fan, const ChiefRay& chief, double wavelength, int nscan, FanRow* rows) {
  for (int j = -nscan; j <= nscan; ++j) {
    start_fan_ray(model.ray, fan, j, nscan);
    optics::trace_ray();
    compute_path_lengths();
    rows[nscan + j] = fan_row(fan, chief, wavelength, model.ray, model.OPL);
  }
}

// The same rays in groups of lanes on every worker. Each starts from the
// chief ray's start values with one of them replaced, as in the plain loop;
// the fan's last ray is then traced once more in the model's ray record,
// which so ends as the plain loop leaves it.
struct FanContext {
  Fan fan;
  const ChiefRay* chief;
  double wavelength;
  int nscan;
  FanRow* rows;
};

// Segment paths of the fan rays, one array per worker.
double fan_paths[platform::kMaxWorkers][optics::kSurfaceCapacity];

struct FanGroup {
  const FanContext* fan;
  double* OPL;
};

void start_lane_fan_ray(long long index, optics::RayRecord& ray, void* raw_group) {
  const FanContext& context = *static_cast<const FanGroup*>(raw_group)->fan;
  start_ray(ray, central_ray_of(model));
  ray.Z[0] = model.ray.Z[0];
  start_fan_ray(ray, context.fan, static_cast<int>(index) - context.nscan, context.nscan);
}

void finish_lane_fan_ray(long long index, const optics::RayRecord& ray, void* raw_group) {
  const FanGroup& group = *static_cast<const FanGroup*>(raw_group);
  const FanContext& context = *group.fan;
  compute_path_lengths_of(ray, group.OPL);
  context.rows[index] = fan_row(context.fan, *context.chief, context.wavelength, ray, group.OPL);
}

void trace_fan_group(int group, int worker, void* raw_context) {
  const FanContext& context = *static_cast<const FanContext*>(raw_context);
  const optics::SurfaceView view = optics::model_surfaces();
  const long long first = static_cast<long long>(group) * optics::kLanesPerGroup;
  const long long rays = 2LL * context.nscan + 1;
  FanGroup fan_group{&context, fan_paths[worker]};
  const long long count = rays - first < optics::kLanesPerGroup ? rays - first : optics::kLanesPerGroup;
  trace_run(RayRun{&view, first, count, start_lane_fan_ray, finish_lane_fan_ray, &fan_group}, worker);
}

void trace_fan_in_lanes(Fan fan, const ChiefRay& chief, double wavelength, int nscan, FanRow* rows) {
  if (nscan < 0) return;
  FanContext context{fan, &chief, wavelength, nscan, rows};
  const int groups = (2 * nscan + 1 + optics::kLanesPerGroup - 1) / optics::kLanesPerGroup;
  const long long surfaces_per_group = static_cast<long long>(optics::kLanesPerGroup) * (model.NUMB - 1);
  run_blocks(groups, surfaces_per_group, trace_fan_group, &context);
  start_fan_ray(model.ray, fan, nscan, nscan);
  optics::trace_ray();
  compute_path_lengths();
}

void write_fan(Report& report, Fan fan, const ChiefRay& chief, double wavelength, int nscan) {
  report.text(fan == Fan::X ? kXFanHeader : kYFanHeader).line_end();
  FanRow rows[2 * kMaxFanHalfCount + 1];
  if (tracing_in_order()) {
    trace_fan_in_order(fan, chief, wavelength, nscan, rows);
  } else {
    trace_fan_in_lanes(fan, chief, wavelength, nscan, rows);
  }
  for (int j = -nscan; j <= nscan; ++j) {
    const FanRow& row = rows[nscan + j];
    report.number(NumberFormat::Exponent, row.columns[0]);
    for (int c = 1; c < 4; ++c) report.tab().number(NumberFormat::Exponent, row.columns[c]);
    report.line_end();
    model.ABV[nscan + j] = row.ab;
  }
  fit_fan_polynomial(nscan);
  for (int m = 0; m <= kFanFitDegree; ++m) {
    report.integer(m).text(kOrder).tab().number(NumberFormat::Exponent, numerics::linear_system.SOL[m + 1]).line_end();
  }
  report.text("\n\n");
}

}  // namespace

void run_aberration_job() {
  Report report;
  report.create();
  if (model.NUMB < 2) return;  // no segment ends on an image surface: empty report

  int nscan = model.NSCAN;
  if (nscan > kMaxFanHalfCount) {
    platform::report_problem("NSCAN %d is above %d, the most a fan holds; the fans use %d", nscan, kMaxFanHalfCount,
                             kMaxFanHalfCount);
    nscan = kMaxFanHalfCount;
  }
  if (nscan < 0) nscan = -1;  // every negative count gives empty fans; -1 keeps -nscan in range

  optics::compute_vertex_positions();
  for (int w = 0; w < model.NWAVE; ++w) {
    optics::load_wavelength(w);
    const ChiefRay chief = trace_chief_ray();
    report.text(kWavelength).number(NumberFormat::Exponent, model.WAVE[w]).text("(nm)\n");
    write_fan(report, Fan::X, chief, model.WAVE[w], nscan);
    write_fan(report, Fan::Y, chief, model.WAVE[w], nscan);
  }
  report.close();
}

}  // namespace reports
