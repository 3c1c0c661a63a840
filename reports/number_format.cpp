#include "reports/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace reports {

namespace {

const char* non_finite_text(NumberFormat format, double value) {
  const bool upper = format == NumberFormat::Exponent || format == NumberFormat::General;
  if (std::isnan(value)) return upper ? "NAN" : "nan";
  if (value < 0) return upper ? "-INF" : "-inf";
  return upper ? "INF" : "inf";
}

constexpr int kPieceCapacity = kNumberTextCapacity;

__extension__ typedef unsigned __int128 Wide;

// "%.6f" of a finite value below 2^43 in magnitude, by integer arithmetic: the
// value is m * 2^-s exactly (m the 53-bit significand), so m * 10^6 / 2^s,
// rounded to the nearest integer with ties to even, is the value in
// millionths exactly as printf rounds it; written as integer part, point and
// six digits. 2^43 bounds the millionths below 2^63. Returns the length, or
// 0 for a value it does not take (larger ones go to std::to_chars).
int convert_fixed_exactly(char* piece, double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased_exponent = static_cast<int>((bits >> 52) & 0x7ff);
  if (biased_exponent >= 1023 + 43) return 0;
  std::uint64_t significand = bits & ((std::uint64_t{1} << 52) - 1);
  int shift = 1074;  // value = significand * 2^-shift
  if (biased_exponent != 0) {
    significand |= std::uint64_t{1} << 52;
    shift = 1075 - biased_exponent;
  }
  std::uint64_t millionths = 0;
  // Below 2^-74 * 2^53 / 10^6 the value is under half a millionth: 0.
  if (shift < 74) {
    const Wide scaled = static_cast<Wide>(significand) * 1000000u;
    millionths = static_cast<std::uint64_t>(scaled >> shift);
    const Wide remainder = scaled - (static_cast<Wide>(millionths) << shift);
    const Wide half = static_cast<Wide>(1) << (shift - 1);
    if (remainder > half || (remainder == half && (millionths & 1) != 0)) ++millionths;
  }
  char* out = piece;
  if ((bits >> 63) != 0) *out++ = '-';
  out = std::to_chars(out, piece + kPieceCapacity, millionths / 1000000).ptr;
  *out++ = '.';
  std::uint32_t fraction = static_cast<std::uint32_t>(millionths % 1000000);
  for (int k = 5; k >= 0; --k) {
    out[k] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  return static_cast<int>(out + 6 - piece);
}

// The C conversion's text for a finite value: the fixed point of the report's
// values by convert_fixed_exactly, the rest by std::to_chars, which with the
// conversion's precision is exact (correctly rounded from the binary value,
// ties to even, as glibc's printf), and writes the same digits, signs and
// exponents as "%.6f", "%.6e" and "%.6g" in the C locale.
int convert_finite(char* piece, NumberFormat format, double value) {
  char* const end = piece + kPieceCapacity;
  std::to_chars_result result{};
  switch (format) {
    case NumberFormat::Fixed:
    case NumberFormat::FixedWidth10: {
      const int length = convert_fixed_exactly(piece, value);
      if (length > 0) return length;
      result = std::to_chars(piece, end, value, std::chars_format::fixed, 6);
      break;
    }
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

char* write_number(char* out, NumberFormat format, double value) {
  int length = 0;
  if (!std::isfinite(value)) {
    const char* const text = non_finite_text(format, value);
    length = static_cast<int>(std::strlen(text));
    std::memcpy(out, text, static_cast<std::size_t>(length));
  } else {
    length = convert_finite(out, format, value);
  }
  if (format == NumberFormat::FixedWidth10 && length < 10) {
    const int pad = 10 - length;
    std::memmove(out + pad, out, static_cast<std::size_t>(length));
    std::memset(out, ' ', static_cast<std::size_t>(pad));
    length = 10;
  }
  return out + length;
}

void append_number(std::string& out, NumberFormat format, double value) {
  char piece[kNumberTextCapacity];
  out.append(piece, write_number(piece, format, value));
}

void append_integer(std::string& out, int value) {
  char piece[16];
  const std::to_chars_result result = std::to_chars(piece, piece + sizeof piece, value);
  out.append(piece, result.ptr);
}

}  // namespace reports
