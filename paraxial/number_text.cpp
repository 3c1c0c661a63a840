/*
 * Formats a double independently of the locale; the longest finite result has 24 characters, so 32
 * are enough.
 */
#include "paraxial/number_text.h"

#include <charconv>
#include <cmath>

namespace paraxial {

std::string shortest_text(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char text[32];
  const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

}  // namespace paraxial
