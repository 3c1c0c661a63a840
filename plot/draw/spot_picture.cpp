/*
 * Builds the spot diagrams in two stages, since all panels share one scale. Statistics are first
 * gathered for each wavelength, and the largest radius among them fixes the pixels per mm and the
 * scale bar. Each panel then draws its frame, spots, bar and captions from those same statistics,
 * and the footer reports the total of rows left out. Lengths stay in mm until they are multiplied
 * by the grid's scale.
 */
#include "plot/draw/spot_picture.h"

#include <algorithm>
#include <cmath>

#include "plot/draw/axes.h"
#include "plot/draw/colours.h"
#include "plot/draw/svg_writer.h"

namespace plot {

// The sign is ignored when choosing the unit: 0.0123 becomes 12.3 µm and 2.5 stays 2.5 mm.
std::string length_text(double mm) {
  if (std::fabs(mm) < 1.0) return format_number("%.3g \xC2\xB5m", mm * 1000.0);
  return format_number("%.4g mm", mm);
}

namespace {

// Gives "13 rays" when nothing was left out, else "12 of 13 rays drawn".
std::string rays_text(int drawn, std::size_t rows) {
  const std::string all = std::to_string(rows) + (rows == 1 ? " ray" : " rays");
  if (static_cast<std::size_t>(drawn) == rows) return all;
  return std::to_string(drawn) + " of " + all + " drawn";
}

// The statistics and the markers both use this test, so the counts in the captions match the
// circles drawn.
bool finite_spot(const SpotRow& row) { return std::isfinite(row.x) && std::isfinite(row.y); }

}  // namespace

void draw_spot_statistics(SvgWriter& svg, Point at, double line_step, const SpotStatistics& s,
                          const TextStyle& caption) {
  svg.text(at,
           "centroid X " + format_number("%.6f", s.centroid_x) + ", Y " + format_number("%.6f", s.centroid_y) + " mm",
           caption, {{"class", "caption"}});
  // The attribute stays in mm with nine digits, whatever unit the visible text picks.
  svg.text({at.x, at.y + line_step},
           "rms radius " + length_text(s.rms_radius) + ", largest " + length_text(s.max_radius), caption,
           {{"class", "caption"}, {"data-rms-radius", format_number("%.9g", s.rms_radius)}});
}

// Needs two passes, because the distances can only be measured once the centroid is known. For x =
// 0, 0 and 0.003 with y = 0 the centroid is 0.001, the squared distances add up to 6e-6, the rms
// radius is sqrt(2e-6) = 0.00141 and the largest 0.002. The sum of drawn and left_out is the
// number of rows.
SpotStatistics spot_statistics(const std::vector<SpotRow>& spots) {
  SpotStatistics s;
  double sx = 0.0;
  double sy = 0.0;
  for (const SpotRow& row : spots) {
    if (!finite_spot(row)) {
      ++s.left_out;
      continue;
    }
    ++s.drawn;
    sx += row.x;
    sy += row.y;
  }
  // Without a finite row the means would divide by zero; centroid and radii stay 0, and callers
  // test drawn before showing them.
  if (s.drawn == 0) return s;
  s.centroid_x = sx / s.drawn;
  s.centroid_y = sy / s.drawn;
  double sum = 0.0;
  for (const SpotRow& row : spots) {
    if (!finite_spot(row)) continue;
    const double d2 = (row.x - s.centroid_x) * (row.x - s.centroid_x) + (row.y - s.centroid_y) * (row.y - s.centroid_y);
    sum += d2;
    s.max_radius = std::max(s.max_radius, std::sqrt(d2));
  }
  s.rms_radius = std::sqrt(sum / s.drawn);
  return s;
}

namespace {

// Where the panels go: three to a row, every one at the same scale.
struct SpotGrid {
  double panel = 320.0;  // plot square, px
  double gap = 40.0;
  double top = 64.0;
  // The captions end 93 px below the plot square (18 + 24 + 51), within the 112 px left here; a
  // further caption line needs more room.
  double row_height = 320.0 + 66.0 + 46.0;  // panel, captions, scale bar
  std::size_t columns = 1;
  double width = 780.0;
  double height = 0.0;
  double scale = 1.0;  // px per mm, shared by all panels
  double bar = 1.0;    // scale bar length, mm

  // Fills row by row: with 3 columns, panel 4 lands in column 1 of row 1, at x = 40 + 360 = 400
  // and y = 64 + 432 = 496.
  Point corner(std::size_t w) const {
    return {40.0 + static_cast<double>(w % columns) * (panel + gap),
            top + static_cast<double>(w / columns) * row_height};
  }
};

SpotGrid spot_grid(std::size_t count, const std::vector<SpotStatistics>& stats) {
  double reach = 0.0;
  for (const SpotStatistics& s : stats) {
    // Squares of huge coordinates can overflow to infinity; one such panel must not bring the
    // shared scale down to 0.
    if (std::isfinite(s.max_radius)) reach = std::max(reach, s.max_radius);
  }
  // A single ray, or rays that all coincide, give radius 0, which would make the scale infinite.
  if (!(reach > 0.0)) reach = 1e-3;
  SpotGrid g;
  // At least one column, even without wavelengths, because the row count and corner() divide by
  // it.
  g.columns = std::min<std::size_t>(std::max<std::size_t>(count, 1), 3);
  const std::size_t rows = (count + g.columns - 1) / g.columns;
  g.width = std::max(780.0, 40.0 + static_cast<double>(g.columns) * (g.panel + g.gap));
  g.height = g.top + static_cast<double>(rows) * g.row_height + 64.0;
  // The 1.15 leaves a margin: with a reach of 0.01 mm the scale is 160 / 0.0115 = 13913 px per mm,
  // so the farthest spot lies 139 px from the centre of a 160 px half panel.
  g.scale = (g.panel / 2.0) / (reach * 1.15);
  // The argument is the length in mm that covers 128 px, 0.4 of the panel.
  g.bar = nice_length_below(0.4 * g.panel / g.scale);
  return g;
}

}  // namespace

void draw_panel_frame(SvgWriter& svg, Point corner, double panel) {
  const double cx = corner.x + panel / 2.0;
  const double cy = corner.y + panel / 2.0;
  // Comes first because its fill would hide the cross.
  svg.rect(corner.x, corner.y, panel, panel, Paint{"#888", "#fcfcfc", 1.0, "", 1.0});
  const Paint cross{"#d0d0d0", "none", 1.0, "", 1.0};
  svg.line({corner.x, cy}, {corner.x + panel, cy}, cross);
  svg.line({cx, corner.y}, {cx, corner.y + panel}, cross);
  TextStyle axis;
  axis.size = 11;
  axis.fill = "#777";
  axis.anchor = Anchor::End;
  svg.text({corner.x + panel - 4, cy - 5}, "X", axis);
  axis.anchor = Anchor::Start;
  svg.text({cx + 5, corner.y + 13}, "Y", axis);
}

namespace {

// The rms circle and centroid cross at the panel's centre, then one marker per finite row.
void draw_panel_spots(SvgWriter& svg, const RayTraceWavelength& wave, const SpotStatistics& s, Point centre,
                      double scale, const std::string& colour) {
  if (s.drawn > 0) {
    svg.circle(centre, s.rms_radius * scale, Paint{"#333", "none", 1.0, "4 3", 1.0}, {{"class", "rms-circle"}});
    const std::string c = "M " + svg_number(centre.x - 7) + " " + svg_number(centre.y) + " L " +
                          svg_number(centre.x + 7) + " " + svg_number(centre.y) + " M " + svg_number(centre.x) + " " +
                          svg_number(centre.y - 7) + " L " + svg_number(centre.x) + " " + svg_number(centre.y + 7);
    svg.path(c, Paint{"#000", "none", 2.0, "", 1.0}, {{"class", "centroid"}});
  }
  for (const SpotRow& row : wave.spots) {
    if (!finite_spot(row)) continue;
    // The centroid moves to the panel's centre, and y is subtracted because pixel rows grow
    // downwards. The marker radius is in pixels and does not follow the scale.
    const Point at{centre.x + (row.x - s.centroid_x) * scale, centre.y - (row.y - s.centroid_y) * scale};
    svg.circle(at, 2.4, Paint{"none", colour, 1.0, "", 0.75},
               {{"class", "spot"}, {"data-row", std::to_string(row.number)}});
  }
}

// Under the panel: its wavelength and ray count, the centroid, the radii and what is left out.
void draw_panel_captions(SvgWriter& svg, const RayTraceWavelength& wave, const SpotStatistics& s, double nm,
                         const std::string& colour, Point at) {
  TextStyle caption;
  caption.size = 12;
  // A wavelength without a known value arrives as NaN and is named by its number alone.
  const std::string name = std::isfinite(nm) ? format_number(" (%.1f nm)", nm) : "";
  caption.bold = true;
  caption.fill = colour;
  svg.text(at, "Wavelength " + std::to_string(wave.number) + name + ": " + rays_text(s.drawn, wave.spots.size()),
           caption, {{"class", "caption"}});
  caption.bold = false;
  caption.fill = "#222";
  if (s.drawn > 0) {
    draw_spot_statistics(svg, {at.x, at.y + 17}, 17, s, caption);
  } else {
    svg.text({at.x, at.y + 17}, "no spot ray to draw", caption, {{"class", "caption"}});
  }
  if (s.left_out > 0) {
    // Three line steps down, clear of the two statistics lines at 17 and 34.
    svg.text({at.x, at.y + 51},
             std::to_string(s.left_out) + (s.left_out == 1 ? " row" : " rows") + " with a non-finite X or Y left out",
             caption, {{"class", "caption"}});
  }
}

void draw_panel(SvgWriter& svg, const SpotGrid& grid, const RayTraceWavelength& wave, const SpotStatistics& s,
                double nm, const std::string& colour, Point corner) {
  svg.open_group({{"class", "spot-panel"},
                  {"data-wavelength", std::to_string(wave.number)},
                  {"data-rows", std::to_string(wave.spots.size())}});
  // The filled frame has to come before the spots, or it would cover them.
  draw_panel_frame(svg, corner, grid.panel);
  draw_panel_spots(svg, wave, s, {corner.x + grid.panel / 2.0, corner.y + grid.panel / 2.0}, grid.scale, colour);
  const double bar_y = corner.y + grid.panel + 18.0;
  TextStyle small;
  small.size = 11;
  draw_scale_bar(svg, {corner.x, bar_y}, grid.bar * grid.scale, length_text(grid.bar), small);
  draw_panel_captions(svg, wave, s, nm, colour, {corner.x, bar_y + 24});
  svg.close_group();
}

void draw_footer(SvgWriter& svg, double height, int left_out) {
  TextStyle footer;
  footer.size = 12;
  svg.text(
      {20, height - 36},
      "X to the right, Y upwards, around each centroid (cross); one scale for every panel; dashed circle: rms radius.",
      footer, {{"class", "caption"}});
  // Written even when nothing is missing, so data-left-out can be read from each picture.
  svg.text({20, height - 18},
           left_out == 0
               ? std::string("Every value is finite.")
               : std::to_string(left_out) + (left_out == 1 ? " row" : " rows") + " with a non-finite X or Y left out.",
           footer, {{"class", "caption"}, {"data-left-out", std::to_string(left_out)}});
}

}  // namespace

std::string draw_spots(const RayTraceReport& report, const std::vector<double>& wavelengths_nm) {
  const std::size_t count = report.wavelengths.size();
  // Padded with NaN up to the report's count, so that waves[w] exists for each panel; entries
  // beyond that count name no panel.
  std::vector<double> waves = wavelengths_nm;
  while (waves.size() < count) waves.push_back(NAN);
  const std::vector<std::string> colours = wavelength_colours(waves);
  std::vector<SpotStatistics> stats;
  // All statistics must be ready before spot_grid, which takes the scale from the widest panel.
  for (const auto& wave : report.wavelengths) stats.push_back(spot_statistics(wave.spots));
  const SpotGrid grid = spot_grid(count, stats);

  SvgWriter svg(grid.width, grid.height, "Spot diagrams");
  TextStyle title;
  title.size = 17;
  title.bold = true;
  svg.text({20, 30}, "Job 1: spot diagrams on the image surface", title);
  int left_out = 0;
  for (std::size_t w = 0; w < count; ++w) {
    draw_panel(svg, grid, report.wavelengths[w], stats[w], waves[w], colours[w], grid.corner(w));
    left_out += stats[w].left_out;
  }
  draw_footer(svg, grid.height, left_out);
  return svg.finish();
}

}  // namespace plot
