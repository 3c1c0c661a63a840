/*
 * Estimates a label's pixel box from its text, size and anchor, with y growing downward, and tests
 * such boxes against each other. Placement is greedy: a kept box is never moved or dropped, so
 * labels offered earlier win.
 */
#include "plot/draw/text_boxes.h"

namespace plot {

namespace {

// Space left between two labels, px.
constexpr double kLabelGap = 1.0;

}  // namespace

double estimated_text_width(const std::string& text, double size, bool bold) {
  const double ascii = bold ? 0.71 : 0.64;
  double ems = 0.0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Continuation bytes (0x80 to 0xBF) add nothing, so "A" and one three-byte character at size
    // 10 give (0.64 + 1.0) * 10 = 16.4.
    if (byte < 0x80) ems += ascii;
    else if (byte >= 0xC0) ems += 1.0;  // the first byte of a UTF-8 sequence
  }
  return ems * size;
}

TextBox text_box(Point at, const std::string& text, const TextStyle& style) {
  const double width = estimated_text_width(text, style.size, style.bold);
  double left = at.x;
  if (style.anchor == Anchor::Middle) left -= width / 2.0;
  if (style.anchor == Anchor::End) left -= width;
  return {left, at.y - 0.8 * style.size, left + width, at.y + 0.25 * style.size};
}

bool boxes_overlap(const TextBox& a, const TextBox& b, double gap) {
  return a.left - gap < b.right + gap && b.left - gap < a.right + gap && a.top - gap < b.bottom + gap &&
         b.top - gap < a.bottom + gap;
}

bool LabelPlacer::place(const TextBox& box) {
  for (const TextBox& other : placed_) {
    // Both boxes grow, so half the gap each adds up to the full gap.
    if (boxes_overlap(box, other, kLabelGap / 2.0)) return false;
  }
  placed_.push_back(box);
  return true;
}

}  // namespace plot
