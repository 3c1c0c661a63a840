/*
 * Traces job 1's spot disc again, one ray at a time, tallies the failures by surface and kind, and
 * words the tally as one line.
 */
#include "reports/spot_failures.h"

#include <string>

#include "optics/ray_trace.h"
#include "reports/ray_trace_job.h"
#include "reports/spot_rows.h"

namespace reports {

namespace {

// Counts up from 0, so 10 gives 3. The ray limit keeps the scan's half-count to about 252, which
// bounds the loop.
long long integer_root(long long value) {
  long long root = 0;
  while ((root + 1) * (root + 1) <= value) ++root;
  return root;
}

}  // namespace

bool count_spot_failures(int w, optics::TraceFailureCounts& counts) {
  using optics::model;
  counts = optics::TraceFailureCounts{};
  // Tested before anything is loaded, so a refusal leaves the model as it was.
  if (model.NSCAN < 0 || count_spot_rays(model.NSCAN) > kMostCountedSpotRays) return false;
  optics::load_wavelength(w);
  optics::compute_vertex_positions();
  const optics::SurfaceView view = optics::model_surfaces();
  // Being shared between calls, it allows only one count at a time.
  static optics::RayRecord ray;  // static: a record is large for the stack
  const long long n = model.NSCAN;
  for (long long i = -n; i <= n; ++i) {
    // For n = 2 the columns reach 0, 1, 2, 1, 0, which makes 1 + 3 + 5 + 3 + 1 = 13 rays.
    const long long reach = integer_root(n * n - i * i);
    for (long long j = -reach; j <= reach; ++j) {
      // start_spot_ray sets only X, Y, U and V of entry 0; without the reset the previous ray's
      // other values would remain.
      ray = optics::RayRecord{};
      start_spot_ray(ray, i, j);
      optics::trace_segments(view, ray, 0);
      counts.add(ray, model.NUMB);
    }
  }
  return true;
}

std::string spot_failure_text(const optics::TraceFailureCounts& counts, int numb) {
  const int failed = counts.total_failed();
  if (failed == 0) return "";
  std::string text = std::to_string(failed) + " of " + std::to_string(counts.rays) + " spot rays failed:";
  bool first = true;
  for (int k = 1; k < numb && k < optics::kSurfaceCapacity; ++k) {
    for (int f = 1; f < optics::kTraceFailureKinds; ++f) {
      if (counts.failed[k][f] == 0) continue;
      text += std::string(first ? " " : ", ") + std::to_string(counts.failed[k][f]) + " on surface " +
              std::to_string(k) + " (" + optics::trace_failure_text(f) + ")";
      first = false;
    }
  }
  return text;
}

}  // namespace reports
