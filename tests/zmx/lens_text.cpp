/*
 * Builds the lens texts the tests start from: one complete singlet, an exactly-once replacement to
 * vary it, and a widening to UTF-16.
 */
#include "zmx/lens_text.h"

#include <stdexcept>

namespace zmx_test {

std::string singlet_text() {
  return "VERS 1\n"
         "MODE SEQ\n"
         "NAME singlet\n"
         "UNIT MM X W X CM MR CPMM\n"
         "ENPD 10\n"
         "GCAT SCHOTT\n"
         "FTYP 0 0 1 1 0 0 0\n"
         "XFLN 0\n"
         "YFLN 0\n"
         "WAVM 1 0.58756180000000002 1\n"
         "PWAV 1\n"
         "SURF 0\n"
         "  TYPE STANDARD\n"
         "  CURV 0.0\n"
         "  DISZ INFINITY\n"
         "SURF 1\n"
         "  STOP\n"
         "  TYPE STANDARD\n"
         "  CURV 0.02\n"
         "  DISZ 4\n"
         "  GLAS N-BK7 0 0 1.5 40\n"
         "SURF 2\n"
         "  TYPE STANDARD\n"
         "  CURV -0.02\n"
         "  DISZ 48\n"
         "SURF 3\n"
         "  TYPE STANDARD\n"
         "  CURV 0\n"
         "  DISZ 0\n";
}

std::string replaced(const std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  // Searching again from at + 1 also finds an overlapping second match. Throwing on none or
  // several keeps a test from running on an unchanged or wrongly changed lens.
  if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) {
    throw std::runtime_error("\"" + from + "\" is not in the lens text exactly once");
  }
  return text.substr(0, at) + to + text.substr(at + from.size());
}

std::string utf16le(const std::string& ascii, bool with_mark) {
  std::string out = with_mark ? std::string("\xFF\xFE", 2) : std::string();
  for (const char c : ascii) {
    // Each byte becomes one unit, so "\xD8" gives U+00D8, while a character of several UTF-8 bytes
    // would come out as several units.
    out += c;
    out += '\0';
  }
  return out;
}

}  // namespace zmx_test
