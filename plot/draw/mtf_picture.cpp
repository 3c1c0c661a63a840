/*
 * Turns the MTF curves of one or more fields into one SVG text. The canvas size is worked out
 * first from the counts of fields and wavelengths, as SvgWriter takes it on construction; the
 * panels and one shared legend follow. Colours come from the single-wavelength curves of the first
 * field and are handed out by position in each panel, so all fields must list their wavelengths in
 * the same order for the legend to hold.
 */
#include "plot/draw/mtf_picture.h"

#include <cmath>

#include "plot/draw/axes.h"
#include "plot/draw/colours.h"
#include "plot/draw/svg_writer.h"

namespace plot {

namespace {

// 17 digits let a reader of data-wavelength recover the exact double; the legend rounds to one
// decimal.
std::string wavelength_label(const MtfCurve& curve) {
  return curve.poly ? "poly" : format_number("%.17g", curve.wavelength_nm);
}

void draw_line(SvgWriter& svg, const std::vector<double>& f, const std::vector<double>& m, const LinearScale& x,
               const LinearScale& y, const Paint& paint, const std::string& kind, const std::string& wavelength) {
  std::vector<Point> points;
  // m must be at least as long as f. A non-finite sample does not split the line: its neighbours
  // are joined straight across the gap.
  for (std::size_t k = 0; k < f.size(); ++k) {
    if (std::isfinite(f[k]) && std::isfinite(m[k])) points.push_back({x.pixel(f[k]), y.pixel(m[k])});
  }
  svg.polyline(points, paint, {{"class", kind}, {"data-wavelength", wavelength}});
}

}  // namespace

std::string draw_mtf(const std::vector<MtfField>& fields, const std::string& title) {
  std::vector<double> waves;
  // front() needs at least one field.
  for (const MtfCurve& curve : fields.front().curves) {
    if (!curve.poly) waves.push_back(curve.wavelength_nm);
  }
  const std::vector<std::string> colours = wavelength_colours(waves);
  const double panel_width = 520, panel_height = 340, gap = 90;
  const int columns = fields.size() > 1 ? 2 : 1;
  const std::size_t across = static_cast<std::size_t>(columns);
  // Rounds up: 3 fields in 2 columns give (3 + 1) / 2 = 2 rows. With 3 wavelengths the legend
  // starts at 80 + 2 * 420 = 920, and its 5 lines (wavelengths, polychromatic, line kinds) make
  // the height 920 + 90 + 40 = 1050.
  const int rows = static_cast<int>((fields.size() + across - 1) / across);
  const double width = 90 + columns * (panel_width + gap);
  const double legend_top = 80 + rows * (panel_height + 80);
  const double height = legend_top + 18.0 * static_cast<double>(waves.size() + 2) + 40;
  SvgWriter svg(width, height, title);
  TextStyle heading;
  heading.size = 17;
  heading.bold = true;
  svg.text({20, 30}, title, heading);

  for (std::size_t field = 0; field < fields.size(); ++field) {
    const Frame frame{90 + static_cast<double>(field % 2) * (panel_width + gap),
                      80 + static_cast<double>(field / 2) * (panel_height + 80), panel_width, panel_height};
    Range frequencies;
    for (const MtfCurve& curve : fields[field].curves) {
      for (double f : curve.frequency) frequencies.add(f);
    }
    // Keeps the axis longer than zero when no frequency is above 0. Each panel ends at its own
    // highest frequency, so the panels need not share a scale.
    const double top = frequencies.empty || frequencies.high <= 0 ? 1.0 : frequencies.high;
    const LinearScale x{0, top, frame.left, frame.right()};
    const LinearScale y{0, 1, frame.bottom(), frame.top};
    svg.open_group({{"class", "mtf-panel"}, {"data-field", std::to_string(field + 1)}});
    const std::vector<double> x_ticks = nice_ticks(0, top, 6);
    const std::vector<double> y_ticks = {0, 0.2, 0.4, 0.6, 0.8, 1.0};
    draw_chart_frame(svg, frame, x, y, x_ticks, tick_labels(x_ticks), y_ticks, tick_labels(y_ticks),
                     "frequency (cycles/mm)", "modulation");
    if (fields.size() > 1) {
      TextStyle panel;
      panel.size = 14;
      panel.bold = true;
      svg.text({frame.left, frame.top - 10}, "field " + std::to_string(field + 1), panel);
    }
    std::size_t w = 0;
    for (const MtfCurve& curve : fields[field].curves) {
      // Only a single-wavelength curve advances w, so a polychromatic one does not shift the
      // colours after it.
      const std::string colour = curve.poly ? "#000000" : colours[w++ % colours.size()];
      const double line_width = curve.poly ? 2.2 : 1.5;
      const std::string label = wavelength_label(curve);
      draw_line(svg, curve.frequency, curve.limit, x, y, Paint{colour, "none", 1.0, "1 3", 0.8}, "mtf-limit", label);
      draw_line(svg, curve.frequency, curve.tangential, x, y, Paint{colour, "none", line_width, "", 1.0},
                "mtf-tangential", label);
      draw_line(svg, curve.frequency, curve.sagittal, x, y, Paint{colour, "none", line_width, "7 4", 1.0},
                "mtf-sagittal", label);
    }
    svg.close_group();
  }

  // Legend: the colours, then the line kinds.
  TextStyle small;
  small.size = 12;
  double ly = legend_top;
  // The extra pass at waves.size() writes the polychromatic entry and leaves ly on the row of the
  // line kinds.
  for (std::size_t w = 0; w <= waves.size(); ++w) {
    const bool poly = w == waves.size();
    const std::string colour = poly ? "#000000" : colours[w];
    svg.line({90, ly - 4}, {116, ly - 4}, Paint{colour, "none", poly ? 2.2 : 1.5, "", 1.0});
    svg.text({124, ly},
             poly ? "polychromatic (the MTF of the weighted sum of the PSFs)" : format_number("%.1f nm", waves[w]),
             small);
    ly += 18;
  }
  svg.text({90, ly}, "solid: tangential; dashed: sagittal; dotted: diffraction limit of the same pupil", small);
  return svg.finish();
}

}  // namespace plot
