// Where a text lands on the picture, estimated from its font size, so that
// labels can be kept from overlapping without a font at hand.
#pragma once

#include <string>
#include <vector>

#include "plot/draw/svg_writer.h"

namespace plot {

// The width of `text` in the pictures' font (DejaVu Sans), taken wide: 0.64
// em for every ASCII character (bold 0.71), as wide as its digits and more
// than its average letter, and a full em for any other character (a Japanese
// one, for instance). Only a few very wide letters (m, w) are wider.
double estimated_text_width(const std::string& text, double size, bool bold);

struct TextBox {
  double left;
  double top;
  double right;
  double bottom;
};

// The box of `text` drawn at `at` with `style` (not rotated): from the
// ascender (0.8 em above the baseline) to the descender (0.25 em below).
TextBox text_box(Point at, const std::string& text, const TextStyle& style);

// The two boxes, each grown by `gap` on every side, share an area.
bool boxes_overlap(const TextBox& a, const TextBox& b, double gap);

// Labels that may not overlap: each is kept only where it overlaps none
// kept before it.
class LabelPlacer {
 public:
  // Keeps the box and returns true when it is clear of every kept one.
  bool place(const TextBox& box);

 private:
  std::vector<TextBox> placed_;
};

}  // namespace plot
