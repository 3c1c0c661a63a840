/*
 * Turns an optimisation report into a column of charts over one shared row axis: E on a
 * logarithmic scale, then the searched spacings, then the variables. merit_titles words the charts
 * first, naming surfaces when a lens is given, and draw_merit looks those titles up by position,
 * so both must be given the same report. collect_series sorts out the values before anything is
 * drawn, because the number of series fixes the page height. The tallies it makes on the way end
 * up in the caption.
 */
#include "plot/draw/merit_picture.h"

#include <cmath>

#include "plot/draw/axes.h"
#include "plot/draw/colours.h"
#include "plot/draw/svg_writer.h"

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

// One chart's data. On a log series the points hold log10 of the value, so whoever prints one must
// raise 10 to it first.
struct Series {
  std::string column;
  std::string title;
  bool log = false;
  std::string colour;
  std::vector<Point> points;  // (row number, value), finite and shown
  int left_out = 0;           // not finite, or not positive on a log axis
  int missing = 0;            // rows that list no value for this column
};

// Totals over every series for the caption, while left_out in a Series serves that chart's own
// note. Missing values enter neither total.
struct Counts {
  int non_finite = 0;
  int non_positive = 0;
};

void add_value(Series& s, double row, double value, Counts& counts) {
  // This test comes first because nan and minus infinity would also fail the test for above zero;
  // so each value is counted under one heading only.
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
  // An E of 0.01 is stored as -2, which lets the drawing code use the same linear scale for both
  // kinds of axis.
  s.points.push_back({row, s.log ? std::log10(value) : value});
}

// E, then the searched spacings, then the variables, each with its points.
std::vector<Series> collect_series(const MeritReport& report, const MeritTitles& titles, Counts& counts) {
  std::vector<Series> series;
  Series e{"E", "E, rms merit (logarithmic axis)", true, "#1f3f8f", {}, 0, 0};
  for (const auto& row : report.rows) add_value(e, row.number, row.e, counts);
  series.push_back(e);
  // Each row must hold a value for every spacing name, and the titles one entry per name, since
  // both are read by index unchecked.
  for (std::size_t s = 0; s < report.spacing_names.size(); ++s) {
    Series d{report.spacing_names[s], titles.spacings[s], false, "#c65a11", {}, 0, 0};
    for (const auto& row : report.rows) add_value(d, row.number, row.spacings[s], counts);
    series.push_back(d);
  }
  for (std::size_t v = 0; v < report.variable_names.size(); ++v) {
    Series var{report.variable_names[v], titles.variables[v], false, palette_colour(static_cast<int>(v) + 2), {}, 0, 0};
    for (const auto& row : report.rows) {
      // A row may list fewer variables than there are names. The gap is noted on the chart as
      // missing and does not make the caption report a value as left out.
      if (v < row.variables.size()) add_value(var, row.number, row.variables[v], counts);
      else ++var.missing;
    }
    series.push_back(var);
  }
  return series;
}

// The vertical range shown: the values with a margin; on a log axis at least
// one decade around a single value.
Range shown_range(const Series& s) {
  Range values;
  for (const Point& p : s.points) values.add(p.y);
  if (!s.log || values.empty) return padded(values, 0.08);
  // Several equal values count as a single one here. A lone E of 0.01, stored as -2, is shown from
  // -2.5 to -1.5, which is one decade with the point in the middle.
  if (values.span() >= 1e-9) return padded(values, 0.08);
  Range shown;
  shown.add(values.low - 0.5);
  shown.add(values.high + 0.5);
  return shown;
}

// The log branch appends to both vectors, so they must arrive empty.
void value_ticks(const Series& s, const Range& shown, std::vector<double>& ticks, std::vector<std::string>& labels) {
  if (!s.log) {
    ticks = nice_ticks(shown.low, shown.high, 4);
    labels = tick_labels(ticks);
    return;
  }
  // The range is in exponents but log_ticks is given plain values: -2.5 to -1.5 becomes about
  // 0.00316 to 0.0316. A tick at 0.01 then goes back to -2 for its place and keeps the label 0.01.
  for (const double t : log_ticks(std::pow(10.0, shown.low), std::pow(10.0, shown.high))) {
    ticks.push_back(std::log10(t));
    labels.push_back(format_number("%g", t));
  }
}

// The chart's title on the left above it, the last value and what is left out on the right.
void draw_series_headings(SvgWriter& svg, const Series& s, const Frame& frame) {
  TextStyle heading;
  heading.size = 13;
  heading.bold = true;
  svg.text({frame.left, frame.top - 8}, s.title, heading, {{"class", "merit-title"}});
  std::string note;
  if (!s.points.empty()) {
    // This is the last value that could be shown, which is not the final row's if that one was
    // left out.
    const double last = s.points.back().y;
    note += "last: " + format_number("%.7g", s.log ? std::pow(10.0, last) : last);
  }
  if (s.left_out > 0) note += ", " + std::to_string(s.left_out) + " left out";
  if (s.missing > 0)
    note += ", " + std::to_string(s.missing) + (s.missing == 1 ? " row lists" : " rows list") + " no value";
  TextStyle aside;
  aside.size = 12;
  aside.anchor = Anchor::End;
  aside.fill = "#444";
  svg.text({frame.right(), frame.top - 8}, note, aside);
}

void draw_series_points(SvgWriter& svg, const Series& s, const LinearScale& x, const LinearScale& y) {
  std::vector<Point> pixels;
  for (const Point& p : s.points) pixels.push_back({x.pixel(p.x), y.pixel(p.y)});
  // The line runs straight across rows that were left out, and a single point gets no line. The
  // circles follow it so that their white fill covers the line.
  if (pixels.size() >= 2) svg.polyline(pixels, Paint{s.colour, "none", 1.6, "", 1.0}, {{"class", "merit-line"}});
  for (const Point& p : pixels) svg.circle(p, 3.0, Paint{s.colour, "white", 1.4, "", 1.0}, {{"class", "merit-point"}});
}

void draw_series(SvgWriter& svg, const Series& s, const Frame& frame, const LinearScale& x,
                 const std::vector<double>& x_ticks) {
  const Range shown = shown_range(s);
  // The low end sits at the frame's bottom, so larger values stand higher; the x scale comes from
  // the caller and is common to all charts.
  const LinearScale y{shown.low, shown.high, frame.bottom(), frame.top};
  std::vector<double> y_ticks;
  std::vector<std::string> y_labels;
  value_ticks(s, shown, y_ticks, y_labels);
  svg.open_group({{"class", "merit-panel"},
                  {"data-column", s.column},
                  {"data-scale", s.log ? "log" : "linear"},
                  {"data-points", std::to_string(s.points.size())}});
  draw_chart_frame(svg, frame, x, y, x_ticks, tick_labels(x_ticks), y_ticks, y_labels, "", "");
  draw_series_headings(svg, s, frame);
  draw_series_points(svg, s, x, y);
  svg.close_group();
}

// The row axis shared by every chart: whole row numbers only.
LinearScale row_scale(const MeritReport& report, double left, double right, std::vector<double>& ticks) {
  Range rows;
  for (const auto& row : report.rows) rows.add(row.number);
  // A report without rows still needs an axis of some width, so it gets rows 0 to 1.
  if (rows.empty) {
    rows.add(0.0);
    rows.add(1.0);
  }
  // Half a row of margin keeps the end points off the frame's sides: rows 1 to 8 run from 0.5 to
  // 8.5.
  const LinearScale x{rows.low - 0.5, rows.high + 0.5, left, right};
  for (const double t : nice_ticks(x.data_from, x.data_to, 10)) {
    // Over a short axis the ticks may fall between rows, and one at 1.5 is dropped. Rounding the
    // kept ones clears floating-point residue before they are labelled.
    if (std::fabs(t - std::round(t)) < 1e-9) ticks.push_back(std::round(t));
  }
  return x;
}

void draw_heading(SvgWriter& svg, const MeritReport& report, const MeritTitles& titles) {
  TextStyle title;
  title.size = 17;
  title.bold = true;
  svg.text({20, 30}, job_title(report.job), title);
  TextStyle sub;
  sub.size = 12;
  sub.fill = "#444";
  // The numbering named here follows from the job number alone and is not read from the rows.
  svg.text({20, 50},
           std::to_string(report.rows.size()) + (report.rows.size() == 1 ? " row" : " rows") + ", numbered " +
               (report.job >= 5 ? std::string("from 0 (search cycles)") : std::string("from 1 (iterations)")) +
               "; each row shows the point at which its step was evaluated.",
           sub);
  if (!titles.note.empty()) svg.text({20, 66}, titles.note, sub);
}

void draw_caption(SvgWriter& svg, double height, const Counts& counts) {
  std::string left_out = "Every value is finite.";
  if (counts.non_finite + counts.non_positive > 0) {
    left_out = std::to_string(counts.non_finite) + " non-finite value" + (counts.non_finite == 1 ? "" : "s") +
               " left out";
    // Only E has a logarithmic axis, so every value counted here is one of E's and the text can
    // name it.
    if (counts.non_positive > 0) {
      left_out += ", and " + std::to_string(counts.non_positive) + " value" + (counts.non_positive == 1 ? "" : "s") +
                  " of E not above 0 (not on a logarithmic axis)";
    }
    left_out += ".";
  }
  TextStyle caption;
  caption.size = 12;
  svg.text({20, height - 22}, "Horizontal axis: the row number No. " + left_out, caption,
           {{"class", "caption"}, {"data-left-out", std::to_string(counts.non_finite + counts.non_positive)}});
}

// Without a lens the report's column name has to do; with one, its searched_spacings must list the
// surfaces in the order of the report's spacing names.
std::string spacing_title(const std::string& name, const LensSketch* lens, std::size_t s) {
  const std::string what = lens == nullptr ? name
                                           : name + " = D after surface " + std::to_string(lens->searched_spacings[s]);
  return what + " (mm), searched; after the cycle's step";
}

// "; surface 4 follows, surface 6 follows negated" for the pick-ups of `surface`.
std::string followers_text(const LensSketch& lens, int surface) {
  std::string text;
  for (std::size_t k = 0; k < lens.surfaces.size(); ++k) {
    // Surfaces are numbered by their place in the lens, so k is both the index and the number
    // shown.
    if (lens.surfaces[k].follows != surface) continue;
    text += (text.empty() ? "; surface " : ", surface ") + std::to_string(k) + " follows" +
            (lens.surfaces[k].negated ? " negated" : "");
  }
  return text;
}

std::string variable_title(const MeritReport& report, const LensSketch* lens, std::size_t v) {
  const bool spacing = report.job == 3;
  // Having no lens gives -1, so the return below also guards the use of *lens at the end. Job 3
  // varies spacings in mm; the other jobs' variables are worded as curvatures in 1/mm.
  const int surface = lens == nullptr ? -1 : lens->variable_surface(report.variable_indices[v]);
  if (surface < 0) return "variable " + report.variable_names[v] + (spacing ? " (mm)" : " (1/mm)");
  const std::string named = spacing ? "D after surface " + std::to_string(surface) + " (mm)"
                                    : "1/R of surface " + std::to_string(surface) + " (1/mm)";
  return named + ", column " + report.variable_names[v] + followers_text(*lens, surface);
}

}  // namespace

// The lens may be null; the titles then fall back to column labels and the note says why.
MeritTitles merit_titles(const MeritReport& report, const LensSketch* lens) {
  MeritTitles titles;
  for (std::size_t s = 0; s < report.spacing_names.size(); ++s)
    titles.spacings.push_back(spacing_title(report.spacing_names[s], lens, s));
  for (std::size_t v = 0; v < report.variable_names.size(); ++v)
    titles.variables.push_back(variable_title(report, lens, v));
  if (lens == nullptr) titles.note = "Without \"IN_FM.txt\" beside the report the variables keep their column labels.";
  return titles;
}

std::string draw_merit(const MeritReport& report, const MeritTitles& titles) {
  Counts counts;
  const std::vector<Series> series = collect_series(report, titles, counts);

  const double width = 1000.0;
  const double left = 120.0;
  const double plot_width = width - left - 40.0;
  double y = 90.0;
  std::vector<Frame> frames;
  for (std::size_t i = 0; i < series.size(); ++i) {
    // E's chart is twice as tall as the others. With one more series the tops are 90 and 90 + 240
    // + 62 = 392, y ends at 574 and the page is 614 high.
    const double h = i == 0 ? 240.0 : 120.0;
    frames.push_back(Frame{left, y, plot_width, h});
    y += h + 62.0;
  }
  const double height = y + 40.0;

  SvgWriter svg(width, height, "Optimisation progress");
  draw_heading(svg, report, titles);
  std::vector<double> x_ticks;
  // One scale and one set of ticks serve all the charts, so a row stands at the same x in each.
  const LinearScale x = row_scale(report, left, left + plot_width, x_ticks);
  for (std::size_t i = 0; i < series.size(); ++i) draw_series(svg, series[i], frames[i], x, x_ticks);
  draw_caption(svg, height, counts);
  return svg.finish();
}

}  // namespace plot
