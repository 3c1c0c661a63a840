#include "reports/number_format.h"

#include <charconv>
#include <cmath>

namespace reports {

namespace {

const char* non_finite_text(NumberFormat format, double value) {
  const bool upper = format == NumberFormat::Exponent || format == NumberFormat::General;
  if (std::isnan(value)) return upper ? "NAN" : "nan";
  if (value < 0) return upper ? "-INF" : "-inf";
  return upper ? "INF" : "inf";
}

// The largest fixed-point double has 309 integer digits: 330 bytes hold any piece.
constexpr int kPieceCapacity = 400;

// The C conversion's text for a finite value: std::to_chars with the
// conversion's precision is exact (correctly rounded from the binary value,
// ties to even, as glibc's printf), and writes the same digits, signs and
// exponents as "%.6f", "%.6e" and "%.6g" in the C locale.
int convert_finite(char* piece, NumberFormat format, double value) {
  char* const end = piece + kPieceCapacity;
  std::to_chars_result result{};
  switch (format) {
    case NumberFormat::Fixed:
    case NumberFormat::FixedWidth10: result = std::to_chars(piece, end, value, std::chars_format::fixed, 6); break;
    case NumberFormat::Exponent: result = std::to_chars(piece, end, value, std::chars_format::scientific, 6); break;
    case NumberFormat::General: result = std::to_chars(piece, end, value, std::chars_format::general, 6); break;
  }
  const int length = static_cast<int>(result.ptr - piece);
  if (format == NumberFormat::Exponent || format == NumberFormat::General) {
    for (int k = 0; k < length; ++k) {
      if (piece[k] == 'e') piece[k] = 'E';
    }
  }
  return length;
}

}  // namespace

void append_number(std::string& out, NumberFormat format, double value) {
  if (!std::isfinite(value)) {
    const std::string text = non_finite_text(format, value);
    if (format == NumberFormat::FixedWidth10 && text.size() < 10) out.append(10 - text.size(), ' ');
    out += text;
    return;
  }
  char piece[kPieceCapacity];
  const int length = convert_finite(piece, format, value);
  if (format == NumberFormat::FixedWidth10 && length < 10) out.append(static_cast<std::size_t>(10 - length), ' ');
  out.append(piece, static_cast<std::size_t>(length));
}

void append_integer(std::string& out, int value) {
  char piece[16];
  const std::to_chars_result result = std::to_chars(piece, piece + sizeof piece, value);
  out.append(piece, result.ptr);
}

}  // namespace reports
