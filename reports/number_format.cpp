#include "reports/number_format.h"

#include <cmath>
#include <cstdio>

namespace reports {

namespace {

const char* non_finite_text(NumberFormat format, double value) {
  const bool upper = format == NumberFormat::Exponent || format == NumberFormat::General;
  if (std::isnan(value)) return upper ? "NAN" : "nan";
  if (value < 0) return upper ? "-INF" : "-inf";
  return upper ? "INF" : "inf";
}

const char* printf_format(NumberFormat format) {
  switch (format) {
    case NumberFormat::Fixed: return "%f";
    case NumberFormat::FixedWidth10: return "%10.6f";
    case NumberFormat::Exponent: return "%E";
    case NumberFormat::General: return "%G";
  }
  return "%f";
}

}  // namespace

void append_number(std::string& out, NumberFormat format, double value) {
  if (!std::isfinite(value)) {
    const std::string text = non_finite_text(format, value);
    if (format == NumberFormat::FixedWidth10 && text.size() < 10) out.append(10 - text.size(), ' ');
    out += text;
    return;
  }
  // The largest fixed-point double has 309 integer digits: 330 bytes hold any piece.
  char piece[400];
  const int length = std::snprintf(piece, sizeof piece, printf_format(format), value);
  if (length > 0) out.append(piece, static_cast<std::size_t>(length < static_cast<int>(sizeof piece) ? length : static_cast<int>(sizeof piece) - 1));
}

void append_integer(std::string& out, int value) {
  char piece[16];
  const int length = std::snprintf(piece, sizeof piece, "%d", value);
  if (length > 0) out.append(piece, static_cast<std::size_t>(length));
}

}  // namespace reports
