/*
 * Traces every field of a prescription through the engine's global model and collects spots and
 * fan rays for the pictures. The model is shared state: the vertex positions are computed first,
 * then a wavelength is loaded before any ray is traced, and each trace overwrites the model's ray
 * record. The central ray and that record are therefore saved on entry and put back at the end.
 */
#include "plot/read/field_bundles.h"

#include "optics/optical_model.h"
#include "optics/ray_trace.h"
#include "paraxial/spot_bundle.h"
#include "reports/spot_rows.h"

namespace plot {

namespace {

using optics::model;

void set_central_ray(const input::FieldPoint& f) {
  model.U0[0] = f.U0;
  model.V0[0] = f.V0;
  model.X0[0] = f.X0;
  model.Y0[0] = f.Y0;
}

// Relies on the caller having set the central ray and loaded a wavelength. The rows are copied out
// because the next trace reuses the same record.
RayTable traced_fan_ray(long long i, long long j, Section section) {
  reports::start_spot_ray(model.ray, i, j);
  optics::trace_ray();
  RayTable table;
  for (int k = 0; k < model.NUMB; ++k) {
    RayTableRow row;
    row.surface = k;
    row.curvature = model.CURV[k];
    row.z = model.ray.Z[k];
    row.x = section == Section::YZ ? model.ray.Y[k] : model.ray.X[k];
    row.u = model.ray.U[k];
    row.y = model.ray.Y[k];
    row.v = model.ray.V[k];
    table.push_back(row);
  }
  return table;
}

}  // namespace

std::vector<Section> field_sections(const input::FieldSet& fields) {
  bool in_x = false;
  bool in_y = false;
  for (int f = 0; f < fields.count; ++f) {
    const input::FieldPoint& p = fields.field[f];
    // One field off the axis in x is enough to need the x-z section. If all lie on the axis,
    // neither flag is set and y-z is the fallback.
    in_x = in_x || p.U0 != 0 || p.X0 != 0;
    in_y = in_y || p.V0 != 0 || p.Y0 != 0;
  }
  if (in_x && in_y) return {Section::YZ, Section::XZ};
  if (in_x) return {Section::XZ};
  return {Section::YZ};
}

FieldBundles trace_field_bundles(const input::FieldSet& fields, int max_fan_rays) {
  static optics::RayRecord kept_ray;  // static: too large for the stack
  kept_ray = model.ray;
  // Only the first four values are read back by set_central_ray; the last two just complete the
  // aggregate.
  const input::FieldPoint kept_central{model.U0[0], model.V0[0], model.X0[0], model.Y0[0], 1.0, -1};
  optics::compute_vertex_positions();

  FieldBundles bundles;
  bundles.sections = field_sections(fields);
  const long long n = model.NSCAN < 0 ? 0 : model.NSCAN;
  // The fan's scan steps: both edges, the centre, evenly between.
  std::vector<long long> steps;
  const int fan = max_fan_rays < 1 ? 1 : max_fan_rays;
  for (int r = 0; r < fan; ++r) {
    // Integer division can repeat a step when the scan is small, and repeats are dropped: n = 10
    // with 5 rays gives -10, -5, 0, 5, 10, but n = 1 gives only -1, 0, 1. A single ray takes the
    // centre, which also avoids dividing by zero.
    const long long step = fan == 1 ? 0 : -n + (2 * n * r) / (fan - 1);
    if (steps.empty() || steps.back() != step) steps.push_back(step);
  }
  for (int f = 0; f < fields.count; ++f) {
    FieldBundle bundle;
    bundle.number = f + 1;
    bundle.field = fields.field[f];
    for (int w = 0; w < model.NWAVE; ++w) {
      optics::load_wavelength(w);
      std::vector<SpotRow> spots;
      const int image = model.NUMB - 1;
      paraxial::trace_spot_bundle(bundle.field, [&](long long, long long, const optics::RayRecord& ray) {
        const int number = static_cast<int>(spots.size()) + 1;
        spots.push_back({number, ray.U[image], ray.V[image], ray.X[image], ray.Y[image]});
      });
      bundle.spots.push_back(spots);
    }
    // The spot loop leaves the last wavelength loaded, and the fans are drawn at the first.
    optics::load_wavelength(0);
    set_central_ray(bundle.field);
    for (const Section section : bundles.sections) {
      std::vector<RayTable> rays;
      for (const long long step : steps) {
        rays.push_back(section == Section::YZ ? traced_fan_ray(0, step, section) : traced_fan_ray(step, 0, section));
      }
      bundle.fans.push_back(rays);
    }
    bundles.fields.push_back(bundle);
  }
  // The loaded wavelength is not restored, so a caller must load its own before tracing further.
  set_central_ray(kept_central);
  model.ray = kept_ray;
  return bundles;
}

}  // namespace plot
