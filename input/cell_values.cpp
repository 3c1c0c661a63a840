#include "input/cell_values.h"

#include <cstdint>
#include <cstdlib>

namespace input {

namespace {

// The "C" locale's white space, skipped here so that no C runtime's own
// classification of other bytes (Shift_JIS lead bytes, 0xA0) comes into it.
const char* skip_white_space(const char* text) {
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\v' || *text == '\f' || *text == '\r') ++text;
  return text;
}

}  // namespace

int cell_integer(const char* text) {
  const long long value = std::strtoll(skip_white_space(text), nullptr, 10);
  return static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned long long>(value))));
}

double cell_real(const char* text) {
  const char* start = skip_white_space(text);
  char* end = nullptr;
  const double value = std::strtod(start, &end);
  // No number at all reads as +0.0, also where a C runtime returns -0.0 ("--1").
  return end == start ? 0.0 : value;
}

}  // namespace input
