// Writes one SVG document as text, element by element.
//
// Coordinates are pixels with y growing downwards, printed with at most three
// decimals. A shape given a coordinate that is not finite is not written at
// all (the pictures leave such values out themselves; this is the last guard
// so that no document ever carries "nan" or "inf" in a coordinate). Text is
// escaped for XML. The output is plain UTF-8 with "\n" line ends.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "plot/draw/picture_numbers.h"

namespace plot {

struct Point {
  double x;
  double y;
};

// Extra attributes of one element, written in order after the geometry.
using Attributes = std::vector<std::pair<std::string, std::string>>;

// How a shape is stroked and filled; empty strings leave the attribute out.
struct Paint {
  std::string stroke = "none";
  std::string fill = "none";
  double width = 1.0;
  std::string dash;      // stroke-dasharray, e.g. "4 3"
  double opacity = 1.0;  // applies to stroke and fill together
};

enum class Anchor { Start, Middle, End };

struct TextStyle {
  double size = 12.0;
  Anchor anchor = Anchor::Start;
  std::string fill = "#222";
  bool bold = false;
  double rotate = 0.0;  // degrees, about the text's anchor point
};

// Text with &, <, >, " and ' replaced by their entities.
std::string xml_escape(const std::string& text);

class SvgWriter {
 public:
  SvgWriter(double width, double height, const std::string& title);

  void rect(double x, double y, double width, double height, const Paint& paint, const Attributes& extra = {});
  void line(Point from, Point to, const Paint& paint, const Attributes& extra = {});
  void polyline(const std::vector<Point>& points, const Paint& paint, const Attributes& extra = {});
  void polygon(const std::vector<Point>& points, const Paint& paint, const Attributes& extra = {});
  void circle(Point centre, double radius, const Paint& paint, const Attributes& extra = {});
  // A path from its "d" data, for arrowheads and markers; `d` is written as given.
  void path(const std::string& d, const Paint& paint, const Attributes& extra = {});
  void text(Point at, const std::string& content, const TextStyle& style, const Attributes& extra = {});

  // Groups nest; every open_group needs its close_group before finish().
  void open_group(const Attributes& attributes);
  void close_group();
  // A clipping rectangle that later elements can name as clip-path="url(#id)".
  void define_clip(const std::string& id, double x, double y, double width, double height);

  // The whole document. Any group still open is closed.
  std::string finish();

 private:
  static bool finite_all(std::initializer_list<double> values);
  void open_element(const std::string& name);
  void write_paint(const Paint& paint);
  void write_extra(const Attributes& extra);
  void points_attribute(const std::vector<Point>& points);

  std::string out_;
  int depth_ = 0;
};

}  // namespace plot
