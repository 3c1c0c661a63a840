/*
 * Draws the x-fan and the y-fan side by side as one SVG text, with a legend and a caption below
 * them. draw_fans picks the wavelength colours once and hands them to draw_panel for each fan, so
 * a wavelength looks the same in both panels and in the legend. A panel settles its vertical range
 * over the whole report first, because both the frame and the points are placed by the scale built
 * from it; the two AB axes may therefore differ. Values that cannot be drawn are tallied per
 * panel, and the caption adds up both tallies, so it comes after the panels.
 */
#include "plot/draw/fan_picture.h"

#include <algorithm>
#include <cmath>

#include "plot/draw/axes.h"
#include "plot/draw/colours.h"
#include "plot/draw/svg_writer.h"

namespace plot {

namespace {

// The t axis runs a little beyond -1 and 1 so that the end points show whole.
constexpr double kTMargin = 1.04;

// A single nan or infinite coefficient would spoil the polynomial's samples, so the range and the
// curve both ask here before they sample it.
bool finite_coefficients(const Fan& fan) {
  for (const double c : fan.coefficients) {
    if (!std::isfinite(c)) return false;
  }
  return true;
}

std::vector<double> curve_samples(const Fan& fan) {
  std::vector<double> values;
  for (int i = 0; i < kFanCurveSamples; ++i) {
    // Dividing by the count less one puts samples on both ends: of 201, i = 0 gives t = -1, i =
    // 100 gives 0 and i = 200 gives 1. draw_wavelength repeats this formula to place the values,
    // so the two must change together.
    const double t = -1.0 + 2.0 * i / (kFanCurveSamples - 1);
    values.push_back(evaluate_fan_polynomial(fan.coefficients, t));
  }
  return values;
}

// What one panel could not draw, summed over its wavelengths by draw_wavelength.
struct PanelCounts {
  int points_left_out = 0;
  int coefficients_left_out = 0;
};

const Fan& fan_of(const FanWavelength& wave, bool x_fan) { return x_fan ? wave.x : wave.y; }

// The vertical range: the points, and the curves unless a curve runs far
// beyond the points (a fit with too few points), which is then clipped.
Range shown_range(const FanReport& report, bool x_fan) {
  Range points;
  Range curves;
  for (const auto& wave : report.wavelengths) {
    const Fan& fan = fan_of(wave, x_fan);
    for (std::size_t i = 0; i < fan.rows.size(); ++i) {
      // A row without a finite t is not drawn, so its AB must not stretch the range.
      if (std::isfinite(fan.t(static_cast<int>(i)))) points.add(fan.rows[i].ab);
    }
    if (finite_coefficients(fan)) {
      for (const double v : curve_samples(fan)) curves.add(v);
    }
  }
  Range shown = points;
  // The curves are judged by their joint span, so one wild fit keeps them all from widening the
  // range. Points spanning 0.5 waves admit curves spanning up to 2.0; at 3.0 the points alone set
  // the range. Without points the curves are the only guide. The 1e-12 floor keeps the limit above
  // zero when the points share one value.
  if (points.empty || curves.span() <= 4.0 * std::max(points.span(), 1e-12)) shown.include(curves);
  return padded(shown, 0.06);
}

// The panel's group with its linear map from (t, AB) to pixels.
void open_panel(SvgWriter& svg, const std::string& name, const Frame& frame, const Range& shown) {
  // Each domain pairs with its pixels in order: low AB goes with the frame's bottom and high AB
  // with its top, since SVG's y grows downwards. Seventeen significant digits let a reader recover
  // the exact doubles.
  svg.open_group({{"class", "fan-panel"},
                  {"data-fan", name},
                  {"data-t-domain", format_number("%.17g", -kTMargin) + " " + format_number("%.17g", kTMargin)},
                  {"data-t-pixels", svg_number(frame.left) + " " + svg_number(frame.right())},
                  {"data-ab-domain", format_number("%.17g", shown.low) + " " + format_number("%.17g", shown.high)},
                  {"data-ab-pixels", svg_number(frame.bottom()) + " " + svg_number(frame.top)}});
}

// The frame, the zero line and the panel's heading.
void draw_panel_frame(SvgWriter& svg, bool x_fan, const Frame& frame, const Range& shown, const LinearScale& t_scale,
                      const LinearScale& ab_scale) {
  const std::vector<double> ticks_y = nice_ticks(shown.low, shown.high, 6);
  const std::vector<double> ticks_t = {-1.0, -0.5, 0.0, 0.5, 1.0};
  draw_chart_frame(svg, frame, t_scale, ab_scale, ticks_t, tick_labels(ticks_t), ticks_y, tick_labels(ticks_y),
                   "t = j / NSCAN", "AB (waves)");
  // Zero must lie strictly inside the range; otherwise the line would fall on the frame's edge or
  // outside it.
  if (shown.low < 0.0 && shown.high > 0.0) {
    svg.line({frame.left, ab_scale.pixel(0.0)}, {frame.right(), ab_scale.pixel(0.0)},
             Paint{"#9e9e9e", "none", 1.0, "", 1.0});
  }
  TextStyle heading;
  heading.size = 14;
  heading.bold = true;
  svg.text({frame.left, frame.top - 10}, x_fan ? "x-fan" : "y-fan", heading);
}

// One wavelength's fitted curve (unless a coefficient is not finite) and its
// points, clipped to the frame.
void draw_wavelength(SvgWriter& svg, const Fan& fan, std::size_t w, const std::string& colour, const std::string& clip,
                     const LinearScale& t_scale, const LinearScale& ab_scale, PanelCounts& counts) {
  const std::string index = std::to_string(w + 1);
  const std::string clip_url = "url(#" + clip + ")";
  if (finite_coefficients(fan)) {
    std::vector<Point> line;
    const std::vector<double> values = curve_samples(fan);
    for (int i = 0; i < kFanCurveSamples; ++i) {
      const double t = -1.0 + 2.0 * i / (kFanCurveSamples - 1);
      line.push_back({t_scale.pixel(t), ab_scale.pixel(values[static_cast<std::size_t>(i)])});
    }
    svg.polyline(line, Paint{colour, "none", 1.6, "", 1.0},
                 {{"class", "fan-fit"}, {"data-wavelength", index}, {"clip-path", clip_url}});
  } else {
    // Counts the bad coefficients themselves, not the lost curve: two nan among the seven add 2.
    // The points below are still drawn.
    for (const double c : fan.coefficients) counts.coefficients_left_out += std::isfinite(c) ? 0 : 1;
  }
  for (std::size_t i = 0; i < fan.rows.size(); ++i) {
    const double t = fan.t(static_cast<int>(i));
    const double ab = fan.rows[i].ab;
    // A row counts once even when both its t and its AB are not finite, as the caption speaks of
    // points, not values.
    if (!std::isfinite(t) || !std::isfinite(ab)) {
      ++counts.points_left_out;
      continue;
    }
    svg.circle({t_scale.pixel(t), ab_scale.pixel(ab)}, 3.2, Paint{colour, "white", 1.4, "", 1.0},
               {{"class", "fan-point"}, {"data-wavelength", index}, {"clip-path", clip_url}});
  }
}

PanelCounts draw_panel(SvgWriter& svg, const FanReport& report, bool x_fan, const Frame& frame,
                       const std::vector<std::string>& colours) {
  PanelCounts counts;
  const Range shown = shown_range(report, x_fan);
  const LinearScale t_scale{-kTMargin, kTMargin, frame.left, frame.right()};
  // The low end maps to the bottom pixel, so larger AB values stand higher.
  const LinearScale ab_scale{shown.low, shown.high, frame.bottom(), frame.top};
  const std::string name = x_fan ? "x" : "y";
  open_panel(svg, name, frame, shown);
  draw_panel_frame(svg, x_fan, frame, shown, t_scale, ab_scale);
  // Both panels share one SVG document, so the clip's id carries the fan's name to keep the two
  // apart.
  const std::string clip = "clip-" + name;
  svg.define_clip(clip, frame.left, frame.top, frame.width, frame.height);
  for (std::size_t w = 0; w < report.wavelengths.size(); ++w) {
    draw_wavelength(svg, fan_of(report.wavelengths[w], x_fan), w, colours[w], clip, t_scale, ab_scale, counts);
  }
  svg.close_group();
  return counts;
}

}  // namespace

std::string draw_fans(const FanReport& report) {
  std::vector<double> waves;
  for (const auto& wave : report.wavelengths) waves.push_back(wave.wavelength_nm);
  const std::vector<std::string> colours = wavelength_colours(waves);

  const double width = 1160.0;
  const Frame left_frame{90.0, 96.0, 460.0, 380.0};
  const Frame right_frame{670.0, 96.0, 460.0, 380.0};
  // Four wavelengths fill a row: five give ceil(1.25) = 2 rows, which add 36 to the height, making
  // it 476 + 76 + 36 + 30 = 618.
  const double legend_rows = std::ceil(static_cast<double>(report.wavelengths.size()) / 4.0);
  const double height = left_frame.bottom() + 76.0 + 18.0 * legend_rows + 30.0;

  SvgWriter svg(width, height, "Aberration fans");
  TextStyle title;
  title.size = 17;
  title.bold = true;
  svg.text({20, 30}, "Job 4: aberration fans, AB in waves, with their degree-6 fits", title);

  const PanelCounts x = draw_panel(svg, report, true, left_frame, colours);
  const PanelCounts y = draw_panel(svg, report, false, right_frame, colours);

  // Legend.
  TextStyle small;
  small.size = 12;
  const double legend_top = left_frame.bottom() + 60.0;
  for (std::size_t w = 0; w < report.wavelengths.size(); ++w) {
    // The sixth wavelength, w = 5, lands in column 1 of row 1, at lx = 350 and ly = 536 + 18 =
    // 554. The 4 here must match the one that sizes legend_rows.
    const double lx = 90.0 + 260.0 * static_cast<double>(w % 4);
    const double ly = legend_top + 18.0 * static_cast<double>(w / 4);
    svg.line({lx, ly - 4}, {lx + 26, ly - 4}, Paint{colours[w], "none", 1.6, "", 1.0});
    svg.circle({lx + 13, ly - 4}, 3.2, Paint{colours[w], "white", 1.4, "", 1.0});
    svg.text({lx + 34, ly}, format_number("%.1f nm", report.wavelengths[w].wavelength_nm), small);
  }

  // The first wavelength's x-fan speaks for the whole report; the test for empty is needed because
  // front() on an empty vector is undefined.
  const int nscan = report.wavelengths.empty() ? 0 : report.wavelengths.front().x.nscan();
  const int points = x.points_left_out + y.points_left_out;
  const int coefficients = x.coefficients_left_out + y.coefficients_left_out;
  std::string left_out = "Every value is finite.";
  if (points + coefficients > 0) {
    left_out = std::to_string(points) + (points == 1 ? " point" : " points") + " and " + std::to_string(coefficients) +
               (coefficients == 1 ? " coefficient" : " coefficients") +
               " not finite, left out (a curve with one is not drawn).";
  }
  TextStyle caption;
  caption.size = 12;
  svg.text({20, height - 20},
           "Circles: the report's rows, j = -NSCAN..NSCAN with NSCAN = " + std::to_string(nscan) +
               "; lines: c0 + c1 t + ... + c6 t^6 from the report's coefficients. " + left_out,
           caption, {{"class", "caption"}, {"data-left-out", std::to_string(points + coefficients)}});
  return svg.finish();
}

}  // namespace plot
