// The number conversions of the report, identical on every platform.
//
// Finite values are written exactly as the C library's printf writes them in
// the C locale (through std::to_chars, which needs no buffer parsing and no
// locale, and is several times faster). Values that are not
// finite are written by the engine itself, so that no C runtime's spelling
// reaches the report: not-a-number as "nan" (fixed point) or "NAN" (exponent
// and general forms), never signed; infinities as "inf"/"-inf" or
// "INF"/"-INF"; "%10.6f" right-aligns them in its field of 10.
#pragma once

#include <string>

namespace reports {

enum class NumberFormat {
  Fixed,         // "%f"
  FixedWidth10,  // "%10.6f"
  Exponent,      // "%E"
  General,       // "%G"
};

// The room that the longest text of one number needs (the largest
// fixed-point double has 309 integer digits).
constexpr int kNumberTextCapacity = 400;

// Appends the formatted value to `out`, whole however long it is.
void append_number(std::string& out, NumberFormat format, double value);

// Writes the formatted value at `out`, which has room for
// kNumberTextCapacity bytes, and returns the end of the text (for rows put
// together in a buffer of their own).
char* write_number(char* out, NumberFormat format, double value);

// Appends "%d".
void append_integer(std::string& out, int value);

}  // namespace reports
