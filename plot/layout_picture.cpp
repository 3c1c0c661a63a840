/*
 * Draws the lens and its rays as an SVG section in two stages. measure() works in mm: it derives
 * surface heights from where the rays land, decides which gaps are glass and builds the arcs.
 * draw_layout() then picks one scale and maps those points to pixels. Later shapes cover earlier
 * ones, so the order axis, glass, surfaces, rays matters. Per-surface vectors share the index k of
 * lens.surfaces, and surface 0 is treated as the start plane.
 */
#include "plot/layout_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "plot/axes.h"
#include "plot/colours.h"
#include "plot/svg_writer.h"

namespace plot {

namespace {

// Sag of a sphere of curvature c at lateral offset d from its vertex; NaN
// past the sphere's rim.
double sag(double c, double d) {
  // This form needs no division by c, so a plane gives 0. For c = 0.01 and d = 10, arg is 0.99 and
  // the sag is 1 / 1.995 = 0.501 mm.
  const double arg = 1.0 - c * c * d * d;
  if (arg < 0.0) return std::nan("");
  return c * d * d / (1.0 + std::sqrt(arg));
}


std::string count_text(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Everything measured in data units (mm) before anything is drawn.
struct Geometry {
  std::vector<double> height;            // half-height of each surface
  std::vector<bool> glass_after;         // the medium after surface k is shaded glass
  std::vector<std::vector<Point>> arcs;  // (z, x) points of each surface
  // The arc reflected about the vertex plane. Empty for surfaces that are not mirrors and for flat
  // mirrors, whose two arcs would coincide.
  std::vector<std::vector<Point>> mirrored_arcs;
  // Range of everything along the axis. In the points here the member x holds z and the member y
  // holds the height X.
  Range z;
  // The largest |x| a ray reaches on any surface, or a positive substitute when no ray leaves the
  // axis.
  double aperture = 0.0;
};

// Points run from the lower end (-h) to the upper one (+h) for all shapes. The glass outline, the
// element's edges and the lens arrows rely on front() being the bottom and back() the top.
std::vector<Point> surface_points(const SurfaceSketch& s, double h, bool mirrored) {
  std::vector<Point> points;
  if (s.shape == SurfaceShape::TiltedPlane) {
    // sx is a slope here: with sx = 0.1 and h = 10 the ends lie 1 mm before and behind the vertex.
    points.push_back({s.vertex_z - s.sx * h, -h});
    points.push_back({s.vertex_z + s.sx * h, h});
    return points;
  }
  if (s.shape == SurfaceShape::IdealLens || s.curvature == 0.0) {
    points.push_back({s.vertex_z, -h});
    points.push_back({s.vertex_z, h});
    return points;
  }
  const int samples = 48;
  for (int i = 0; i <= samples; ++i) {
    const double x = -h + 2.0 * h * i / samples;
    // For a sphere sx is a shift: the sag is measured from the decentred vertex, so the arc
    // touches vertex_z at x = sx and not on the axis.
    const double d = sag(s.curvature, x - s.sx);
    // Samples past the rim are dropped, which shortens the arc but keeps its order. The result can
    // be empty, so callers check before using its ends.
    if (!std::isfinite(d)) continue;
    points.push_back({mirrored ? s.vertex_z - d : s.vertex_z + d, x});
  }
  return points;
}

// The largest half-height the surface's sphere reaches around the axis.
double rim_limit(const SurfaceSketch& s) {
  if (s.shape != SurfaceShape::Sphere || s.curvature == 0.0) return INFINITY;
  // The decentre brings one side of the rim closer to the axis: a curvature of 0.02 (radius 50)
  // with sx = 5 leaves 45. A decentre beyond the radius gives 0.
  return std::max(0.0, 1.0 / std::fabs(s.curvature) - std::fabs(s.sx));
}

Geometry measure(const LensSketch& lens, const RayTraceReport& report) {
  Geometry g;
  const std::size_t n = lens.surfaces.size();
  std::vector<double> reach(n, 0.0);
  for (const auto& wave : report.wavelengths) {
    for (const auto& table : wave.rays) {
      // A table may be longer or shorter than the list of surfaces: extra rows are ignored, and
      // surfaces that no row reaches keep a reach of 0.
      for (std::size_t k = 0; k < table.size() && k < n; ++k) {
        if (std::isfinite(table[k].x)) reach[k] = std::max(reach[k], std::fabs(table[k].x));
        g.z.add(table[k].z);
        // The trace continues from the mirrored hit point, while the ray is also drawn to the true
        // one, so both must fit in the z range. With the vertex at 100 and z = 98 the true point
        // is 102.
        if (lens.surfaces[k].mirror() && std::isfinite(table[k].z)) g.z.add(2.0 * lens.surfaces[k].vertex_z - table[k].z);
      }
    }
  }
  for (const auto& s : lens.surfaces) g.z.add(s.vertex_z);
  for (const double r : reach) g.aperture = std::max(g.aperture, r);
  // When all rays stay on the axis the heights would be 0. The substitute is 5% of the z span but
  // at least 1 mm, which also keeps the later division by the x span valid.
  if (!(g.aperture > 0.0)) g.aperture = std::max(1.0, 0.05 * g.z.span());

  g.height.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    // An ideal lens at a focus would shrink to a dot: its symbol keeps half the aperture.
    const double least = lens.surfaces[k].shape == SurfaceShape::IdealLens ? 0.5 : 0.15;
    // A margin beyond the outermost ray, with a floor. For an aperture of 10, a reach of 8 gives
    // 8.64 + 0.6 = 9.24, while a reach of 0 gives only 0.6 and is raised to 1.5.
    g.height[k] = std::max(reach[k] * 1.08 + 0.06 * g.aperture, least * g.aperture);
  }

  // Glass between two refracting surfaces shares one height, like a lens's edge.
  g.glass_after.assign(n, false);
  // The start plane and the last surface have no glass after them. Writing k + 1 < n rather than k
  // < n - 1 keeps the unsigned arithmetic right for an empty lens.
  for (std::size_t k = 1; k + 1 < n; ++k) {
    const SurfaceSketch& a = lens.surfaces[k];
    const SurfaceSketch& b = lens.surfaces[k + 1];
    // The first wavelength alone decides whether a medium is glass; an empty list counts as air.
    const double index = a.index_after.empty() ? 1.0 : a.index_after.front();
    g.glass_after[k] = a.shape != SurfaceShape::IdealLens && b.shape != SurfaceShape::IdealLens && !a.mirror() &&
                       std::isfinite(index) && index > 0.0 && std::fabs(index - 1.0) > 1e-9;
  }
  for (std::size_t k = 1; k < n;) {
    if (!g.glass_after[k]) {
      ++k;
      continue;
    }
    // In a cemented doublet with glass after surfaces 1 and 2, end stops at 3 and surfaces 1 to 3
    // take the tallest height. Skipping to end + 1 loses nothing, because no glass follows surface
    // end.
    std::size_t end = k;
    while (end + 1 < n && g.glass_after[end]) ++end;  // surfaces k..end bound one element
    double common = 0.0;
    for (std::size_t j = k; j <= end; ++j) common = std::max(common, g.height[j]);
    for (std::size_t j = k; j <= end; ++j) g.height[j] = common;
    k = end + 1;
  }
  // Has to follow the sharing of heights, which could lift a strongly curved surface above its
  // rim. The surfaces of one element may therefore still end at different heights.
  for (std::size_t k = 0; k < n; ++k) g.height[k] = std::min(g.height[k], rim_limit(lens.surfaces[k]));

  for (std::size_t k = 0; k < n; ++k) {
    g.arcs.push_back(surface_points(lens.surfaces[k], g.height[k], false));
    g.mirrored_arcs.push_back(lens.surfaces[k].mirror() && lens.surfaces[k].curvature != 0.0
                                  ? surface_points(lens.surfaces[k], g.height[k], true)
                                  : std::vector<Point>{});
    for (const Point& p : g.arcs.back()) g.z.add(p.x);
    for (const Point& p : g.mirrored_arcs.back()) g.z.add(p.x);
  }
  return g;
}

}  // namespace

std::string draw_layout(const LensSketch& lens, const RayTraceReport& report) {
  const Geometry g = measure(lens, report);
  const std::size_t n = lens.surfaces.size();
  double max_height = 0.0;
  for (const double h : g.height) max_height = std::max(max_height, h);
  max_height = std::max(max_height, g.aperture);

  // Pixels: one scale for z and x, so the picture is to scale.
  const double z_span = std::max(g.z.span(), 1e-6);
  const double x_span = 2.0 * max_height * 1.05;
  const double max_plot_width = 1000.0;
  const double max_plot_height = 640.0;
  // The tighter direction decides. A z span of 200 and an x span of 42 allow 5 and 15.2 px per mm,
  // so 5 is used and the plot is 1000 by 210 px.
  const double scale = std::min(max_plot_width / z_span, max_plot_height / x_span);
  const double plot_width = z_span * scale;
  // The minimum only adds room around a flat lens; the scale stays as it is.
  const double plot_height = std::max(x_span * scale, 60.0);
  const double left = 50.0 + (max_plot_width - plot_width) / 2.0;
  const double top = 78.0;
  const double width = max_plot_width + 100.0;
  const double height = top + plot_height + 150.0;
  const double axis_y = top + plot_height / 2.0;
  // Pixel y grows downward, so X is subtracted from the axis position. Drawing by way of this
  // mapping keeps all parts of the section in register.
  auto to_pixel = [&](Point p) { return Point{left + (p.x - g.z.low) * scale, axis_y - p.y * scale}; };
  auto to_pixels = [&](const std::vector<Point>& points) {
    std::vector<Point> out;
    for (const Point& p : points) out.push_back(to_pixel(p));
    return out;
  };

  // The report may hold more wavelengths than the prescription. The list is padded with NaN so
  // that waves[w] exists for each of them; the legend then leaves the value blank.
  std::vector<double> waves = lens.wavelengths_nm;
  while (waves.size() < report.wavelengths.size()) waves.push_back(NAN);
  const std::vector<std::string> colours = wavelength_colours(waves);

  SvgWriter svg(width, height, "Lens layout and traced rays");
  TextStyle title;
  title.size = 17;
  title.bold = true;
  svg.text({20, 28}, "Job 1: lens layout and traced rays (x-z section, to scale)", title);

  // Optical axis.
  svg.line({left - 20, axis_y}, {left + plot_width + 20, axis_y}, Paint{"#9e9e9e", "none", 1.0, "8 3 2 3", 1.0},
           {{"class", "axis"}});

  // Glass.
  for (std::size_t k = 1; k + 1 < n; ++k) {
    if (!g.glass_after[k] || g.arcs[k].empty() || g.arcs[k + 1].empty()) continue;
    std::vector<Point> outline = g.arcs[k];
    // The second arc is appended backwards, so the outline goes up one surface and down the next.
    // In forward order the polygon would cross itself.
    outline.insert(outline.end(), g.arcs[k + 1].rbegin(), g.arcs[k + 1].rend());
    svg.polygon(to_pixels(outline), Paint{"none", "#dcecf7", 1.0, "", 1.0}, {{"class", "glass"}});
    // The element's edges.
    const Paint edge{"#37474f", "none", 1.2, "", 1.0};
    svg.line(to_pixel(g.arcs[k].front()), to_pixel(g.arcs[k + 1].front()), edge, {{"class", "edge"}});
    svg.line(to_pixel(g.arcs[k].back()), to_pixel(g.arcs[k + 1].back()), edge, {{"class", "edge"}});
  }

  // Surfaces.
  int mirrors = 0;
  int ideal_lenses = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const SurfaceSketch& s = lens.surfaces[k];
    const Attributes id = {{"data-surface", std::to_string(k)}};
    auto tagged = [&](const char* cls) {
      Attributes a = {{"class", cls}};
      a.insert(a.end(), id.begin(), id.end());
      return a;
    };
    if (k == 0) {
      svg.polyline(to_pixels(g.arcs[k]), Paint{"#9e9e9e", "none", 1.0, "3 3", 1.0}, tagged("start-plane"));
      continue;
    }
    if (s.shape == SurfaceShape::IdealLens) {
      ++ideal_lenses;
      // An ideal lens always has exactly two points, so front() and back() exist without a check.
      const Point a = to_pixel(g.arcs[k].front());
      const Point b = to_pixel(g.arcs[k].back());  // the upper end (larger x)
      const Paint green{"#2e7d32", "none", 2.0, "", 1.0};
      svg.open_group(tagged("ideal-lens"));
      svg.line(a, b, green);
      const double dir = s.focal_length >= 0.0 ? 1.0 : -1.0;  // arrows out: converging
      // Offset of the arrow wings in pixels. With b.y = 100 a positive focal length puts the upper
      // wings at 109, below the tip, so the head points outward; a negative one puts them at 91
      // and turns the head inward. The lower end uses the opposite sign.
      const double tip = 9.0 * dir;
      char d[256];
      // The temporary strings live until the call ends, so their c_str() pointers stay valid while
      // it formats.
      std::snprintf(d, sizeof d, "M %s %s L %s %s L %s %s M %s %s L %s %s L %s %s",
                    svg_number(b.x - 6).c_str(), svg_number(b.y + tip).c_str(), svg_number(b.x).c_str(),
                    svg_number(b.y).c_str(), svg_number(b.x + 6).c_str(), svg_number(b.y + tip).c_str(),
                    svg_number(a.x - 6).c_str(), svg_number(a.y - tip).c_str(), svg_number(a.x).c_str(),
                    svg_number(a.y).c_str(), svg_number(a.x + 6).c_str(), svg_number(a.y - tip).c_str());
      svg.path(d, green);
      TextStyle label;
      label.size = 10;
      label.fill = "#2e7d32";
      label.anchor = Anchor::Middle;
      svg.text({b.x, b.y - 8}, "f = " + format_number("%.4g", s.focal_length), label);
      svg.close_group();
      continue;
    }
    if (s.mirror()) {
      ++mirrors;
      svg.polyline(to_pixels(g.arcs[k]), Paint{"#212121", "none", 3.5, "", 1.0}, tagged("mirror"));
      if (!g.mirrored_arcs[k].empty()) {
        svg.polyline(to_pixels(g.mirrored_arcs[k]), Paint{"#757575", "none", 1.0, "4 3", 1.0}, tagged("mirror-image"));
      }
      continue;
    }
    svg.polyline(to_pixels(g.arcs[k]), Paint{"#37474f", "none", 1.4, "", 1.0}, tagged("surface"));
  }

  // Rays: the report's Z and X, broken where a value is not finite.
  int left_out = 0;
  for (std::size_t w = 0; w < report.wavelengths.size(); ++w) {
    const auto& wave = report.wavelengths[w];
    for (std::size_t r = 0; r < wave.rays.size(); ++r) {
      // There is always at least one piece, so back() is valid from the first row on.
      std::vector<std::vector<Point>> pieces(1);
      for (std::size_t k = 0; k < wave.rays[r].size() && k < n; ++k) {
        const RayTableRow& row = wave.rays[r][k];
        const bool finite = std::isfinite(row.z) && std::isfinite(row.x);
        // Counts values, not rows: a row with neither coordinate finite adds 2.
        left_out += (std::isfinite(row.z) ? 0 : 1) + (std::isfinite(row.x) ? 0 : 1);
        if (!finite) {
          // A run of bad rows starts only one new piece.
          if (!pieces.back().empty()) pieces.emplace_back();
          continue;
        }
        // Asks about this wavelength only, whereas measure() and the surface drawing treat a
        // surface as a mirror if it is one at any wavelength. The index w assumes that report and
        // prescription list the wavelengths in the same order.
        if (k > 0 && lens.surfaces[k].mirror_at(w)) {
          // The ray meets the true arc, then the trace goes on from the hit
          // point mirrored about the vertex plane.
          pieces.back().push_back(to_pixel({2.0 * lens.surfaces[k].vertex_z - row.z, row.x}));
        }
        pieces.back().push_back(to_pixel({row.z, row.x}));
      }
      for (const auto& piece : pieces) {
        // A point between two gaps has nothing to be joined to.
        if (piece.size() < 2) continue;
        // Earlier wavelengths are drawn wider, so that rays which coincide
        // still show every colour at their edges.
        const double behind = static_cast<double>(report.wavelengths.size() - 1 - w);
        svg.polyline(piece, Paint{colours[w], "none", 1.0 + std::min(behind, 4.0) * 1.2, r == 3 ? "5 4" : "", 1.0},
                     {{"class", "ray"}, {"data-wavelength", std::to_string(wave.number)},
                      {"data-ray", std::to_string(r + 1)}});
      }
    }
  }

  // Surface numbers under the lens, skipping those that would overlap.
  TextStyle number;
  number.size = 10;
  number.anchor = Anchor::Middle;
  number.fill = "#555";
  // Far enough left that the first number is always drawn.
  double last_label = -1e9;
  for (std::size_t k = 0; k < n; ++k) {
    const double px = to_pixel({lens.surfaces[k].vertex_z, 0.0}).x;
    // The distance is taken from the last number drawn, not the last surface: at 100, 110 and 115
    // px the second is skipped and the third kept. The final surface is labelled even when it is
    // too close.
    if (px - last_label < 14.0 && k + 1 != n) continue;
    svg.text({px, top + plot_height + 16}, k + 1 == n && n > 1 ? std::to_string(k) + " image" : std::to_string(k),
             number, {{"class", "surface-number"}});
    last_label = px;
  }

  // Legend of wavelengths, top right.
  TextStyle small;
  small.size = 11;
  // Columns of 200 px, right-aligned, at most five to a row. The seventh wavelength (w = 6) goes
  // to column 1 of the second row, 15 px lower.
  double lx = width - 20.0 - 200.0 * static_cast<double>(std::min<std::size_t>(report.wavelengths.size(), 5));
  for (std::size_t w = 0; w < report.wavelengths.size(); ++w) {
    const double x0 = lx + 200.0 * static_cast<double>(w % 5);
    const double y0 = 52.0 + 15.0 * static_cast<double>(w / 5);
    svg.line({x0, y0 - 4}, {x0 + 22, y0 - 4}, Paint{colours[w], "none", 2.5, "", 1.0});
    const std::string nm = std::isfinite(waves[w]) ? format_number("%.1f nm", waves[w]) : "";
    svg.text({x0 + 28, y0}, "wavelength " + std::to_string(report.wavelengths[w].number) + ": " + nm, small);
  }

  // Scale bar, bottom left.
  const double bar = nice_length_below(z_span / 5.0);
  const double bar_y = top + plot_height + 40;
  draw_scale_bar(svg, {left, bar_y}, bar * scale, format_number("%g mm", bar), small);

  // Caption.
  TextStyle caption;
  caption.size = 12;
  // The mirror and lens counts come from the surface loop above, so the caption can only be built
  // after it. The total n includes the start plane.
  std::string kinds = count_text(static_cast<int>(n), "surface", "surfaces");
  if (mirrors > 0) kinds += ", " + count_text(mirrors, "mirror (thick; dashed: where the unfolded trace goes on)", "mirrors (thick; dashed: where the unfolded trace goes on)");
  if (ideal_lenses > 0) kinds += ", " + count_text(ideal_lenses, "ideal lens (double arrow)", "ideal lenses (double arrows)");
  const double cap_y = top + plot_height + 76;
  svg.text({20, cap_y},
           kinds + "; " + count_text(static_cast<int>(report.wavelengths.size()), "wavelength", "wavelengths") +
               " with 4 traced rays each: central, + and - scan edge, central again (dashed).",
           caption, {{"class", "caption"}});
  svg.text({20, cap_y + 18},
           "Heights X against the report's Z (in the mirrored frame after a mirror), vertical scale = horizontal "
           "scale; coinciding rays of several wavelengths show as coloured edges.",
           caption, {{"class", "caption"}});
  svg.text({20, cap_y + 36},
           left_out == 0 ? std::string("Every value is finite.")
                         : count_text(left_out, "non-finite value", "non-finite values") + " (nan or inf) left out.",
           caption, {{"class", "caption"}, {"data-left-out", std::to_string(left_out)}});
  return svg.finish();
}

}  // namespace plot
