// Integer and real values of a cell's text: the atoi and atof conversions of
// the "C" locale, which is the only locale the engine ever runs in.
#include "input/cell_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

struct IntegerCase {
  const char* text;
  int value;
};

TEST(CellInteger, ReadsAsAtoi) {
  const IntegerCase cases[] = {
      {"", 0},
      {"12", 12},
      {"  12 ", 12},
      {" \f\v\r\n12", 12},  // every C white-space byte a cell can hold
      {"-7", -7},
      {"+3", 3},
      {"- 5", 0},  // nothing may stand between the sign and the digits
      {"12abc", 12},
      {"1,5", 1},
      {"1.9", 1},  // no rounding
      {"1.5e2", 1},
      {"abc", 0},
      {"0x1A", 0},  // decimal only
      {"007", 7},
      {"\x82\x50", 0},  // a full-width Shift_JIS digit is not a digit
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      // Beyond 32 bits the low 32 bits of the 64-bit value remain, as
      // glibc's atoi gives them.
      {"2147483648", -2147483647 - 1},
      {"4294967298", 2},
      {"-4294967297", -1},
      // Beyond 64 bits the conversion saturates first.
      {"99999999999999999999", -1},
      {"-99999999999999999999", 0},
  };
  for (const IntegerCase& c : cases) EXPECT_EQ(input::cell_integer(c.text), c.value) << '"' << c.text << '"';
}

struct RealCase {
  const char* text;
  double value;
};

// Equal to the last bit, NaN included (any NaN matches a NaN).
bool same_bits(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(CellReal, ReadsAsAtofInTheCLocale) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const RealCase cases[] = {
      {"", 0.0},
      {"  12 ", 12.0},
      {"1,5", 1.0},  // "," is not the decimal point
      {"1.5e2", 150.0},
      {"1.5E+2", 150.0},
      {"2.5e-3", 2.5e-3},
      {"0.1", 0.1},
      {".5", 0.5},
      {"5.", 5.0},
      {"-0", -0.0},
      {"+.25", 0.25},
      {"1e", 1.0},  // an incomplete exponent is not part of the number
      {"1e+", 1.0},
      {"e5", 0.0},
      {"1.5.6", 1.5},
      {"abc", 0.0},
      {"-9.6300E-04", -9.6300E-04},
      {"2.2250738585072011e-308", 2.2250738585072011e-308},
      {"4.9e-324", 4.9e-324},
      {"1e-400", 0.0},
      {"1e400", inf},
      {"-1e400", -inf},
      // The C99 forms: infinity, not-a-number and hexadecimal.
      {"inf", inf},
      {"-Infinity", -inf},
      {"INFINITE", inf},  // "INFINIT" is not "INFINITY": only "INF" is read
      {"nan", nan},
      {"NAN(123)", nan},
      {"-nan", nan},
      {"0x1A", 26.0},
      {"0x1p-2", 0.25},
      {"-0X.8", -0.5},
      {"0x", 0.0},
  };
  for (const RealCase& c : cases) {
    EXPECT_TRUE(same_bits(input::cell_real(c.text), c.value))
        << '"' << c.text << "\" reads as " << input::cell_real(c.text) << ", expected " << c.value;
  }
  EXPECT_TRUE(std::signbit(input::cell_real("-0")));
}

// Which texts read as they look. Blank cells are how a spreadsheet writes an
// empty cell: plain. Everything else must be wholly a number of the cell's
// kind; each case says how it reads otherwise.
struct PlainCase {
  const char* text;
  bool plain_integer;
  bool plain_real;
};

TEST(CellText, ReadsAsItLooksOnlyWhenWhollyANumber) {
  const PlainCase cases[] = {
      {"", true, true},
      {"   ", true, true},
      {"12", true, true},
      {"  12 ", true, true},
      {"+3", true, true},
      {"-7", true, true},
      {"007", true, true},
      {"2147483647", true, true},
      {"-2147483648", true, true},
      {"00000000000000000000042", true, true},  // leading zeros are not significant
      {"2147483648", false, true},              // a count beyond 32 bits keeps only its low bits
      {"-2147483649", false, true},
      {"99999999999999999999", false, true},
      {"1.0", false, true},  // a count reads as 1
      {"1e3", false, true},  // a count reads as 1
      {"1.5", false, true},
      {".5", false, true},
      {"5.", false, true},
      {"-9.6300E-04", false, true},
      {"1e400", false, true},  // a number, if too large: reads as infinity
      {"1,5", false, false},   // a decimal comma reads as 1
      {"12mm", false, false},  // a unit
      {"12 mm", false, false},
      {"\"3\"", false, false},  // quotes read as 0
      {"\xEF\xBB\xBF"
       "1",
       false, false},               // a UTF-8 byte-order mark reads as 0
      {"1\x82\x4f", false, false},  // a stray Shift_JIS byte pair
      {"- 5", false, false},
      {"1e", false, false},
      {"1e+", false, false},
      {"1.5.6", false, false},
      {".", false, false},
      {"-", false, false},
      {"abc", false, false},
      {"inf", false, false},
      {"nan", false, false},
      {"0x1A", false, false},  // hexadecimal reads as 26 in a real cell, 0 in a count
  };
  for (const PlainCase& c : cases) {
    EXPECT_EQ(input::reads_as_plain_integer(c.text), c.plain_integer) << '"' << c.text << '"';
    EXPECT_EQ(input::reads_as_plain_real(c.text), c.plain_real) << '"' << c.text << '"';
  }
}

}  // namespace
