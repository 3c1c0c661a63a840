/*
 * Turns data values into pixel positions, tick values and labels, and draws the chart furniture
 * from them. A caller typically collects values in a Range, widens it with padded, picks ticks
 * with nice_ticks or log_ticks, and hands the ticks, labels and scales to draw_chart_frame. The
 * calculations keep no state between calls. Degenerate input gives a usable default or an empty
 * list, and small relative tolerances keep ticks that rounding would push just past a limit.
 */
#include "plot/draw/axes.h"

#include <algorithm>
#include <cmath>

namespace plot {

double LinearScale::pixel(double value) const {
  const double span = data_to - data_from;
  // Without a span all values land in the middle, which avoids a division by zero.
  if (span == 0.0) return (pixel_from + pixel_to) / 2.0;
  return pixel_from + (value - data_from) / span * (pixel_to - pixel_from);
}

void Range::add(double value) {
  if (!std::isfinite(value)) return;
  if (empty) {
    // The first value sets both ends; otherwise the initial zeros would stretch the range to 0.
    low = high = value;
    empty = false;
    return;
  }
  low = std::min(low, value);
  high = std::max(high, value);
}

void Range::include(const Range& other) {
  // An empty range still holds 0 and 0, which must not be taken for data.
  if (other.empty) return;
  add(other.low);
  add(other.high);
}

Range padded(const Range& range, double fraction) {
  Range out;
  if (range.empty) {
    out.add(-1.0);
    out.add(1.0);
    return out;
  }
  double span = range.high - range.low;
  if (!(span > 0.0) || !std::isfinite(span)) {
    const double magnitude = std::fabs(range.low);
    // A single value gets a tenth of its size on each side: 5 becomes 4.5 to 5.5, and 0 becomes -1
    // to 1.
    const double half = magnitude > 0.0 ? magnitude * 0.1 : 1.0;
    out.add(range.low - half);
    out.add(range.high + half);
    return out;
  }
  out.add(range.low - span * fraction);
  out.add(range.high + span * fraction);
  return out;
}

namespace {

// Rounds the raw step up to 1, 2, 5 or 10 times its power of ten, so the span holds at most
// `target` steps. For a span of 7 and a target of 5, raw is 1.4 and the step 2.
double nice_step(double span, int target) {
  const double raw = span / std::max(1, target);
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  const double unit = raw / power;
  double nice = 10.0;
  if (unit <= 1.0) nice = 1.0;
  else if (unit <= 2.0) nice = 2.0;
  else if (unit <= 5.0) nice = 5.0;
  return nice * power;
}

}  // namespace

std::vector<double> nice_ticks(double low, double high, int target) {
  std::vector<double> ticks;
  if (!std::isfinite(low) || !std::isfinite(high) || !(high > low)) return ticks;
  const double step = nice_step(high - low, target);
  if (!(step > 0.0) || !std::isfinite(step)) return ticks;
  // Index of the first multiple of the step inside the interval: low 3 and step 2 give 2, so the
  // first tick is 4. The 1e-9 keeps a tick at low itself when the division lands just above a
  // whole number.
  const double first = std::ceil(low / step - 1e-9);
  for (double k = first;; k += 1.0) {
    // Multiplied afresh each time, so that rounding errors do not add up along the axis.
    double value = k * step;
    if (value > high + step * 1e-9) break;
    // A tick that misses zero by rounding becomes exactly 0, which tick_label writes as "0".
    if (std::fabs(value) < step * 1e-9) value = 0.0;
    ticks.push_back(value);
    if (ticks.size() > 100) break;
  }
  return ticks;
}

double nice_length_below(double limit) {
  if (!(limit > 0.0) || !std::isfinite(limit)) return 1.0;
  const double power = std::pow(10.0, std::floor(std::log10(limit)));
  // Tried from the largest down: for a limit of 37 the power is 10, 50 is too long and 20 is
  // returned.
  for (const double unit : {5.0, 2.0, 1.0}) {
    if (unit * power <= limit * (1.0 + 1e-12)) return unit * power;
  }
  return power;
}

std::string tick_label(double value, double step) {
  // The step counts too, so a small value on a coarse axis is not written in exponent form.
  const double magnitude = std::max(std::fabs(value), std::fabs(step));
  if (value == 0.0) return "0";
  if (magnitude >= 1e5 || magnitude < 1e-3) return format_number("%.3g", value);
  int decimals = 0;
  // As many decimals as the step needs: 0.05 gives 2 and 0.1 gives 1, where the 1e-9 stops
  // rounding from making it 2.
  if (step > 0.0 && step < 1.0) decimals = static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  return fixed_number(value, std::min(decimals, 6));
}

std::vector<std::string> tick_labels(const std::vector<double>& ticks) {
  std::vector<std::string> labels;
  const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1.0;
  for (const double t : ticks) labels.push_back(tick_label(t, step));
  return labels;
}

std::vector<double> log_ticks(double low, double high) {
  std::vector<double> ticks;
  if (!(low > 0.0) || !(high >= low) || !std::isfinite(high)) return ticks;
  const int first = static_cast<int>(std::floor(std::log10(low)));
  const int last = static_cast<int>(std::ceil(std::log10(high)));
  // Counted in whole decades after rounding outwards: 3 to 400 covers exponents 0 to 3, so it gets
  // no 2s and 5s.
  const bool fine = last - first <= 2;
  // Thins out long axes: over 20 decades the stride is 2, which leaves at most 11 ticks.
  const int stride = std::max(1, (last - first) / 8);
  for (int e = first; e <= last; ++e) {
    const double decade = std::pow(10.0, e);
    const std::vector<double> units = fine ? std::vector<double>{1.0, 2.0, 5.0} : std::vector<double>{1.0};
    if (!fine && (e - first) % stride != 0) continue;
    for (const double unit : units) {
      const double value = unit * decade;
      if (value >= low * (1.0 - 1e-12) && value <= high * (1.0 + 1e-12)) ticks.push_back(value);
    }
  }
  // For 3 to 400 only 10 and 100 remain, so nice_ticks supplies 100, 200, 300 and 400 instead.
  if (ticks.size() < 3) {
    ticks.clear();
    for (const double t : nice_ticks(low, high, 4)) {
      if (t > 0.0) ticks.push_back(t);
    }
  }
  return ticks;
}

void draw_chart_frame(SvgWriter& svg, const Frame& frame, const LinearScale& x, const LinearScale& y,
                      const std::vector<double>& x_ticks, const std::vector<std::string>& x_labels,
                      const std::vector<double>& y_ticks, const std::vector<std::string>& y_labels,
                      const std::string& x_title, const std::string& y_title) {
  const Paint grid{"#e3e3e3", "none", 1.0, "", 1.0};
  const Paint tick{"#555", "none", 1.0, "", 1.0};
  TextStyle label;
  label.size = 11;
  label.fill = "#444";
  for (std::size_t i = 0; i < x_ticks.size(); ++i) {
    const double px = x.pixel(x_ticks[i]);
    svg.line({px, frame.top}, {px, frame.bottom()}, grid);
    svg.line({px, frame.bottom()}, {px, frame.bottom() + 4}, tick);
    label.anchor = Anchor::Middle;
    // A label list shorter than the ticks leaves the remaining ticks unlabelled.
    if (i < x_labels.size()) svg.text({px, frame.bottom() + 16}, x_labels[i], label);
  }
  for (std::size_t i = 0; i < y_ticks.size(); ++i) {
    const double py = y.pixel(y_ticks[i]);
    svg.line({frame.left, py}, {frame.right(), py}, grid);
    svg.line({frame.left - 4, py}, {frame.left, py}, tick);
    label.anchor = Anchor::End;
    if (i < y_labels.size()) svg.text({frame.left - 7, py + 4}, y_labels[i], label);
  }
  svg.rect(frame.left, frame.top, frame.width, frame.height, Paint{"#888", "none", 1.0, "", 1.0});
  TextStyle title;
  title.size = 12;
  title.anchor = Anchor::Middle;
  if (!x_title.empty()) svg.text({frame.left + frame.width / 2, frame.bottom() + 34}, x_title, title);
  if (!y_title.empty()) {
    // Set only after the x title is drawn, because both titles share this style.
    title.rotate = -90;
    svg.text({frame.left - 52, frame.top + frame.height / 2}, y_title, title);
  }
}

void draw_scale_bar(SvgWriter& svg, Point start, double length, const std::string& label, const TextStyle& style) {
  const Paint black{"#222", "none", 1.5, "", 1.0};
  svg.open_group({{"class", "scale-bar"}});
  svg.line(start, {start.x + length, start.y}, black);
  svg.line({start.x, start.y - 4}, {start.x, start.y + 4}, black);
  svg.line({start.x + length, start.y - 4}, {start.x + length, start.y + 4}, black);
  TextStyle left_aligned = style;
  // The caller's anchor is overridden, so that the text starts 8 pixels beyond the bar and runs
  // away from it.
  left_aligned.anchor = Anchor::Start;
  svg.text({start.x + length + 8, start.y + 4}, label, left_aligned);
  svg.close_group();
}

}  // namespace plot
