/*
 * Builds three SVG pictures as strings: the spot diagrams of several fields, the lens with one ray
 * fan per field, and the field curvature and distortion charts. The spot and curve pictures make
 * two passes, first over all the data to find the ranges and count what is left out, then to draw,
 * because the panels or curves share scales that must be known before the first element is
 * written. The layout picture only groups the rays by field and hands them to draw_layout, which
 * does the measuring and drawing. Non-finite values are kept out of the drawn spots and curves,
 * and the captions report how many were dropped.
 */
#include "plot/draw/field_pictures.h"

#include <algorithm>
#include <cmath>

#include "plot/draw/axes.h"
#include "plot/draw/colours.h"
#include "plot/draw/layout_picture.h"
#include "plot/draw/spot_picture.h"
#include "plot/draw/svg_writer.h"

namespace plot {

namespace {

constexpr double kPanel = 300.0;
constexpr double kGap = 40.0;
constexpr double kTop = 84.0;
// Comes to 416 px. The lowest caption line of a panel sits 402 px below its top edge, so the next
// row starts 14 px under it; a further caption line needs a larger value here.
constexpr double kRowHeight = kPanel + 40.0 + 76.0;  // panel, scale bar, captions

// Returns colours for exactly `count` wavelengths, so that callers can index by wavelength without
// a check. Missing wavelengths are padded with NAN, which lies outside the visible band, so a
// single unknown wavelength puts the whole picture on the fixed palette.
std::vector<std::string> colours_of(const std::vector<double>& wavelengths_nm, std::size_t count) {
  std::vector<double> waves = wavelengths_nm;
  while (waves.size() < count) waves.push_back(NAN);
  // Drops surplus wavelengths, which would otherwise influence the choice between spectral colours
  // and palette although nothing is drawn for them.
  waves.resize(count);
  return wavelength_colours(waves);
}

// Pools the spots of every wavelength, lost rays included, so that centroid and rms radius
// describe the field as a whole and the shift between colours stays visible in the panel.
std::vector<SpotRow> all_spots(const FieldBundle& field) {
  std::vector<SpotRow> spots;
  for (const auto& wave : field.spots) spots.insert(spots.end(), wave.begin(), wave.end());
  return spots;
}

// The field's start values, and its weight where it is not 1.
std::string start_values_text(const FieldBundle& f) {
  return "U0 " + format_number("%.6g", f.field.U0) + ", V0 " + format_number("%.6g", f.field.V0) + " rad, X0 " +
         format_number("%.6g", f.field.X0) + ", Y0 " + format_number("%.6g", f.field.Y0) + " mm" +
         (f.field.weight != 1.0 ? ", weight " + format_number("%.6g", f.field.weight) : "");
}

// Draws one field with its captions below. `s` must be the statistics of this same field's pooled
// spots, `scale` is in px per mm and `bar` in mm, and `colours` needs an entry for each of the
// field's wavelengths. The circle and cross are written before the spots, so the spots are painted
// over them.
void draw_field_panel(SvgWriter& svg, const FieldBundle& field, const SpotStatistics& s, Point corner, double scale,
                      double bar, const std::vector<std::string>& colours) {
  const std::vector<SpotRow> spots = all_spots(field);
  // data-rays counts all rays of the field, lost ones too, so it can exceed the number of spot
  // circles in the group.
  svg.open_group({{"class", "field-spot-panel"},
                  {"data-field", std::to_string(field.number)},
                  {"data-rays", std::to_string(spots.size())}});
  draw_panel_frame(svg, corner, kPanel);
  const Point centre{corner.x + kPanel / 2.0, corner.y + kPanel / 2.0};
  // With no ray drawn there is no centroid to mark; the caption below says so instead.
  if (s.drawn > 0) {
    svg.circle(centre, s.rms_radius * scale, Paint{"#333", "none", 1.0, "4 3", 1.0}, {{"class", "rms-circle"}});
    const std::string c = "M " + svg_number(centre.x - 7) + " " + svg_number(centre.y) + " L " +
                          svg_number(centre.x + 7) + " " + svg_number(centre.y) + " M " + svg_number(centre.x) + " " +
                          svg_number(centre.y - 7) + " L " + svg_number(centre.x) + " " + svg_number(centre.y + 7);
    svg.path(c, Paint{"#000", "none", 2.0, "", 1.0}, {{"class", "centroid"}});
  }
  for (std::size_t w = 0; w < field.spots.size(); ++w) {
    for (const SpotRow& row : field.spots[w]) {
      if (!std::isfinite(row.x) || !std::isfinite(row.y)) continue;
      // The centroid maps to the panel's centre. Y is subtracted because SVG's y axis runs
      // downwards: at 6000 px per mm, a spot 0.01 mm above the centroid lands 60 px higher.
      const Point at{centre.x + (row.x - s.centroid_x) * scale, centre.y - (row.y - s.centroid_y) * scale};
      svg.circle(at, 2.2, Paint{"none", colours[w], 1.0, "", 0.7},
                 {{"class", "spot"}, {"data-wavelength", std::to_string(w + 1)}});
    }
  }
  TextStyle small;
  small.size = 11;
  const double bar_y = corner.y + kPanel + 18.0;
  draw_scale_bar(svg, {corner.x, bar_y}, bar * scale, length_text(bar), small);
  TextStyle caption;
  caption.size = 12;
  caption.bold = true;
  const Point at{corner.x, bar_y + 24};
  svg.text(at, "Field " + std::to_string(field.number), caption, {{"class", "caption"}});
  // The same style object is altered between calls, so the order matters: the field's name is
  // written bold at 12, everything after it plain at 11.
  caption.bold = false;
  caption.size = 11;
  svg.text({at.x, at.y + 15}, start_values_text(field), caption, {{"class", "caption"}});
  if (s.drawn > 0) {
    draw_spot_statistics(svg, {at.x, at.y + 30}, 15, s, caption);
  } else {
    svg.text({at.x, at.y + 30}, "no spot ray reaches the image surface", caption, {{"class", "caption"}});
  }
  if (s.left_out > 0) {
    svg.text({at.x, at.y + 60},
             std::to_string(s.left_out) + " of " + std::to_string(spots.size()) + " rays lost (not finite), left out",
             caption, {{"class", "caption"}});
  }
  svg.close_group();
}

}  // namespace

// Lays the panels out in a grid of at most four columns. stats[f] is filled in field order and
// belongs to bundles.fields[f]; the drawing loop relies on that pairing.
std::string draw_field_spots(const FieldBundles& bundles, const std::vector<double>& wavelengths_nm) {
  std::size_t waves = 0;
  // The largest wavelength count among the fields sizes the colours and the legend, so colours[w]
  // is valid in each panel even when fields differ in their number of wavelengths.
  for (const auto& f : bundles.fields) waves = std::max(waves, f.spots.size());
  const std::vector<std::string> colours = colours_of(wavelengths_nm, waves);
  std::vector<SpotStatistics> stats;
  double reach = 0.0;
  int left_out = 0;
  for (const auto& f : bundles.fields) {
    stats.push_back(spot_statistics(all_spots(f)));
    // An infinite radius would make the common scale zero and collapse the spots of all panels
    // onto their centres.
    if (std::isfinite(stats.back().max_radius)) reach = std::max(reach, stats.back().max_radius);
    left_out += stats.back().left_out;
  }
  // Reached when there are no fields, when no radius is usable or when each field's spots coincide
  // in one point; a reach of zero would divide by zero in the scale.
  if (!(reach > 0.0)) reach = 1e-3;
  const std::size_t count = bundles.fields.size();
  // At least one column even without fields, since the row count and the panel positions divide by
  // it.
  const std::size_t columns = std::min<std::size_t>(std::max<std::size_t>(count, 1), 4);
  // Rounds up: five fields in four columns give (5 + 3) / 4 = 2 rows.
  const std::size_t rows = (count + columns - 1) / columns;
  // The panels start below the wavelengths' legend, six to a row.
  const double top = kTop + 14.0 * static_cast<double>(waves > 0 ? (waves - 1) / 6 : 0);
  const double width = std::max(780.0, 40.0 + static_cast<double>(columns) * (kPanel + kGap));
  const double height = top + static_cast<double>(rows) * kRowHeight + 60.0;
  // The farthest spot of the widest field lands 150 / 1.15, about 130 px, from its panel's centre,
  // leaving some 20 px to the frame. A reach of 0.02 mm gives about 6520 px per mm.
  const double scale = (kPanel / 2.0) / (reach * 1.15);
  // Asks for a round length below 120 px, converted to mm. It is chosen once, so the bars of all
  // panels are equal and can be compared.
  const double bar = nice_length_below(0.4 * kPanel / scale);

  SvgWriter svg(width, height, "Spot diagrams of every field");
  TextStyle title;
  title.size = 17;
  title.bold = true;
  svg.text({20, 30}, "Spot diagrams of every field on the image surface", title);
  TextStyle small;
  small.size = 11;
  for (std::size_t w = 0; w < waves; ++w) {
    const double x0 = 20.0 + 170.0 * static_cast<double>(w % 6);
    const double y0 = 54.0 + 14.0 * static_cast<double>(w / 6);
    svg.circle({x0 + 5, y0 - 4}, 4, Paint{"none", colours[w], 1.0, "", 1.0});
    // An unknown wavelength is listed by its number alone.
    const std::string nm = w < wavelengths_nm.size() && std::isfinite(wavelengths_nm[w])
                               ? format_number(" (%.1f nm)", wavelengths_nm[w])
                               : "";
    svg.text({x0 + 14, y0}, "wavelength " + std::to_string(w + 1) + nm, small);
  }
  for (std::size_t f = 0; f < count; ++f) {
    // Filled row by row: with four columns, the fifth field (f = 4) goes to the first column of
    // the second row.
    const Point corner{40.0 + static_cast<double>(f % columns) * (kPanel + kGap),
                       top + static_cast<double>(f / columns) * kRowHeight};
    draw_field_panel(svg, bundles.fields[f], stats[f], corner, scale, bar, colours);
  }
  TextStyle footer;
  footer.size = 12;
  svg.text({20, height - 36},
           "X to the right, Y upwards, around each field's centroid of every wavelength (cross); one scale for every "
           "panel; dashed circle: rms radius.",
           footer, {{"class", "caption"}});
  svg.text({20, height - 18},
           left_out == 0
               ? std::string("Every value is finite.")
               : std::to_string(left_out) + (left_out == 1 ? " ray" : " rays") + " with a non-finite X or Y left out.",
           footer, {{"class", "caption"}, {"data-left-out", std::to_string(left_out)}});
  return svg.finish();
}

// `s` selects both the section and, at the same position, the fan of each field, so every field
// must hold its fans in the order of bundles.sections. draw_layout plots each row's x as the
// height, whichever section is shown.
std::string draw_field_layout(const LensSketch& lens, const FieldBundles& bundles, std::size_t s) {
  const bool yz = bundles.sections[s] == Section::YZ;
  LayoutRays rays;
  rays.title = std::string("Lens layout with every field (") + (yz ? "y-z" : "x-z") + " section, to scale)";
  // Fields may have fans of different sizes; the caption quotes the largest.
  std::size_t per_field = 0;
  for (const auto& f : bundles.fields) per_field = std::max(per_field, f.fans[s].size());
  const std::string nm = !lens.wavelengths_nm.empty() && std::isfinite(lens.wavelengths_nm[0])
                             ? format_number(" (%.1f nm)", lens.wavelengths_nm[0])
                             : "";
  rays.rays_caption = std::to_string(bundles.fields.size()) + " fields, each in its own colour, with " +
                      std::to_string(per_field) + " rays across the scan in " + (yz ? "y" : "x") + " at wavelength 1" +
                      nm + ".";
  rays.heights_caption = std::string("Heights ") + (yz ? "Y" : "X") +
                         " against Z (in the mirrored frame after a mirror), vertical scale = horizontal scale.";
  for (const auto& f : bundles.fields) {
    RayGroup group;
    group.legend = "field " + std::to_string(f.number);
    // Taken from the field's number and not its place in the list, so a field has the same colour
    // in both sections' pictures. Field numbers start at 1, palette entries at 0.
    group.colour = palette_colour(f.number - 1);
    // Index from 0, the same wavelength that data-wavelength calls 1. draw_layout uses it to
    // decide at which surfaces the rays are reflected.
    group.wavelength = 0;
    group.attributes = {{"data-field", std::to_string(f.number)}, {"data-wavelength", "1"}};
    group.rays = f.fans[s];
    rays.groups.push_back(group);
  }
  return draw_layout(lens, rays);
}

namespace {

// What differs between the two charts, so that one loop can draw both. The pointers are to string
// literals and need no owner.
struct CurveChart {
  Frame frame;
  const char* x_title;
  const char* name;  // the chart's group class
};

// Maps data points to pixels and draws them as one line. A non-finite point is skipped and its
// neighbours are joined directly across the gap, unlike the rays in draw_layout, which break
// there.
void draw_curve(SvgWriter& svg, const std::vector<Point>& data, const LinearScale& x, const LinearScale& y,
                const Paint& paint, const Attributes& attributes) {
  std::vector<Point> pixels;
  for (const Point& p : data) {
    if (std::isfinite(p.x) && std::isfinite(p.y)) pixels.push_back({x.pixel(p.x), y.pixel(p.y)});
  }
  // A single remaining point makes no line, so the curve is then absent from the picture.
  if (pixels.size() >= 2) svg.polyline(pixels, paint, attributes);
}

}  // namespace

// Plots the field upwards and the focus or distortion to the right, the usual form of these
// charts. The flag only selects the field axis title, so it must match what FieldCurvePoint::field
// holds.
std::string draw_field_curves(const std::vector<std::vector<paraxial::FieldCurvePoint>>& curves,
                              const std::vector<double>& wavelengths_nm, bool object_at_infinity) {
  const std::vector<std::string> colours = colours_of(wavelengths_nm, curves.size());
  Range field;
  Range focus;
  Range distortion;
  int left_out = 0;
  for (const auto& wave : curves) {
    for (const auto& p : wave) {
      field.add(p.field);
      focus.add(p.tangential_focus);
      focus.add(p.sagittal_focus);
      distortion.add(p.distortion_percent);
      // Counts values, not points: a point whose two foci are both nan adds 2.
      left_out += (std::isfinite(p.tangential_focus) ? 0 : 1) + (std::isfinite(p.sagittal_focus) ? 0 : 1) +
                  (std::isfinite(p.distortion_percent) ? 0 : 1);
    }
  }
  const double width = 1000.0;
  // The wavelengths' legend, four to a row, below the charts.
  const double legend_rows = static_cast<double>(curves.empty() ? 1 : (curves.size() + 3) / 4);
  // Below the charts and their axis titles: the legend, then the caption.
  const double legend_top = 540.0;
  // Follows the legend's length: five wavelengths take two rows, which puts the caption at 540 +
  // 28 + 14 = 582 and makes the picture 632 high.
  const double caption_top = legend_top + 14.0 * legend_rows + 14.0;
  const double height = caption_top + 16.0 + 34.0;
  SvgWriter svg(width, height, "Field curvature and distortion");
  TextStyle title;
  title.size = 17;
  title.bold = true;
  svg.text({20, 30}, "Field curvature and distortion", title);
  // Shared by both charts, whose frames have the same top and height, so a given field lies at the
  // same level in each.
  const Range shown_field = padded(field, 0.02);
  const CurveChart charts[] = {{{110, 90, 360, 380}, "focus from the image surface (mm)", "field-curvature"},
                               {{590, 90, 360, 380}, "distortion (%)", "distortion-chart"}};
  const std::string field_title = object_at_infinity ? "field angle (rad)" : "object height (mm)";
  for (int c = 0; c < 2; ++c) {
    const CurveChart& chart = charts[c];
    // Both foci share one range, so the distance between the solid and the dashed curve can be
    // read off the axis.
    const Range shown = padded(c == 0 ? focus : distortion, 0.08);
    const LinearScale x{shown.low, shown.high, chart.frame.left, chart.frame.right()};
    // The low end is mapped to the frame's bottom because SVG's y grows downwards; the axis field
    // thus lies below the outer ones.
    const LinearScale y{shown_field.low, shown_field.high, chart.frame.bottom(), chart.frame.top};
    const std::vector<double> x_ticks = nice_ticks(shown.low, shown.high, 6);
    const std::vector<double> y_ticks = nice_ticks(shown_field.low, shown_field.high, 6);
    svg.open_group({{"class", chart.name}});
    draw_chart_frame(svg, chart.frame, x, y, x_ticks, tick_labels(x_ticks), y_ticks, tick_labels(y_ticks),
                     chart.x_title, field_title);
    for (std::size_t w = 0; w < curves.size(); ++w) {
      const Attributes wave{{"data-wavelength", std::to_string(w + 1)}};
      std::vector<Point> tangential;
      std::vector<Point> sagittal;
      std::vector<Point> distorted;
      for (const auto& p : curves[w]) {
        tangential.push_back({p.tangential_focus, p.field});
        sagittal.push_back({p.sagittal_focus, p.field});
        distorted.push_back({p.distortion_percent, p.field});
      }
      if (c == 0) {
        // Copied from `wave` so that each curve gets its own class beside the same wavelength
        // index.
        Attributes t = wave;
        t.insert(t.begin(), {"class", "tangential-focus"});
        Attributes s = wave;
        s.insert(s.begin(), {"class", "sagittal-focus"});
        draw_curve(svg, tangential, x, y, Paint{colours[w], "none", 1.8, "", 1.0}, t);
        // Colour already stands for the wavelength, so the dash pattern is what separates the
        // sagittal from the tangential focus.
        draw_curve(svg, sagittal, x, y, Paint{colours[w], "none", 1.8, "6 4", 1.0}, s);
      } else {
        Attributes d = wave;
        d.insert(d.begin(), {"class", "distortion"});
        draw_curve(svg, distorted, x, y, Paint{colours[w], "none", 1.8, "", 1.0}, d);
      }
    }
    svg.close_group();
  }
  TextStyle small;
  small.size = 11;
  for (std::size_t w = 0; w < curves.size(); ++w) {
    // Four entries to a row, matching the division by 4 in legend_rows; changing one without the
    // other would run the legend into the caption.
    const double x0 = 110.0 + 210.0 * static_cast<double>(w % 4);
    const double y0 = legend_top + 14.0 * static_cast<double>(w / 4);
    svg.line({x0, y0 - 4}, {x0 + 22, y0 - 4}, Paint{colours[w], "none", 2.5, "", 1.0});
    const std::string nm = w < wavelengths_nm.size() && std::isfinite(wavelengths_nm[w])
                               ? format_number(" (%.1f nm)", wavelengths_nm[w])
                               : "";
    svg.text({x0 + 28, y0}, "wavelength " + std::to_string(w + 1) + nm, small);
  }
  TextStyle caption;
  caption.size = 12;
  svg.text({20, caption_top},
           "Left: tangential (solid) and sagittal (dashed) foci of the chief ray's neighbourhood, + behind the image "
           "surface.",
           caption, {{"class", "caption"}});
  svg.text({20, caption_top + 16}, "Right: distortion, 100 (real - paraxial) / paraxial chief-ray height.", caption,
           {{"class", "caption"}});
  svg.text({20, height - 14},
           left_out == 0 ? std::string("Every value is finite.")
                         : std::to_string(left_out) + " non-finite values (nan or inf) left out.",
           caption, {{"class", "caption"}, {"data-left-out", std::to_string(left_out)}});
  return svg.finish();
}

}  // namespace plot
