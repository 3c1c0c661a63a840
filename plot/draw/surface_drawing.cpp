#include "plot/draw/surface_drawing.h"

#include <algorithm>
#include <cmath>

#include "optics/surface_kinds.h"
#include "plot/draw/picture_numbers.h"

namespace plot {

namespace {

using optics::SurfaceKind;

SurfaceKind kind_of(const SurfaceSketch& s) { return optics::surface_kind(s.kind); }

const optics::SurfaceKindTraits& traits(const SurfaceSketch& s) { return optics::traits_of(kind_of(s)); }

// Points along each arc, enough for a smooth curve at any scale of the picture.
constexpr int kArcSamples = 48;

// A flat without terms is drawn as a line.
bool is_flat(const SurfaceSketch& s) { return s.curvature == 0.0 && !optics::has_aspheric_terms(s.terms); }

// The surface's true sag (optics/asphere_shape.h) in the x-z plane, over
// the heights -h..h; points past the rim are left out.
std::vector<Point> arc(const SurfaceSketch& s, double h, double direction) {
  std::vector<Point> points;
  for (int i = 0; i <= kArcSamples; ++i) {
    const double x = -h + 2.0 * h * i / kArcSamples;
    const double d = optics::asphere_sag(s.curvature, s.terms, std::fabs(x - s.sx));
    if (std::isfinite(d)) points.push_back({s.vertex_z + direction * d, x});
  }
  return points;
}

Attributes with_class(const char* name, const Attributes& attributes) {
  Attributes a = {{"class", name}};
  a.insert(a.end(), attributes.begin(), attributes.end());
  return a;
}

// Two arrowheads on the line from `low` to `high` (pixels, `high` above):
// pointing out for a converging lens, in for a diverging one.
std::string double_arrow_heads(Point low, Point high, double focal_length) {
  // Pixel y grows downwards, so a positive tip puts the barbs 9 px below the upper end and 9 px
  // above the lower one, and both heads point outwards. A focal length of 0 counts as converging.
  const double tip = 9.0 * (focal_length >= 0.0 ? 1.0 : -1.0);
  auto head = [](Point at, double dy) {
    return "M " + svg_number(at.x - 6) + " " + svg_number(at.y + dy) + " L " + svg_number(at.x) + " " +
           svg_number(at.y) + " L " + svg_number(at.x + 6) + " " + svg_number(at.y + dy);
  };
  return head(high, tip) + " " + head(low, -tip);
}

// A thin dark line: a refracting sphere, plane or tilted plane.
SurfaceMark draw_refracting(SvgWriter& svg, const std::vector<Point>& outline, const Attributes& attributes) {
  svg.polyline(outline, Paint{"#37474f", "none", 1.4, "", 1.0}, with_class("surface", attributes));
  return SurfaceMark::Plain;
}

// A thick arc, with a dashed copy where the unfolded trace goes on.
SurfaceMark draw_mirror(SvgWriter& svg, const std::vector<Point>& outline, const std::vector<Point>& mirrored,
                        const Attributes& attributes) {
  svg.polyline(outline, Paint{"#212121", "none", 3.5, "", 1.0}, with_class("mirror", attributes));
  if (!mirrored.empty()) {
    svg.polyline(mirrored, Paint{"#757575", "none", 1.0, "4 3", 1.0}, with_class("mirror-image", attributes));
  }
  return SurfaceMark::Mirror;
}

// A double arrow, with its focal length above it.
SurfaceMark draw_ideal_lens(SvgWriter& svg, const SurfaceSketch& s, const std::vector<Point>& outline,
                            const Attributes& attributes, SurfaceLabel& label) {
  // Needs a non-empty outline; surface_outline gives an ideal lens its two end points, lower one
  // first.
  const Point low = outline.front();
  const Point high = outline.back();
  const Paint green{"#2e7d32", "none", 2.0, "", 1.0};
  svg.open_group(with_class("ideal-lens", attributes));
  svg.line(low, high, green);
  svg.path(double_arrow_heads(low, high, s.spacing_before), green);
  svg.close_group();
  label.text = "f = " + format_number("%.4g", s.spacing_before);
  // 8 px above the upper end of the arrow, centred on it.
  label.at = {high.x, high.y - 8};
  label.style.size = 10;
  label.style.fill = "#2e7d32";
  label.style.anchor = Anchor::Middle;
  return SurfaceMark::IdealLens;
}

}  // namespace

bool reflects_at(const SurfaceSketch& s, std::size_t w) {
  return traits(s).can_reflect && w < s.index_after.size() && s.index_after[w] < 0.0;
}

bool reflects(const SurfaceSketch& s) {
  for (std::size_t w = 0; w < s.index_after.size(); ++w) {
    if (reflects_at(s, w)) return true;
  }
  return false;
}

std::vector<Point> surface_outline(const SurfaceSketch& s, double h) {
  switch (traits(s).outline) {
    case optics::Outline::TiltedLine: return {{s.vertex_z - s.sx * h, -h}, {s.vertex_z + s.sx * h, h}};
    case optics::Outline::DoubleArrow: return {{s.vertex_z, -h}, {s.vertex_z, h}};
    case optics::Outline::Sag:
      if (is_flat(s)) return {{s.vertex_z, -h}, {s.vertex_z, h}};
      return arc(s, h, 1.0);
  }
  return {};
}

std::vector<Point> mirrored_outline(const SurfaceSketch& s, double h) {
  if (!reflects(s) || is_flat(s)) return {};
  return arc(s, h, -1.0);
}

double height_limit(const SurfaceSketch& s) {
  if (traits(s).outline != optics::Outline::Sag) return INFINITY;
  // A conic with K <= -1 and a plane have no rim.
  const double rim = optics::asphere_rim_radius(s.curvature, s.terms.K);
  if (!std::isfinite(rim)) return INFINITY;
  return std::max(0.0, rim - std::fabs(s.sx));
}

double least_height_fraction(const SurfaceSketch& s) { return traits(s).least_height_fraction; }

bool can_face_glass(const SurfaceSketch& s) { return traits(s).can_face_glass; }

SurfaceMark draw_surface(SvgWriter& svg, const SurfaceSketch& s, const std::vector<Point>& outline,
                         const std::vector<Point>& mirrored, const Attributes& attributes, SurfaceLabel& label) {
  label = SurfaceLabel{};
  switch (traits(s).outline) {
    case optics::Outline::DoubleArrow: return draw_ideal_lens(svg, s, outline, attributes, label);
    case optics::Outline::Sag:
      if (reflects(s)) return draw_mirror(svg, outline, mirrored, attributes);
      return draw_refracting(svg, outline, attributes);
    case optics::Outline::TiltedLine: return draw_refracting(svg, outline, attributes);
  }
  return SurfaceMark::Plain;
}

}  // namespace plot
