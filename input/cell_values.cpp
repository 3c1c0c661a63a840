#include "input/cell_values.h"

#include <cstdint>
#include <cstdlib>

namespace input {

int cell_integer(const char* text) {
  const long long value = std::strtoll(text, nullptr, 10);
  return static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned long long>(value))));
}

double cell_real(const char* text) { return std::strtod(text, nullptr); }

}  // namespace input
