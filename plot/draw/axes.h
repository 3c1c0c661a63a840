// Scales, tick positions and the framed plot area that the charts share.
#pragma once

#include <string>
#include <vector>

#include "plot/draw/svg_writer.h"

namespace plot {

// Maps a data interval linearly onto a pixel interval (either may run backwards).
struct LinearScale {
  double data_from = 0.0;
  double data_to = 1.0;
  double pixel_from = 0.0;
  double pixel_to = 1.0;

  double pixel(double value) const;
};

// Smallest and largest finite value seen; empty until one is added.
struct Range {
  double low = 0.0;
  double high = 0.0;
  bool empty = true;

  void add(double value);  // non-finite values are ignored
  void include(const Range& other);
  double span() const { return empty ? 0.0 : high - low; }
};

// A range widened by `fraction` of its span on both sides; a range of zero
// span (or an empty one) is widened to a sensible interval around its value.
Range padded(const Range& range, double fraction);

// "Nice" tick values (1, 2 or 5 times a power of ten apart) inside [low, high],
// about `target` of them.
std::vector<double> nice_ticks(double low, double high, int target);

// The largest 1, 2 or 5 times a power of ten that is at most `limit` (> 0).
double nice_length_below(double limit);

// A tick label: the shortest of "%g"-like forms that shows the step.
std::string tick_label(double value, double step);

// Decade ticks for a logarithmic axis over [low, high] (both > 0), with 2 and
// 5 added when the range spans at most two decades, and evenly spaced ticks
// when even those give fewer than three.
std::vector<double> log_ticks(double low, double high);

// A rectangle of the picture in pixels.
struct Frame {
  double left;
  double top;
  double width;
  double height;
  double right() const { return left + width; }
  double bottom() const { return top + height; }
};

// Draws the frame, grid lines and labelled ticks of one chart. `x_ticks` and
// `y_ticks` are data values; labels come from `x_labels` / `y_labels`.
void draw_chart_frame(SvgWriter& svg, const Frame& frame, const LinearScale& x, const LinearScale& y,
                      const std::vector<double>& x_ticks, const std::vector<std::string>& x_labels,
                      const std::vector<double>& y_ticks, const std::vector<std::string>& y_labels,
                      const std::string& x_title, const std::string& y_title);

// Labels for linear ticks.
std::vector<std::string> tick_labels(const std::vector<double>& ticks);

// A horizontal scale bar from `start`, `length` pixels long, with end ticks
// and `label` to its right, as one group of class "scale-bar".
void draw_scale_bar(SvgWriter& svg, Point start, double length, const std::string& label, const TextStyle& style);

}  // namespace plot
