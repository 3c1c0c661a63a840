#include "zmx/lost_rays.h"

#include <cmath>
#include <map>

#include "optics/optical_model.h"
#include "optics/ray_trace.h"
#include "paraxial/number_text.h"
#include "reports/spot_rows.h"

namespace zmx {

namespace {

using optics::model;

// The first surface where the traced ray stops being finite; 0 for none.
int first_lost_surface() {
  for (int k = 1; k < model.NUMB; ++k) {
    const bool finite = std::isfinite(model.ray.X[k]) && std::isfinite(model.ray.Y[k]) &&
                        std::isfinite(model.ray.Z[k]) && std::isfinite(model.ray.U[k]) && std::isfinite(model.ray.V[k]);
    if (!finite) return k;
  }
  return 0;
}

}  // namespace

std::vector<LostRays> trace_field_bundles_once(const input::FieldSet& fields, int w) {
  const double kept[4] = {model.U0[0], model.V0[0], model.X0[0], model.Y0[0]};
  optics::compute_vertex_positions();
  optics::load_wavelength(w);
  const long long n = model.NSCAN < 0 ? 0 : model.NSCAN;
  std::vector<LostRays> all;
  for (int f = 0; f < fields.count; ++f) {
    model.U0[0] = fields.field[f].U0;
    model.V0[0] = fields.field[f].V0;
    model.X0[0] = fields.field[f].X0;
    model.Y0[0] = fields.field[f].Y0;
    LostRays lost;
    lost.field = f + 1;
    std::map<int, int> at;
    for (long long i = -n; i <= n; ++i) {
      for (long long j = -n; j <= n; ++j) {
        if (i * i + j * j > n * n) continue;
        reports::start_spot_ray(model.ray, i, j);
        optics::trace_ray();
        ++lost.traced;
        const int surface = first_lost_surface();
        if (surface == 0) continue;
        ++lost.lost;
        ++at[surface];
      }
    }
    lost.by_surface.assign(at.begin(), at.end());
    all.push_back(lost);
  }
  model.U0[0] = kept[0];
  model.V0[0] = kept[1];
  model.X0[0] = kept[2];
  model.Y0[0] = kept[3];
  return all;
}

std::vector<std::string> lost_ray_lines(const std::vector<LostRays>& lost, double wavelength_nm) {
  std::vector<std::string> lines;
  for (const LostRays& l : lost) {
    if (l.lost == 0) continue;
    const long percent = std::lround(100.0 * l.lost / l.traced);
    std::string line = "field " + std::to_string(l.field) + ": " + std::to_string(l.lost) + " of " +
                       std::to_string(l.traced) + " spot rays (" + std::to_string(percent) + "%) lost at " +
                       paraxial::shortest_text(wavelength_nm) + " nm:";
    for (std::size_t s = 0; s < l.by_surface.size(); ++s) {
      line += (s == 0 ? " " : ", ") + std::to_string(l.by_surface[s].second) + " at surface " +
              std::to_string(l.by_surface[s].first);
    }
    lines.push_back(line + " (the ray misses the surface or is totally reflected there)");
  }
  return lines;
}

}  // namespace zmx
