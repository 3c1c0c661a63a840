/*
 * Draws an optimisation report as a column of panels over a common row axis: E first, then the
 * searched spacings, then the variables. Values are first sorted into series, where unusable ones
 * are counted instead of stored. The panel frames are laid out next, because the picture's height
 * must be known before the writer is created. Each series is then drawn into the frame of the same
 * index, and the totals go into the caption.
 */
#include "plot/merit_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "plot/axes.h"
#include "plot/colours.h"
#include "plot/svg_writer.h"

namespace plot {

namespace {


const char* job_title(int job) {
  switch (job) {
    case 2: return "Job 2: curvature optimisation, per Gauss-Newton iteration";
    case 3: return "Job 3: spacing optimisation, per Gauss-Newton iteration";
    case 5: return "Job 5: curvatures with a search over one spacing, per search cycle";
    case 6: return "Job 6: curvatures with a search over two spacings, per search cycle";
    default: return "Optimisation";
  }
}

// Built with brace lists that follow the order of these members, so a new or moved member has to
// be matched in draw_merit().
struct Series {
  std::string column;
  std::string title;
  bool log = false;
  std::string colour;
  // On a log axis the stored value is already the base 10 logarithm.
  std::vector<Point> points;  // (row number, value), finite and shown
  int left_out = 0;           // not finite, or not positive on a log axis
  int missing = 0;            // rows that list no value for this column
};

// Totals over all series, for the caption; the note on a panel uses the series' own left_out.
struct Counts {
  int non_finite = 0;
  int non_positive = 0;
};

// Finiteness is tested first, so a negative infinity in E counts as non-finite and not as
// non-positive. On the log axis 0.001 is stored as -3.
void add_value(Series& s, double row, double value, Counts& counts) {
  if (!std::isfinite(value)) {
    ++s.left_out;
    ++counts.non_finite;
    return;
  }
  if (s.log && !(value > 0.0)) {
    ++s.left_out;
    ++counts.non_positive;
    return;
  }
  s.points.push_back({row, s.log ? std::log10(value) : value});
}

void draw_series(SvgWriter& svg, const Series& s, const Frame& frame, const LinearScale& x,
                 const std::vector<double>& x_ticks) {
  Range values;
  for (const Point& p : s.points) values.add(p.y);
  Range shown;
  if (s.log) {
    shown = values;
    // Without a usable point the axis still needs a width: -1 to 1 here means 0.1 to 10.
    if (shown.empty) {
      shown.add(-1.0);
      shown.add(1.0);
    } else if (shown.span() < 1e-9) {
      // A constant E has no span to enlarge in proportion, so it gets half a decade on each side:
      // a constant 0.001 is shown from -3.5 to -2.5.
      shown = Range{};
      shown.add(values.low - 0.5);
      shown.add(values.high + 0.5);
    } else {
      shown = padded(values, 0.08);
    }
  } else {
    shown = padded(values, 0.08);
  }
  // The low value is paired with the bottom edge because pixel y grows downward.
  const LinearScale y{shown.low, shown.high, frame.bottom(), frame.top};
  std::vector<double> y_ticks;
  std::vector<std::string> y_labels;
  if (s.log) {
    // The ticks are chosen among real values and then turned back into logarithms for their
    // position, while the label keeps the real value.
    for (const double t : log_ticks(std::pow(10.0, shown.low), std::pow(10.0, shown.high))) {
      y_ticks.push_back(std::log10(t));
      y_labels.push_back(format_number("%g", t));
    }
  } else {
    y_ticks = nice_ticks(shown.low, shown.high, 4);
    y_labels = tick_labels(y_ticks);
  }
  svg.open_group({{"class", "merit-panel"},
                  {"data-column", s.column},
                  {"data-scale", s.log ? "log" : "linear"},
                  {"data-points", std::to_string(s.points.size())}});
  draw_chart_frame(svg, frame, x, y, x_ticks, tick_labels(x_ticks), y_ticks, y_labels, "", "");
  TextStyle heading;
  heading.size = 13;
  heading.bold = true;
  std::string note;
  if (!s.points.empty()) {
    // The last value plotted, which belongs to an earlier row when the final one was left out or
    // lists no value. It is converted back from the logarithm for the note.
    const double last = s.points.back().y;
    note += "last: " + format_number("%.7g", s.log ? std::pow(10.0, last) : last);
  }
  if (s.left_out > 0) note += ", " + std::to_string(s.left_out) + " left out";
  if (s.missing > 0) note += ", " + std::to_string(s.missing) + (s.missing == 1 ? " row lists" : " rows list") + " no value";
  svg.text({frame.left, frame.top - 8}, s.title, heading);
  TextStyle aside;
  aside.size = 12;
  aside.anchor = Anchor::End;
  aside.fill = "#444";
  svg.text({frame.right(), frame.top - 8}, note, aside);
  std::vector<Point> pixels;
  for (const Point& p : s.points) pixels.push_back({x.pixel(p.x), y.pixel(p.y)});
  // Rows left out do not break the line: it joins their neighbours directly. A single point shows
  // as a circle only.
  if (pixels.size() >= 2) svg.polyline(pixels, Paint{s.colour, "none", 1.6, "", 1.0}, {{"class", "merit-line"}});
  for (const Point& p : pixels) svg.circle(p, 3.0, Paint{s.colour, "white", 1.4, "", 1.0}, {{"class", "merit-point"}});
  svg.close_group();
}

}  // namespace

std::string draw_merit(const MeritReport& report) {
  Counts counts;
  std::vector<Series> series;
  Series e{"E", "E, rms merit (logarithmic axis)", true, "#1f3f8f", {}, 0, 0};
  for (const auto& row : report.rows) add_value(e, row.number, row.e, counts);
  series.push_back(e);
  for (std::size_t s = 0; s < report.spacing_names.size(); ++s) {
    Series d{report.spacing_names[s], report.spacing_names[s] + ", searched spacing (mm), after the cycle's step", false,
             "#c65a11", {}, 0, 0};
    // Each row must hold a spacing for each name, as the index is not checked here. The variables
    // below may be fewer, and a row that is too short is counted as missing.
    for (const auto& row : report.rows) add_value(d, row.number, row.spacings[s], counts);
    series.push_back(d);
  }
  const std::string unit = report.job == 3 ? " (mm)" : " (1/mm)";
  for (std::size_t v = 0; v < report.variable_names.size(); ++v) {
    Series var{report.variable_names[v], "variable " + report.variable_names[v] + unit, false,
               palette_colour(static_cast<int>(v) + 2), {}, 0, 0};
    for (const auto& row : report.rows) {
      if (v < row.variables.size()) add_value(var, row.number, row.variables[v], counts);
      else ++var.missing;
    }
    series.push_back(var);
  }

  Range rows;
  for (const auto& row : report.rows) rows.add(row.number);
  // A report without rows still gets an axis of non-zero width.
  if (rows.empty) {
    rows.add(0.0);
    rows.add(1.0);
  }
  // Half a row of margin keeps the end points off the frame, and gives a single row a width of 1:
  // row 3 alone spans 2.5 to 3.5.
  const double row_low = rows.low - 0.5;
  const double row_high = rows.high + 0.5;

  const double width = 1000.0;
  const double left = 120.0;
  const double plot_width = width - left - 40.0;
  double y = 90.0;
  std::vector<Frame> frames;
  for (std::size_t i = 0; i < series.size(); ++i) {
    // E gets twice the height of the others. The 62 px below each frame separate it from the next:
    // the first starts at 90, the second at 90 + 240 + 62 = 392.
    const double h = i == 0 ? 240.0 : 120.0;
    frames.push_back(Frame{left, y, plot_width, h});
    y += h + 62.0;
  }
  const double height = y + 40.0;

  SvgWriter svg(width, height, "Optimisation progress");
  TextStyle title;
  title.size = 17;
  title.bold = true;
  svg.text({20, 30}, job_title(report.job), title);
  TextStyle sub;
  sub.size = 12;
  sub.fill = "#444";
  svg.text({20, 50},
           std::to_string(report.rows.size()) + (report.rows.size() == 1 ? " row" : " rows") + ", numbered " +
               (report.job >= 5 ? std::string("from 0 (search cycles)") : std::string("from 1 (iterations)")) +
               "; each row shows the point at which its step was evaluated.",
           sub);

  const LinearScale x{row_low, row_high, left, left + plot_width};
  std::vector<double> x_ticks;
  for (const double t : nice_ticks(row_low, row_high, 10)) {
    // With few rows the tick step can be a fraction such as 0.5, and no row lies there. Rounding
    // also removes the tiny error of a computed tick, so that its label is a whole number.
    if (std::fabs(t - std::round(t)) < 1e-9) x_ticks.push_back(std::round(t));
  }
  for (std::size_t i = 0; i < series.size(); ++i) draw_series(svg, series[i], frames[i], x, x_ticks);

  TextStyle caption;
  caption.size = 12;
  const std::string axis = std::string("Horizontal axis: the row number No. ");
  std::string left_out = "Every value is finite.";
  if (counts.non_finite + counts.non_positive > 0) {
    left_out = std::to_string(counts.non_finite) + " non-finite value" + (counts.non_finite == 1 ? "" : "s") +
               " left out";
    if (counts.non_positive > 0) {
      // Can name E because it is the only series on a log axis, and so the only one that adds to
      // non_positive. Missing values are not part of either count.
      left_out += ", and " + std::to_string(counts.non_positive) + " value" + (counts.non_positive == 1 ? "" : "s") +
                  " of E not above 0 (not on a logarithmic axis)";
    }
    left_out += ".";
  }
  svg.text({20, height - 22}, axis + left_out, caption,
           {{"class", "caption"}, {"data-left-out", std::to_string(counts.non_finite + counts.non_positive)}});
  return svg.finish();
}

}  // namespace plot
