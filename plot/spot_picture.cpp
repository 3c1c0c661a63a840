/*
 * Turns the spot rows of a ray-trace report into one SVG picture, with a panel per wavelength. A
 * first pass takes each wavelength's statistics and the largest radius among them; that radius
 * sets one scale, so spot sizes can be compared between panels. A second pass draws each panel
 * around its own centroid. Rows with a non-finite X or Y fail the same test in the statistics and
 * in the drawing, so the counts in the captions match the circles shown.
 */
#include "plot/spot_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "plot/axes.h"
#include "plot/colours.h"
#include "plot/svg_writer.h"

namespace plot {

namespace {


// A length in mm shown in mm, or in micrometres below 1 mm.
std::string length_text(double mm) {
  if (std::fabs(mm) < 1.0) return format_number("%.3g \xC2\xB5m", mm * 1000.0);
  return format_number("%.4g mm", mm);
}

// With 5 rows, 5 drawn gives "5 rays" and 4 drawn gives "4 of 5 rays drawn".
std::string rays_text(int drawn, std::size_t rows) {
  const std::string all = std::to_string(rows) + (rows == 1 ? " ray" : " rays");
  if (static_cast<std::size_t>(drawn) == rows) return all;
  return std::to_string(drawn) + " of " + all + " drawn";
}

bool finite_spot(const SpotRow& row) { return std::isfinite(row.x) && std::isfinite(row.y); }

}  // namespace

// Takes two passes, because the radii need the finished centroid. For x = 0, 0, 3 with y = 0 the
// centroid is x = 1 and the squared distances are 1, 1 and 4, so the rms radius is sqrt(6 / 3),
// about 1.414, and the largest is 2.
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
  // Without a finite row the divisions below would be 0 / 0; draw_spots tests drawn before it
  // shows a centroid or an rms radius.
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

std::string draw_spots(const RayTraceReport& report, const std::vector<double>& wavelengths_nm) {
  const std::size_t count = report.wavelengths.size();
  // The list may be shorter than the report: it is padded with NaN so that waves[w] exists for
  // every panel, and the caption leaves out the nm figure where the value is NaN.
  std::vector<double> waves = wavelengths_nm;
  while (waves.size() < count) waves.push_back(NAN);
  const std::vector<std::string> colours = wavelength_colours(waves);

  std::vector<SpotStatistics> stats;
  double reach = 0.0;
  for (const auto& wave : report.wavelengths) {
    stats.push_back(spot_statistics(wave.spots));
    // Finite but huge coordinates can overflow when squared; an infinite radius let in here would
    // make the scale zero for every panel.
    if (std::isfinite(stats.back().max_radius)) reach = std::max(reach, stats.back().max_radius);
  }
  // Reach stays 0 when there are no rays or each wavelength's rays meet in one point; 1e-3 mm then
  // keeps the scale finite.
  if (!(reach > 0.0)) reach = 1e-3;

  const double panel = 320.0;  // plot square, px
  const double gap = 40.0;
  const double caption_height = 66.0;
  const std::size_t columns = std::min<std::size_t>(std::max<std::size_t>(count, 1), 3);
  // Rounds up: 4 wavelengths take 3 columns and (4 + 2) / 3 = 2 rows. With none there is 1 column
  // and 0 rows, which leaves only the title and footer.
  const std::size_t rows = (count + columns - 1) / columns;
  const double width = std::max(780.0, 40.0 + static_cast<double>(columns) * (panel + gap));
  const double top = 64.0;
  const double height = top + static_cast<double>(rows) * (panel + caption_height + 46.0) + 64.0;
  // The factor 1.15 leaves a margin: the farthest ray lands 160 / 1.15, about 139 px, from the
  // centre of a panel that reaches 160 px to each side.
  const double scale = (panel / 2.0) / (reach * 1.15);  // px per mm, shared by all panels
  const double bar = nice_length_below(0.4 * panel / scale);

  SvgWriter svg(width, height, "Spot diagrams");
  TextStyle title;
  title.size = 17;
  title.bold = true;
  svg.text({20, 30}, "Job 1: spot diagrams on the image surface", title);

  int left_out_total = 0;
  for (std::size_t w = 0; w < count; ++w) {
    const auto& wave = report.wavelengths[w];
    const SpotStatistics& s = stats[w];
    left_out_total += s.left_out;
    const double x0 = 40.0 + static_cast<double>(w % columns) * (panel + gap);
    const double y0 = top + static_cast<double>(w / columns) * (panel + caption_height + 46.0);
    const double cx = x0 + panel / 2.0;
    const double cy = y0 + panel / 2.0;
    // SVG y grows downwards, so the Y offset is subtracted to make Y point upwards; the centroid
    // itself lands on (cx, cy).
    auto to_pixel = [&](double x, double y) { return Point{cx + (x - s.centroid_x) * scale, cy - (y - s.centroid_y) * scale}; };

    svg.open_group({{"class", "spot-panel"},
                    {"data-wavelength", std::to_string(wave.number)},
                    {"data-rows", std::to_string(wave.spots.size())}});
    svg.rect(x0, y0, panel, panel, Paint{"#888", "#fcfcfc", 1.0, "", 1.0});
    const Paint cross{"#d0d0d0", "none", 1.0, "", 1.0};
    svg.line({x0, cy}, {x0 + panel, cy}, cross);
    svg.line({cx, y0}, {cx, y0 + panel}, cross);
    TextStyle axis;
    axis.size = 11;
    axis.fill = "#777";
    axis.anchor = Anchor::End;
    svg.text({x0 + panel - 4, cy - 5}, "X", axis);
    axis.anchor = Anchor::Start;
    svg.text({cx + 5, y0 + 13}, "Y", axis);

    if (s.drawn > 0) {
      svg.circle({cx, cy}, s.rms_radius * scale, Paint{"#333", "none", 1.0, "4 3", 1.0}, {{"class", "rms-circle"}});
      const std::string c = "M " + svg_number(cx - 7) + " " + svg_number(cy) + " L " + svg_number(cx + 7) + " " +
                            svg_number(cy) + " M " + svg_number(cx) + " " + svg_number(cy - 7) + " L " +
                            svg_number(cx) + " " + svg_number(cy + 7);
      svg.path(c, Paint{"#000", "none", 2.0, "", 1.0}, {{"class", "centroid"}});
    }

    for (const SpotRow& row : wave.spots) {
      if (!finite_spot(row)) continue;
      svg.circle(to_pixel(row.x, row.y), 2.4, Paint{"none", colours[w], 1.0, "", 0.75},
                 {{"class", "spot"}, {"data-row", std::to_string(row.number)}});
    }
    // Scale bar under the panel.
    const double by = y0 + panel + 18.0;
    TextStyle small;
    small.size = 11;
    draw_scale_bar(svg, {x0, by}, bar * scale, length_text(bar), small);

    TextStyle caption;
    caption.size = 12;
    const std::string nm = std::isfinite(waves[w]) ? format_number(" (%.1f nm)", waves[w]) : "";
    caption.bold = true;
    caption.fill = colours[w];
    svg.text({x0, by + 24}, "Wavelength " + std::to_string(wave.number) + nm + ": " + rays_text(s.drawn, wave.spots.size()),
             caption, {{"class", "caption"}});
    caption.bold = false;
    caption.fill = "#222";
    if (s.drawn > 0) {
      svg.text({x0, by + 41}, "centroid X " + format_number("%.6f", s.centroid_x) + ", Y " + format_number("%.6f", s.centroid_y) + " mm",
               caption, {{"class", "caption"}});
      svg.text({x0, by + 58}, "rms radius " + length_text(s.rms_radius) + ", largest " + length_text(s.max_radius),
               caption, {{"class", "caption"}, {"data-rms-radius", format_number("%.9g", s.rms_radius)}});
    } else {
      svg.text({x0, by + 41}, "no spot ray to draw", caption, {{"class", "caption"}});
    }
    // This line sits 18 + 75 = 93 px below the panel, inside the 66 + 46 = 112 px kept free before
    // the next row of panels.
    if (s.left_out > 0) {
      svg.text({x0, by + 75}, std::to_string(s.left_out) + (s.left_out == 1 ? " row" : " rows") +
                                  " with a non-finite X or Y left out",
               caption, {{"class", "caption"}});
    }
    svg.close_group();
  }

  TextStyle footer;
  footer.size = 12;
  svg.text({20, height - 36},
           "X to the right, Y upwards, around each centroid (cross); one scale for every panel; dashed circle: rms radius.",
           footer, {{"class", "caption"}});
  svg.text({20, height - 18},
           left_out_total == 0 ? std::string("Every value is finite.")
                               : std::to_string(left_out_total) + (left_out_total == 1 ? " row" : " rows") +
                                     " with a non-finite X or Y left out.",
           footer, {{"class", "caption"}, {"data-left-out", std::to_string(left_out_total)}});
  return svg.finish();
}

}  // namespace plot
