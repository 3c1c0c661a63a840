#include "reports/ray_trace_job.h"

#include <cmath>

#include "optics/optical_model.h"
#include "optics/ray_trace.h"
#include "platform/job_interruption.h"
#include "reports/ray_table.h"
#include "reports/report_columns.h"
#include "reports/report_file.h"
#include "reports/report_headings.h"
#include "reports/scan.h"
#include "reports/spot_rows.h"

namespace reports {

using optics::model;

namespace {

void start_ray(double x, double y, double u, double v) {
  model.ray.X[0] = x;
  model.ray.Y[0] = y;
  model.ray.U[0] = u;
  model.ray.V[0] = v;
}

void start_central_ray() { start_ray(model.X0[0], model.Y0[0], model.U0[0], model.V0[0]); }

// Ray 2 (sign +1) or ray 3 (sign -1): the edge of the scan in x, or in U for
// every code but kPositionScan.
void start_edge_ray(int sign) {
  start_central_ray();
  if (model.SCANMODE == kPositionScan) {
    model.ray.X[0] = sign > 0 ? model.X0[0] + model.SCANX : model.X0[0] - model.SCANX;
  } else {
    model.ray.U[0] = sign > 0 ? model.U0[0] + model.SCANU : model.U0[0] - model.SCANU;
  }
}

void write_wavelength_label(Report& report, int w) { report.text(kWavelength).integer(w); }

}  // namespace

long long integer_square_root(long long r) {
  if (r <= 0) return 0;
  // The double root is within one of the true one; a*a <= r is tested as
  // a <= r / a, which cannot overflow.
  long long root = static_cast<long long>(std::sqrt(static_cast<double>(r)));
  while (root > 0 && root > r / root) --root;
  // root >= 0 here, so root + 1 is never 0.
  while (root + 1 <= r / (root + 1)) ++root;  // NOLINT(clang-analyzer-core.DivideZero)
  return root;
}

unsigned long long count_spot_rays(int n) {
  if (n < 0) return 0;
  // Walk the rim of the quarter disc: for each column i the highest j inside
  // only falls as i grows. i*i + j*j stays below 2 * 2^62.
  const unsigned long long half = static_cast<unsigned long long>(n);
  const unsigned long long radius_squared = half * half;
  unsigned long long j = half;
  unsigned long long count = 2 * half + 1;  // the column i = 0
  for (unsigned long long i = 1; i <= half; ++i) {
    while (i * i + j * j > radius_squared) --j;
    count += 2 * (2 * j + 1);  // columns i and -i
    // Billions of columns take seconds: a stop is seen meanwhile (the
    // count is then never printed, the report being dropped).
    if ((i & 0xFFFF) == 0 && platform::job_stop_requested()) break;
  }
  return count;
}

void run_ray_trace_job() {
  Report report;
  report.create();
  if (model.NUMB < 1) return;  // no image surface: the report stays empty

  optics::compute_vertex_positions();
  model.ray.Z[0] = 0;  // the start plane, written as row 0 of every ray table
  const unsigned long long spot_count = count_spot_rays(model.NSCAN);
  if (platform::job_stop_requested()) return;  // the report is then dropped

  for (int w = 1; w <= model.NWAVE; ++w) {
    if (platform::job_stop_requested()) return;  // the report is then dropped
    write_wavelength_label(report, w);
    report.text(kCentralBundleSuffix).line_end();
    optics::load_wavelength(w - 1);

    start_central_ray();
    optics::trace_ray();
    write_ray_table(report);
    start_edge_ray(+1);
    optics::trace_ray();
    write_ray_table(report);
    start_edge_ray(-1);
    optics::trace_ray();
    write_ray_table(report);
    start_central_ray();
    optics::trace_ray();
    write_ray_table(report);

    report.line_end();
    write_wavelength_label(report, w);
    report.text(kSpotDiagramSuffix).text("\t\t\t").text(std::to_string(spot_count).c_str()).line_end();
    report.text(kSpotHeader).line_end();
    write_spot_rows(report);
    report.text("\n\n\n");
  }
  report.close();
}

}  // namespace reports
