#include "input/cell_values.h"

#include <cstdint>
#include <cstdlib>

namespace input {

namespace {

bool is_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The "C" locale's white space, skipped here so that no C runtime's own
// classification of other bytes (Shift_JIS lead bytes, 0xA0) comes into it.
const char* skip_white_space(const char* text) {
  while (is_white_space(*text)) ++text;
  return text;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

const char* skip_digits(const char* text) {
  while (is_digit(*text)) ++text;
  return text;
}

const char* skip_sign(const char* text) { return *text == '+' || *text == '-' ? text + 1 : text; }

// True when only white space follows.
bool only_white_space(const char* text) { return *skip_white_space(text) == '\0'; }

}  // namespace

int cell_integer(const char* text) {
  const long long value = std::strtoll(skip_white_space(text), nullptr, 10);
  return static_cast<int>(
      static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned long long>(value))));
}

double cell_real(const char* text) {
  const char* start = skip_white_space(text);
  char* end = nullptr;
  const double value = std::strtod(start, &end);
  // No number at all reads as +0.0, also where a C runtime returns -0.0 ("--1").
  return end == start ? 0.0 : value;
}

bool is_blank_cell(const char* text) { return only_white_space(text); }

bool reads_as_plain_integer(const char* text) {
  if (is_blank_cell(text)) return true;
  const char* digits = skip_sign(skip_white_space(text));
  const char* end = skip_digits(digits);
  if (end == digits || !only_white_space(end)) return false;
  // More than ten significant digits lie beyond 32 bits whatever they are,
  // and could saturate the 64-bit conversion that the range check uses.
  const char* significant = digits;
  while (*significant == '0' && significant + 1 < end) ++significant;
  if (end - significant > 10) return false;
  const long long value = std::strtoll(skip_white_space(text), nullptr, 10);
  return value >= INT32_MIN && value <= INT32_MAX;
}

bool reads_as_plain_real(const char* text) {
  if (is_blank_cell(text)) return true;
  const char* whole = skip_sign(skip_white_space(text));
  const char* end = skip_digits(whole);
  bool has_digits = end != whole;
  if (*end == '.') {
    const char* fraction = end + 1;
    end = skip_digits(fraction);
    has_digits = has_digits || end != fraction;
  }
  if (!has_digits) return false;
  if (*end == 'e' || *end == 'E') {
    const char* exponent = skip_sign(end + 1);
    end = skip_digits(exponent);
    if (end == exponent) return false;
  }
  return only_white_space(end);
}

}  // namespace input
