/*
 * Builds the document by appending to one string, so the order of calls is the order of painting
 * and later elements cover earlier ones. A shape method checks its numbers, then writes the tag,
 * geometry, paint and extra attributes. The check has to come before open_element, because text
 * once appended is not taken back. depth_ counts the open groups; it sets the indentation and
 * tells finish() how many are left to close.
 */
#include "plot/draw/svg_writer.h"

#include <cmath>

namespace plot {

// Goes character by character and never rereads its output, so the "&" of an entity it wrote is
// not escaped again; an input "&lt;" becomes "&amp;lt;". Bytes of multi-byte UTF-8 characters
// match no case and pass unchanged.
std::string xml_escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

namespace {

// Latin fonts first; then common Japanese fonts of Linux (fonts-noto-cjk,
// IPA, Takao), macOS and Windows, so that Japanese text never shows as boxes
// where one of them is installed.
const char* const kFontFamilies =
    "DejaVu Sans, Arial, Helvetica, Noto Sans CJK JP, Noto Sans JP, Source Han Sans JP, IPAexGothic, IPAGothic, "
    "TakaoGothic, Hiragino Sans, Hiragino Kaku Gothic ProN, Yu Gothic, Meiryo, MS Gothic, sans-serif";

}  // namespace

SvgWriter::SvgWriter(double width, double height, const std::string& title) {
  out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + svg_number(width) + "\" height=\"" +
          svg_number(height) + "\" viewBox=\"0 0 " + svg_number(width) + " " + svg_number(height) +
          "\" font-family=\"" + kFontFamilies + "\">\n";
  out_ += "<title>" + xml_escape(title) + "</title>\n";
  // The white background must be the first shape, or it would cover the picture.
  out_ += "<rect x=\"0\" y=\"0\" width=\"" + svg_number(width) + "\" height=\"" + svg_number(height) +
          "\" fill=\"white\"/>\n";
}

bool SvgWriter::finite_all(std::initializer_list<double> values) {
  for (const double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// Leaves the tag unfinished: the caller adds the attributes and the closing bracket.
void SvgWriter::open_element(const std::string& name) {
  out_.append(static_cast<std::size_t>(depth_), ' ');
  out_ += "<" + name;
}

void SvgWriter::write_paint(const Paint& paint) {
  // An empty stroke or fill is written as "none", since SVG would paint a shape without a fill
  // attribute black.
  out_ += " stroke=\"" + xml_escape(paint.stroke.empty() ? "none" : paint.stroke) + "\"";
  out_ += " fill=\"" + xml_escape(paint.fill.empty() ? "none" : paint.fill) + "\"";
  // Width, dash and opacity are written only where they matter; full opacity is SVG's default.
  if (paint.stroke != "none" && !paint.stroke.empty()) out_ += " stroke-width=\"" + svg_number(paint.width) + "\"";
  if (!paint.dash.empty()) out_ += " stroke-dasharray=\"" + xml_escape(paint.dash) + "\"";
  if (paint.opacity < 1.0) out_ += " opacity=\"" + svg_number(paint.opacity) + "\"";
}

// Only the values are escaped. Names go out as given, so they must be valid XML names and must not
// repeat an attribute the element already has.
void SvgWriter::write_extra(const Attributes& extra) {
  for (const auto& [name, value] : extra) out_ += " " + name + "=\"" + xml_escape(value) + "\"";
}

// Writes "x,y" pairs parted by spaces, as in "0,0 10.5,3". The callers have already checked that
// the points are finite.
void SvgWriter::points_attribute(const std::vector<Point>& points) {
  out_ += " points=\"";
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0) out_ += ' ';
    out_ += svg_number(points[i].x) + "," + svg_number(points[i].y);
  }
  out_ += "\"";
}

void SvgWriter::rect(double x, double y, double width, double height, const Paint& paint, const Attributes& extra) {
  if (!finite_all({x, y, width, height})) return;
  open_element("rect");
  out_ += " x=\"" + svg_number(x) + "\" y=\"" + svg_number(y) + "\" width=\"" + svg_number(width) + "\" height=\"" +
          svg_number(height) + "\"";
  write_paint(paint);
  write_extra(extra);
  out_ += "/>\n";
}

void SvgWriter::line(Point from, Point to, const Paint& paint, const Attributes& extra) {
  if (!finite_all({from.x, from.y, to.x, to.y})) return;
  open_element("line");
  out_ += " x1=\"" + svg_number(from.x) + "\" y1=\"" + svg_number(from.y) + "\" x2=\"" + svg_number(to.x) + "\" y2=\"" +
          svg_number(to.y) + "\"";
  write_paint(paint);
  write_extra(extra);
  out_ += "/>\n";
}

void SvgWriter::polyline(const std::vector<Point>& points, const Paint& paint, const Attributes& extra) {
  // One non-finite point drops the whole line, because skipping just that point would join its
  // neighbours with a segment that is not in the data.
  for (const Point& p : points) {
    if (!finite_all({p.x, p.y})) return;
  }
  open_element("polyline");
  points_attribute(points);
  write_paint(paint);
  out_ += " stroke-linejoin=\"round\"";
  write_extra(extra);
  out_ += "/>\n";
}

void SvgWriter::polygon(const std::vector<Point>& points, const Paint& paint, const Attributes& extra) {
  for (const Point& p : points) {
    if (!finite_all({p.x, p.y})) return;
  }
  open_element("polygon");
  points_attribute(points);
  write_paint(paint);
  write_extra(extra);
  out_ += "/>\n";
}

void SvgWriter::circle(Point centre, double radius, const Paint& paint, const Attributes& extra) {
  if (!finite_all({centre.x, centre.y, radius})) return;
  open_element("circle");
  out_ += " cx=\"" + svg_number(centre.x) + "\" cy=\"" + svg_number(centre.y) + "\" r=\"" + svg_number(radius) + "\"";
  write_paint(paint);
  write_extra(extra);
  out_ += "/>\n";
}

void SvgWriter::path(const std::string& d, const Paint& paint, const Attributes& extra) {
  // The numbers are already text here, so the check searches for the words printf writes for
  // non-finite values.
  if (d.find("nan") != std::string::npos || d.find("inf") != std::string::npos) return;
  open_element("path");
  out_ += " d=\"" + xml_escape(d) + "\"";
  write_paint(paint);
  write_extra(extra);
  out_ += "/>\n";
}

// Size and rotation are checked along with the position, as they are printed as numbers too.
void SvgWriter::text(Point at, const std::string& content, const TextStyle& style, const Attributes& extra) {
  if (!finite_all({at.x, at.y, style.size, style.rotate})) return;
  open_element("text");
  out_ += " x=\"" + svg_number(at.x) + "\" y=\"" + svg_number(at.y) + "\" font-size=\"" + svg_number(style.size) + "\"";
  // Anchor::Start needs no attribute, being SVG's default.
  if (style.anchor == Anchor::Middle) out_ += " text-anchor=\"middle\"";
  if (style.anchor == Anchor::End) out_ += " text-anchor=\"end\"";
  out_ += " fill=\"" + xml_escape(style.fill) + "\"";
  if (style.bold) out_ += " font-weight=\"bold\"";
  if (style.rotate != 0.0) {
    // The pivot is given explicitly; without it SVG would turn the text about the origin and move
    // it away from `at`.
    out_ += " transform=\"rotate(" + svg_number(style.rotate) + " " + svg_number(at.x) + " " + svg_number(at.y) + ")\"";
  }
  write_extra(extra);
  out_ += ">" + xml_escape(content) + "</text>\n";
}

void SvgWriter::open_group(const Attributes& attributes) {
  open_element("g");
  write_extra(attributes);
  out_ += ">\n";
  // Raised after the tag is written, so the group's own line keeps the outer indentation and its
  // children get one space more.
  ++depth_;
}

void SvgWriter::close_group() {
  // A call with no open group is ignored, which keeps depth_ from going negative and no stray end
  // tag is written.
  if (depth_ == 0) return;
  // Lowered before the indentation, so that the end tag lines up with its start tag.
  --depth_;
  out_.append(static_cast<std::size_t>(depth_), ' ');
  out_ += "</g>\n";
}

// Written in place, at the current depth. A clipPath is not painted itself; it takes effect where
// an element refers to its id.
void SvgWriter::define_clip(const std::string& id, double x, double y, double width, double height) {
  if (!finite_all({x, y, width, height})) return;
  open_element("clipPath");
  out_ += " id=\"" + xml_escape(id) + "\"><rect x=\"" + svg_number(x) + "\" y=\"" + svg_number(y) + "\" width=\"" +
          svg_number(width) + "\" height=\"" + svg_number(height) + "\"/></clipPath>\n";
}

std::string SvgWriter::finish() {
  while (depth_ > 0) close_group();
  // The end tag goes into the returned copy and not into out_, so a second call returns the same
  // document.
  return out_ + "</svg>\n";
}

}  // namespace plot
