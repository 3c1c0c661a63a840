/*
 * Traces every field's spot bundle once, tallies per field the surface and reason at which rays
 * stop being finite, and formats those tallies as text. The tracing step first readies the
 * engine's shared model (vertex positions, then the wavelength), and each finished ray comes back
 * through a callback that updates the current field's counts. The text step works from the tallies
 * alone.
 */
#include "zmx/lost_rays.h"

#include <cmath>
#include <map>

#include "optics/optical_model.h"
#include "optics/ray_trace.h"
#include "optics/trace_failure.h"
#include "paraxial/number_text.h"
#include "paraxial/spot_bundle.h"

namespace zmx {

namespace {

using optics::model;

// The first surface where the traced ray stops being finite; 0 for none.
int first_lost_surface(const optics::RayRecord& ray) {
  // Surface 0 is not examined, which leaves 0 free to mean that no surface lost the ray.
  for (int k = 1; k < model.NUMB; ++k) {
    const bool finite = std::isfinite(ray.X[k]) && std::isfinite(ray.Y[k]) && std::isfinite(ray.Z[k]) &&
                        std::isfinite(ray.U[k]) && std::isfinite(ray.V[k]);
    if (!finite) return k;
  }
  return 0;
}

}  // namespace

std::vector<LostRays> trace_field_bundles_once(const input::FieldSet& fields, int w) {
  optics::compute_vertex_positions();
  optics::load_wavelength(w);
  std::vector<LostRays> all;
  for (int f = 0; f < fields.count; ++f) {
    LostRays lost;
    lost.field = f + 1;
    // Keyed by surface, then reason, so that walking the map yields the places already in surface
    // order.
    std::map<std::pair<int, int>, int> at;
    paraxial::trace_spot_bundle(fields.field[f], [&](long long, long long, const optics::RayRecord& ray) {
      ++lost.traced;
      const int surface = first_lost_surface(ray);
      if (surface == 0) return;
      ++lost.lost;
      ++at[{surface, ray.FAIL[surface]}];
    });
    for (const auto& [place, rays] : at) lost.places.push_back({place.first, place.second, rays});
    all.push_back(lost);
  }
  return all;
}

std::vector<std::string> lost_ray_lines(const std::vector<LostRays>& lost, double wavelength_nm) {
  std::vector<std::string> lines;
  for (const LostRays& l : lost) {
    // Besides dropping fields without losses, this keeps the division below from meeting zero,
    // since a lost ray is also counted as traced.
    if (l.lost == 0) continue;
    const long percent = std::lround(100.0 * l.lost / l.traced);
    std::string line = "field " + std::to_string(l.field) + ": " + std::to_string(l.lost) + " of " +
                       std::to_string(l.traced) + " spot rays (" + std::to_string(percent) + "%) lost at " +
                       paraxial::shortest_text(wavelength_nm) + " nm:";
    for (std::size_t s = 0; s < l.places.size(); ++s) {
      const LostRays::Place& p = l.places[s];
      line += (s == 0 ? " " : ", ") + std::to_string(p.rays) + " at surface " + std::to_string(p.surface) + " (" +
              (p.reason != optics::kNoFailure ? optics::trace_failure_text(p.reason) : "not finite") + ")";
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace zmx
