/*
 * Lends the field's start values to the shared optics::model, then starts, traces and hands over
 * one ray at a time before putting the model back.
 */
#include "paraxial/spot_bundle.h"

#include "optics/ray_trace.h"
#include "reports/spot_rows.h"

namespace paraxial {

void trace_spot_bundle(const input::FieldPoint& field,
                       const std::function<void(long long i, long long j, const optics::RayRecord& ray)>& visit) {
  using optics::model;
  static optics::RayRecord kept_ray;  // static: too large for the stack
  // One static copy serves every call, so `visit` must not start another bundle.
  kept_ray = model.ray;
  const double kept[4] = {model.U0[0], model.V0[0], model.X0[0], model.Y0[0]};
  model.U0[0] = field.U0;
  model.V0[0] = field.V0;
  model.X0[0] = field.X0;
  model.Y0[0] = field.Y0;
  const long long n = model.NSCAN < 0 ? 0 : model.NSCAN;
  for (long long i = -n; i <= n; ++i) {
    for (long long j = -n; j <= n; ++j) {
      // With NSCAN = 2 this keeps 13 of the 25 grid points.
      if (i * i + j * j > n * n) continue;
      reports::start_spot_ray(model.ray, i, j);
      optics::trace_ray();
      visit(i, j, model.ray);
    }
  }
  model.U0[0] = kept[0];
  model.V0[0] = kept[1];
  model.X0[0] = kept[2];
  model.Y0[0] = kept[3];
  model.ray = kept_ray;
}

}  // namespace paraxial
