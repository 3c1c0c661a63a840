/*
 * Formats doubles through snprintf into a 64-byte buffer, so a result has at most 63 characters;
 * svg_number trims what format_number returns.
 */
#include "plot/draw/picture_numbers.h"

#include <cstdio>

namespace plot {

std::string format_number(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

std::string svg_number(double value) {
  std::string s = format_number("%.3f", value);
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  // -0.0004 prints as "-0.000" and is trimmed to "-0", which this step turns into "0".
  if (s == "-0") s = "0";
  return s;
}

std::string fixed_number(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace plot
