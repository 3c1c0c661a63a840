#include "plot/draw/layout_picture.h"

#include <algorithm>
#include <cmath>

#include "plot/draw/axes.h"
#include "plot/draw/colours.h"
#include "plot/draw/surface_drawing.h"
#include "plot/draw/svg_writer.h"
#include "plot/draw/text_boxes.h"

namespace plot {

namespace {

std::string count_text(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Everything measured in data units (mm) before anything is drawn.
struct Geometry {
  std::vector<double> reach;             // largest |X| of the traced rays at each surface
  std::vector<double> height;            // half-height of each surface
  std::vector<bool> glass_after;         // the medium after surface k is shaded glass
  std::vector<std::vector<Point>> arcs;  // (z, x) points of each surface
  std::vector<std::vector<Point>> mirrored_arcs;
  Range z;
  double aperture = 0.0;
};

// How far the rays reach at each surface, and the z range they cover (at a
// mirror, the true hit point too).
void measure_rays(const LensSketch& lens, const LayoutRays& rays, Geometry& g) {
  const std::size_t n = lens.surfaces.size();
  g.reach.assign(n, 0.0);
  for (const auto& group : rays.groups) {
    for (const auto& table : group.rays) {
      for (std::size_t k = 0; k < table.size() && k < n; ++k) {
        if (std::isfinite(table[k].x)) g.reach[k] = std::max(g.reach[k], std::fabs(table[k].x));
        g.z.add(table[k].z);
        if (reflects(lens.surfaces[k]) && std::isfinite(table[k].z))
          g.z.add(2.0 * lens.surfaces[k].vertex_z - table[k].z);
      }
    }
  }
  for (const auto& s : lens.surfaces) g.z.add(s.vertex_z);
  for (const double r : g.reach) g.aperture = std::max(g.aperture, r);
  if (!(g.aperture > 0.0)) g.aperture = std::max(1.0, 0.05 * g.z.span());
}

// The medium after surface k is glass when it refracts into an index other
// than air's and the next surface can be glass's other face.
void mark_glass(const LensSketch& lens, Geometry& g) {
  const std::size_t n = lens.surfaces.size();
  g.glass_after.assign(n, false);
  for (std::size_t k = 1; k + 1 < n; ++k) {
    const SurfaceSketch& a = lens.surfaces[k];
    const double index = a.index_after.empty() ? 1.0 : a.index_after.front();
    g.glass_after[k] = can_face_glass(a) && can_face_glass(lens.surfaces[k + 1]) && !reflects(a) &&
                       std::isfinite(index) && index > 0.0 && std::fabs(index - 1.0) > 1e-9;
  }
}

// Each surface a little beyond its rays; the faces of one glass element share
// one height, like a lens's edge; no sphere beyond its rim.
void size_surfaces(const LensSketch& lens, Geometry& g) {
  const std::size_t n = lens.surfaces.size();
  g.height.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    g.height[k] = std::max(g.reach[k] * 1.08 + 0.06 * g.aperture, least_height_fraction(lens.surfaces[k]) * g.aperture);
  }
  for (std::size_t k = 1; k < n;) {
    if (!g.glass_after[k]) {
      ++k;
      continue;
    }
    std::size_t end = k;
    while (end + 1 < n && g.glass_after[end]) ++end;  // surfaces k..end bound one element
    double common = 0.0;
    for (std::size_t j = k; j <= end; ++j) common = std::max(common, g.height[j]);
    for (std::size_t j = k; j <= end; ++j) g.height[j] = common;
    k = end + 1;
  }
  for (std::size_t k = 0; k < n; ++k) g.height[k] = std::min(g.height[k], height_limit(lens.surfaces[k]));
}

void trace_outlines(const LensSketch& lens, Geometry& g) {
  for (std::size_t k = 0; k < lens.surfaces.size(); ++k) {
    g.arcs.push_back(surface_outline(lens.surfaces[k], g.height[k]));
    g.mirrored_arcs.push_back(mirrored_outline(lens.surfaces[k], g.height[k]));
    for (const Point& p : g.arcs.back()) g.z.add(p.x);
    for (const Point& p : g.mirrored_arcs.back()) g.z.add(p.x);
  }
}

Geometry measure(const LensSketch& lens, const LayoutRays& rays) {
  Geometry g;
  measure_rays(lens, rays, g);
  mark_glass(lens, g);
  size_surfaces(lens, g);
  trace_outlines(lens, g);
  return g;
}

// The picture's frame: one scale for z and x, so that the lens is to scale.
struct View {
  double scale = 1.0;  // px per mm
  double z_low = 0.0;
  double z_span = 1.0;
  double left = 0.0;
  double top = 78.0;
  double plot_width = 0.0;
  double plot_height = 0.0;
  double width = 0.0;
  double height = 0.0;
  double axis_y = 0.0;

  Point pixel(Point p) const { return {left + (p.x - z_low) * scale, axis_y - p.y * scale}; }
  std::vector<Point> pixels(const std::vector<Point>& points) const {
    std::vector<Point> out;
    for (const Point& p : points) out.push_back(pixel(p));
    return out;
  }
  double below_plot(double offset) const { return top + plot_height + offset; }
};

// Five wavelengths to a legend row.
constexpr std::size_t kLegendColumns = 5;
constexpr double kLegendRowHeight = 15.0;

View fit_view(const Geometry& g, std::size_t groups) {
  constexpr double kMaxPlotWidth = 1000.0;
  constexpr double kMaxPlotHeight = 640.0;
  double max_height = g.aperture;
  for (const double h : g.height) max_height = std::max(max_height, h);
  View v;
  // The plot starts below the legend's last row.
  const std::size_t legend_rows = std::max<std::size_t>(1, (groups + kLegendColumns - 1) / kLegendColumns);
  v.top += kLegendRowHeight * static_cast<double>(legend_rows - 1);
  v.z_low = g.z.low;
  v.z_span = std::max(g.z.span(), 1e-6);
  const double x_span = 2.0 * max_height * 1.05;
  v.scale = std::min(kMaxPlotWidth / v.z_span, kMaxPlotHeight / x_span);
  v.plot_width = v.z_span * v.scale;
  v.plot_height = std::max(x_span * v.scale, 60.0);
  v.left = 50.0 + (kMaxPlotWidth - v.plot_width) / 2.0;
  v.width = kMaxPlotWidth + 100.0;
  v.height = v.top + v.plot_height + 150.0;
  v.axis_y = v.top + v.plot_height / 2.0;
  return v;
}

void draw_title_and_axis(SvgWriter& svg, const View& v, const std::string& text) {
  TextStyle title;
  title.size = 17;
  title.bold = true;
  svg.text({20, 28}, text, title);
  svg.line({v.left - 20, v.axis_y}, {v.left + v.plot_width + 20, v.axis_y},
           Paint{"#9e9e9e", "none", 1.0, "8 3 2 3", 1.0}, {{"class", "axis"}});
}

// Each glass element shaded between its faces, with its edges.
void draw_glass(SvgWriter& svg, const Geometry& g, const View& v) {
  const Paint edge{"#37474f", "none", 1.2, "", 1.0};
  for (std::size_t k = 1; k + 1 < g.arcs.size(); ++k) {
    if (!g.glass_after[k] || g.arcs[k].empty() || g.arcs[k + 1].empty()) continue;
    std::vector<Point> outline = g.arcs[k];
    outline.insert(outline.end(), g.arcs[k + 1].rbegin(), g.arcs[k + 1].rend());
    svg.polygon(v.pixels(outline), Paint{"none", "#dcecf7", 1.0, "", 1.0}, {{"class", "glass"}});
    svg.line(v.pixel(g.arcs[k].front()), v.pixel(g.arcs[k + 1].front()), edge, {{"class", "edge"}});
    svg.line(v.pixel(g.arcs[k].back()), v.pixel(g.arcs[k + 1].back()), edge, {{"class", "edge"}});
  }
}

struct SurfaceCounts {
  int mirrors = 0;
  int ideal_lenses = 0;
};

// The start plane dashed, every other surface as its kind is drawn; the
// labels the surfaces ask for, where they overlap no other label.
SurfaceCounts draw_surfaces(SvgWriter& svg, const LensSketch& lens, const Geometry& g, const View& v,
                            LabelPlacer& labels) {
  SurfaceCounts counts;
  std::vector<SurfaceLabel> wanted;
  for (std::size_t k = 0; k < lens.surfaces.size(); ++k) {
    const std::string id = std::to_string(k);
    if (k == 0) {
      svg.polyline(v.pixels(g.arcs[k]), Paint{"#9e9e9e", "none", 1.0, "3 3", 1.0},
                   {{"class", "start-plane"}, {"data-surface", id}});
      continue;
    }
    SurfaceLabel label;
    const SurfaceMark mark = draw_surface(svg, lens.surfaces[k], v.pixels(g.arcs[k]), v.pixels(g.mirrored_arcs[k]),
                                          {{"data-surface", id}}, label);
    counts.mirrors += mark == SurfaceMark::Mirror ? 1 : 0;
    counts.ideal_lenses += mark == SurfaceMark::IdealLens ? 1 : 0;
    if (!label.text.empty()) wanted.push_back(label);
  }
  for (const SurfaceLabel& label : wanted) {
    if (labels.place(text_box(label.at, label.text, label.style))) {
      svg.text(label.at, label.text, label.style, {{"class", "surface-label"}});
    }
  }
  return counts;
}

// The Z and heights of each ray, broken where a value is not finite;
// returns the count of values left out.
int draw_rays(SvgWriter& svg, const LensSketch& lens, const LayoutRays& rays, const View& v) {
  int left_out = 0;
  const std::size_t n = lens.surfaces.size();
  for (std::size_t w = 0; w < rays.groups.size(); ++w) {
    const RayGroup& group = rays.groups[w];
    // Earlier groups are drawn wider, so that rays which coincide still
    // show every colour at their edges.
    const double behind = static_cast<double>(rays.groups.size() - 1 - w);
    for (std::size_t r = 0; r < group.rays.size(); ++r) {
      std::vector<std::vector<Point>> pieces(1);
      for (std::size_t k = 0; k < group.rays[r].size() && k < n; ++k) {
        const RayTableRow& row = group.rays[r][k];
        left_out += (std::isfinite(row.z) ? 0 : 1) + (std::isfinite(row.x) ? 0 : 1);
        if (!std::isfinite(row.z) || !std::isfinite(row.x)) {
          if (!pieces.back().empty()) pieces.emplace_back();
          continue;
        }
        if (k > 0 && reflects_at(lens.surfaces[k], group.wavelength)) {
          // The ray meets the true arc, then the trace goes on from the hit
          // point mirrored about the vertex plane.
          pieces.back().push_back(v.pixel({2.0 * lens.surfaces[k].vertex_z - row.z, row.x}));
        }
        pieces.back().push_back(v.pixel({row.z, row.x}));
      }
      Attributes attributes{{"class", "ray"}};
      attributes.insert(attributes.end(), group.attributes.begin(), group.attributes.end());
      attributes.push_back({"data-ray", std::to_string(r + 1)});
      const bool dashed = group.dash_fourth && r == 3;
      for (const auto& piece : pieces) {
        if (piece.size() < 2) continue;
        svg.polyline(piece, Paint{group.colour, "none", 1.0 + std::min(behind, 4.0) * 1.2, dashed ? "5 4" : "", 1.0},
                     attributes);
      }
    }
  }
  return left_out;
}

// Surface numbers under the lens in two staggered rows; a number that would
// overlap another in both rows is left out. Surface 0 and the image surface
// are placed first, so that they always show.
void draw_surface_numbers(SvgWriter& svg, const LensSketch& lens, const View& v, LabelPlacer& labels) {
  TextStyle number;
  number.size = 10;
  number.anchor = Anchor::Middle;
  number.fill = "#555";
  const std::size_t n = lens.surfaces.size();
  std::vector<std::size_t> order;
  if (n > 0) order.push_back(0);
  if (n > 1) order.push_back(n - 1);
  for (std::size_t k = 1; k + 1 < n; ++k) order.push_back(k);
  for (const std::size_t k : order) {
    const std::string text = k + 1 == n && n > 1 ? std::to_string(k) + " image" : std::to_string(k);
    const double x = v.pixel({lens.surfaces[k].vertex_z, 0.0}).x;
    for (const double row : {16.0, 28.0}) {
      const Point at{x, v.below_plot(row)};
      if (labels.place(text_box(at, text, number))) {
        svg.text(at, text, number, {{"class", "surface-number"}, {"data-surface", std::to_string(k)}});
        break;
      }
    }
  }
}

// The groups' names, top right, kLegendColumns to a row.
void draw_legend(SvgWriter& svg, const LayoutRays& rays, const View& v) {
  TextStyle small;
  small.size = 11;
  const double right_start = v.width - 20.0 - 200.0 * static_cast<double>(std::min(rays.groups.size(), kLegendColumns));
  for (std::size_t w = 0; w < rays.groups.size(); ++w) {
    const double x0 = right_start + 200.0 * static_cast<double>(w % kLegendColumns);
    const double y0 = 52.0 + kLegendRowHeight * static_cast<double>(w / kLegendColumns);
    svg.line({x0, y0 - 4}, {x0 + 22, y0 - 4}, Paint{rays.groups[w].colour, "none", 2.5, "", 1.0});
    svg.text({x0 + 28, y0}, rays.groups[w].legend, small);
  }
}

void draw_layout_scale_bar(SvgWriter& svg, const View& v) {
  TextStyle small;
  small.size = 11;
  const double bar = nice_length_below(v.z_span / 5.0);
  draw_scale_bar(svg, {v.left, v.below_plot(40)}, bar * v.scale, format_number("%g mm", bar), small);
}

void draw_caption(SvgWriter& svg, const View& v, std::size_t surfaces, const SurfaceCounts& counts,
                  const LayoutRays& rays, int left_out) {
  TextStyle caption;
  caption.size = 12;
  std::string kinds = count_text(static_cast<int>(surfaces), "surface", "surfaces");
  if (counts.mirrors > 0) {
    kinds += ", " + count_text(counts.mirrors, "mirror (thick; dashed: where the unfolded trace goes on)",
                               "mirrors (thick; dashed: where the unfolded trace goes on)");
  }
  if (counts.ideal_lenses > 0) {
    kinds += ", " + count_text(counts.ideal_lenses, "ideal lens (double arrow)", "ideal lenses (double arrows)");
  }
  const double y = v.below_plot(76);
  svg.text({20, y}, kinds + "; " + rays.rays_caption, caption, {{"class", "caption"}});
  svg.text({20, y + 18}, rays.heights_caption, caption, {{"class", "caption"}});
  svg.text({20, y + 36},
           left_out == 0 ? std::string("Every value is finite.")
                         : count_text(left_out, "non-finite value", "non-finite values") + " (nan or inf) left out.",
           caption, {{"class", "caption"}, {"data-left-out", std::to_string(left_out)}});
}

}  // namespace

std::string draw_layout(const LensSketch& lens, const LayoutRays& rays) {
  const Geometry g = measure(lens, rays);
  const View v = fit_view(g, rays.groups.size());

  SvgWriter svg(v.width, v.height, "Lens layout and traced rays");
  LabelPlacer labels;
  draw_title_and_axis(svg, v, rays.title);
  draw_glass(svg, g, v);
  const SurfaceCounts counts = draw_surfaces(svg, lens, g, v, labels);
  const int left_out = draw_rays(svg, lens, rays, v);
  draw_surface_numbers(svg, lens, v, labels);
  draw_legend(svg, rays, v);
  draw_layout_scale_bar(svg, v);
  draw_caption(svg, v, lens.surfaces.size(), counts, rays, left_out);
  return svg.finish();
}

std::string draw_layout(const LensSketch& lens, const RayTraceReport& report) {
  std::vector<double> waves = lens.wavelengths_nm;
  while (waves.size() < report.wavelengths.size()) waves.push_back(NAN);
  const std::vector<std::string> colours = wavelength_colours(waves);
  LayoutRays rays;
  rays.title = "Job 1: lens layout and traced rays (x-z section, to scale)";
  rays.rays_caption = count_text(static_cast<int>(report.wavelengths.size()), "wavelength", "wavelengths") +
                      " with 4 traced rays each: central, + and - scan edge, central again (dashed).";
  rays.heights_caption =
      "Heights X against the report's Z (in the mirrored frame after a mirror), vertical scale = horizontal "
      "scale; coinciding rays of several wavelengths show as coloured edges.";
  for (std::size_t w = 0; w < report.wavelengths.size(); ++w) {
    RayGroup group;
    const std::string nm = std::isfinite(waves[w]) ? format_number("%.1f nm", waves[w]) : "";
    group.legend = "wavelength " + std::to_string(report.wavelengths[w].number) + ": " + nm;
    group.colour = colours[w];
    group.wavelength = w;
    group.attributes = {{"data-wavelength", std::to_string(report.wavelengths[w].number)}};
    group.dash_fourth = true;
    group.rays = report.wavelengths[w].rays;
    rays.groups.push_back(group);
  }
  return draw_layout(lens, rays);
}

}  // namespace plot
