// The report of job 1: per wavelength, four ray tables (the central ray, the
// two edge rays of the scan in x, the central ray again) and the spot rows on
// the image surface.
#pragma once

#include <string>
#include <vector>

namespace plot {

// One row of a ray table: surface i, its curvature, and where the ray meets
// it (Z already in the mirrored frame after a mirror) with its angles after it.
struct RayTableRow {
  int surface = 0;
  double curvature = 0.0;
  double z = 0.0;
  double x = 0.0;
  double u = 0.0;
  double y = 0.0;
  double v = 0.0;
};

using RayTable = std::vector<RayTableRow>;

// One spot row: the ray's angles and hit point on the image surface.
struct SpotRow {
  int number = 0;
  double u = 0.0;
  double v = 0.0;
  double x = 0.0;
  double y = 0.0;
};

struct RayTraceWavelength {
  int number = 0;              // w as the report counts it, from 1
  std::vector<RayTable> rays;  // always four
  std::vector<SpotRow> spots;
};

struct RayTraceReport {
  std::vector<RayTraceWavelength> wavelengths;
  int surface_count() const;  // rows of each ray table (NUMB)
};

// Reads the lines of a job-1 report. Throws ReportError naming the first line
// that breaks the layout (a missing table, a short row, a spot count that
// disagrees with its heading, text where a number belongs).
RayTraceReport parse_ray_trace_report(const std::vector<std::string>& lines);

}  // namespace plot
