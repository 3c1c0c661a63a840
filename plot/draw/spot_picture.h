// The job-1 spot diagrams: one panel per wavelength with the image-surface
// hit points X, Y of its spot rows.
//
// X runs to the right and Y upwards, both at one scale, around the centroid
// of the panel's points; every panel uses the same scale, so the spots can be
// compared, and carries a scale bar. The centroid is a cross; the dashed
// circle and the caption give the rms spot radius about it. Rows with a value
// that is not finite are left out and counted in the caption.
#pragma once

#include <string>
#include <vector>

#include "plot/draw/svg_writer.h"
#include "plot/read/ray_trace_report.h"

namespace plot {

// Statistics of one panel's finite points.
struct SpotStatistics {
  int drawn = 0;
  int left_out = 0;  // rows with a non-finite X or Y
  double centroid_x = 0.0;
  double centroid_y = 0.0;
  double rms_radius = 0.0;  // sqrt(mean of squared distances from the centroid)
  double max_radius = 0.0;
};

SpotStatistics spot_statistics(const std::vector<SpotRow>& spots);

// A length in mm shown in mm, or in micrometres below 1 mm.
std::string length_text(double mm);

// The centroid line at `at` and the rms line `line_step` below it, under a
// spot panel.
void draw_spot_statistics(SvgWriter& svg, Point at, double line_step, const SpotStatistics& s,
                          const TextStyle& caption);

// A spot panel's square frame at `corner`, `panel` px wide, its cross through
// the centre and the axis names X and Y.
void draw_panel_frame(SvgWriter& svg, Point corner, double panel);

// `wavelengths_nm` names the panels (it may be shorter than the report).
// Elements: one group of class "spot-panel" per wavelength (data-wavelength,
// data-rows), holding one circle of class "spot" per drawn row, a path of
// class "centroid" and a circle of class "rms-circle"; captions of class
// "caption".
std::string draw_spots(const RayTraceReport& report, const std::vector<double>& wavelengths_nm);

}  // namespace plot
