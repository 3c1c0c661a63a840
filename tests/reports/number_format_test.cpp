// The report's number conversions: exactly printf's text for finite values, the engine's
// own fixed spelling for values that are not finite, and pieces of any length.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "reports/number_format.h"
#include "support/number_samples.h"

namespace {

using reports::NumberFormat;

// The returned text is both the label in failure messages and the format string that
// reference_text hands to snprintf, so each must stay a valid conversion taking exactly one
// double. The widths and precisions here define what the engine's output is compared with.
const char* name_of(NumberFormat format) {
  switch (format) {
    case NumberFormat::Fixed: return "%f";
    case NumberFormat::FixedWidth10: return "%10.6f";
    case NumberFormat::Exponent: return "%E";
    case NumberFormat::General: return "%G";
  }
  return "?";
}

// Starts from an empty string, so the result is exactly the piece that append_number adds, padding
// included.
std::string formatted(NumberFormat format, double value) {
  std::string out;
  reports::append_number(out, format, value);
  return out;
}

// The expected text is compared whole, so leading spaces and the sign are part of it.
struct FormatCase {
  NumberFormat format;
  double value;
  const char* expected;
};

// Its sign bit is clear, so -kNan in the tables below is the same not-a-number with the sign bit
// set.
const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The General rows sit on both sides of %G's switch to an exponent: 0.0001 (exponent -4) and
// 123456 (exponent 5) stay plain, while 0.00001 and 1234567 do not. The last one also shows
// rounding to six significant digits, 1.23457E+06.
TEST(NumberFormat, EveryConversionOfOrdinaryAndSpecialValues) {
  const FormatCase cases[] = {
      // Ordinary values.
      {NumberFormat::Fixed, 1.5, "1.500000"},
      {NumberFormat::Fixed, -2.25, "-2.250000"},
      {NumberFormat::Fixed, 0.0, "0.000000"},
      {NumberFormat::Fixed, 1e-7, "0.000000"},
      {NumberFormat::Fixed, 123456789.125, "123456789.125000"},
      {NumberFormat::FixedWidth10, 1.5, "  1.500000"},
      {NumberFormat::FixedWidth10, -12.5, "-12.500000"},
      {NumberFormat::FixedWidth10, 1234.5, "1234.500000"},  // wider than the field: not cut
      {NumberFormat::Exponent, 0.00123456, "1.234560E-03"},
      {NumberFormat::Exponent, 587.6, "5.876000E+02"},
      {NumberFormat::Exponent, 0.0, "0.000000E+00"},
      {NumberFormat::Exponent, -1e300, "-1.000000E+300"},
      {NumberFormat::General, 0.0001, "0.0001"},
      {NumberFormat::General, 0.00001, "1E-05"},
      {NumberFormat::General, 123456.0, "123456"},
      {NumberFormat::General, 1234567.0, "1.23457E+06"},
      {NumberFormat::General, 2.5, "2.5"},
      {NumberFormat::General, 100.0, "100"},
      {NumberFormat::General, -0.000123456789, "-0.000123457"},
      // A negative zero keeps its sign.
      {NumberFormat::Fixed, -0.0, "-0.000000"},
      {NumberFormat::FixedWidth10, -0.0, " -0.000000"},
      {NumberFormat::Exponent, -0.0, "-0.000000E+00"},
      {NumberFormat::General, -0.0, "-0"},
      // Not-a-number is never signed, lower case in the fixed forms.
      {NumberFormat::Fixed, kNan, "nan"},
      {NumberFormat::FixedWidth10, kNan, "       nan"},
      {NumberFormat::Exponent, kNan, "NAN"},
      {NumberFormat::General, kNan, "NAN"},
      {NumberFormat::Fixed, -kNan, "nan"},
      {NumberFormat::FixedWidth10, -kNan, "       nan"},
      {NumberFormat::Exponent, -kNan, "NAN"},
      {NumberFormat::General, -kNan, "NAN"},
      // Infinities keep their sign.
      {NumberFormat::Fixed, kInf, "inf"},
      {NumberFormat::FixedWidth10, kInf, "       inf"},
      {NumberFormat::Exponent, kInf, "INF"},
      {NumberFormat::General, kInf, "INF"},
      {NumberFormat::Fixed, -kInf, "-inf"},
      {NumberFormat::FixedWidth10, -kInf, "      -inf"},
      {NumberFormat::Exponent, -kInf, "-INF"},
      {NumberFormat::General, -kInf, "-INF"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(formatted(c.format, c.value), c.expected) << name_of(c.format) << " of " << c.value;
  }
}

TEST(NumberFormat, NanOfEitherSignBitAndAnyPayloadIsWrittenAlike) {
  // copysign sets the sign bit directly; the assertion after it makes sure the loop really tests a
  // negative not-a-number.
  const double negative_nan = std::copysign(kNan, -1.0);
  ASSERT_TRUE(std::signbit(negative_nan));
  // 0.0 times infinity is already not-a-number, and the sum and the root carry it on.
  const double computed_nan = std::sqrt(-1.0 + 0.0 * kInf);  // whatever sign the hardware gives
  for (double nan : {negative_nan, computed_nan, std::nan("7")}) {
    EXPECT_EQ(formatted(NumberFormat::Fixed, nan), "nan");
    EXPECT_EQ(formatted(NumberFormat::FixedWidth10, nan), "       nan");
    EXPECT_EQ(formatted(NumberFormat::Exponent, nan), "NAN");
    EXPECT_EQ(formatted(NumberFormat::General, nan), "NAN");
  }
}

// Fixed point of a huge magnitude prints every integer digit, far beyond the
// 255 bytes of one line piece; nothing is cut and nothing overruns.
TEST(NumberFormat, HugeFixedPointValuesAreWrittenWhole) {
  // The longest text is that of -DBL_MAX, 1 + 309 + 7 = 317 characters, which fits the 512-byte
  // reference with its terminator.
  for (double value : {1e300, -1e300, DBL_MAX, -DBL_MAX}) {
    char reference[512];
    const int length = std::snprintf(reference, sizeof reference, "%f", value);
    // snprintf returns the length the whole text needs, even if it had to cut it. The lower bound
    // proves that the value is long enough for this test, the upper one that the reference is
    // complete.
    ASSERT_GT(length, 255);
    ASSERT_LT(length, static_cast<int>(sizeof reference));
    EXPECT_EQ(formatted(NumberFormat::Fixed, value), reference) << value;
    // A width of 10 is a minimum, so it adds nothing to text this long and the plain %f reference
    // serves both forms.
    EXPECT_EQ(formatted(NumberFormat::FixedWidth10, value), reference) << value;
  }
  const std::string max = formatted(NumberFormat::Fixed, -DBL_MAX);
  EXPECT_EQ(max.size(), 1u + 309u + 7u);  // sign, 309 digits, ".000000"
  EXPECT_EQ(max.substr(0, 6), "-17976");
  EXPECT_EQ(max.substr(max.size() - 7), ".000000");
  EXPECT_EQ(formatted(NumberFormat::Fixed, 1e300).substr(0, 1), "1");
  EXPECT_EQ(formatted(NumberFormat::Fixed, 1e300).size(), 301u + 7u);
}

// The field width counts from the start of the piece, not of the line: the not-a-number gets its
// seven spaces after the tab, whatever stands before it.
TEST(NumberFormat, AppendsAfterWhatIsAlreadyThere) {
  std::string line = "X\t";
  reports::append_number(line, NumberFormat::Fixed, 2.0);
  line += '\t';
  reports::append_number(line, NumberFormat::FixedWidth10, kNan);
  line += '\t';
  reports::append_integer(line, -3);
  EXPECT_EQ(line, "X\t2.000000\t       nan\t-3");
}

// INT_MIN is the edge case: its magnitude, 2147483648, does not fit an int, so a conversion that
// negates the int first would overflow.
TEST(NumberFormat, Integers) {
  const std::pair<int, const char*> cases[] = {
      {0, "0"}, {7, "7"}, {-7, "-7"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
  for (const auto& c : cases) {
    std::string out;
    reports::append_integer(out, c.first);
    EXPECT_EQ(out, c.second);
  }
}

}  // namespace

namespace {

// What printf writes, with the engine's own spelling for values that are
// not finite.
std::string reference_text(NumberFormat format, double value) {
  // Not-a-number is settled before snprintf is asked, because C libraries differ in how they spell
  // it and may print a sign.
  if (std::isnan(value)) {
    const char* nan = format == NumberFormat::FixedWidth10 ? "       nan"
                      : format == NumberFormat::Fixed      ? "nan"
                                                           : "NAN";
    return nan;
  }
  char piece[512];
  if (std::isinf(value)) {
    const bool upper = format == NumberFormat::Exponent || format == NumberFormat::General;
    // The infinity is passed as a string, so %10s right-aligns it as the number would be: "-inf"
    // gets six spaces in front.
    std::snprintf(piece, sizeof piece, format == NumberFormat::FixedWidth10 ? "%10s" : "%s",
                  value < 0 ? (upper ? "-INF" : "-inf") : (upper ? "INF" : "inf"));
    return piece;
  }
  std::snprintf(piece, sizeof piece, name_of(format), value);
  return piece;
}

TEST(NumberFormat, AgreesWithPrintfOverSeededValuesOfEveryKind) {
  test_support::NumberSamples samples(20240612);
  long long mismatches = 0;
  for (int i = 0; i < 300000; ++i) {
    const double value = samples.next();
    for (NumberFormat format :
         {NumberFormat::Fixed, NumberFormat::FixedWidth10, NumberFormat::Exponent, NumberFormat::General}) {
      const std::string expected = reference_text(format, value);
      const std::string actual = formatted(format, value);
      // The count goes up only when the texts differ, since && stops at the first false part. Ten
      // mismatches are reported in full and later ones are only counted; hexfloat shows the exact
      // value, which rounded decimals could hide.
      if (actual != expected && ++mismatches <= 10) {
        ADD_FAILURE() << name_of(format) << " of " << std::hexfloat << value << ": " << actual << " instead of "
                      << expected;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace

namespace {

// The fixed-point conversion's integer path against printf, over four
// million values chosen for it (ties, carries, tiny values, its upper end);
// bench_speed_gains_benchmark --fixed runs the long comparison.
TEST(NumberFormat, FixedPointAgreesWithPrintfOverMillionsOfValues) {
  test_support::FixedPointSamples samples(43);
  long long mismatches = 0;
  char expected[512];
  for (int i = 0; i < 4000000; ++i) {
    const double value = samples.next();
    // Even turns test %f and odd turns %10.6f, two million each, so a given sample is checked in
    // one form only.
    const bool padded = (i & 1) != 0;
    // Compared with snprintf directly, without reference_text's spelling for special values, so
    // the samples have to be finite.
    std::snprintf(expected, sizeof expected, padded ? "%10.6f" : "%f", value);
    const std::string actual = formatted(padded ? NumberFormat::FixedWidth10 : NumberFormat::Fixed, value);
    if (actual != expected && ++mismatches <= 10) {
      ADD_FAILURE() << (padded ? "%10.6f" : "%f") << " of " << std::hexfloat << value << ": " << actual
                    << " instead of " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(NumberFormat, FixedPointTiesRoundToEven) {
  const FormatCase cases[] = {
      {NumberFormat::Fixed, 0.0078125, "0.007812"},             // 1/128: ...2.5 millionths, down to even
      {NumberFormat::Fixed, 0.0234375, "0.023438"},             // 3/128: ...7.5, up to even
      {NumberFormat::Fixed, -1.9921875, "-1.992188"},           // -255/128
      {NumberFormat::Fixed, 4.76837158203125e-07, "0.000000"},  // 2^-21, under half a millionth
      {NumberFormat::Fixed, 9.5367431640625e-07, "0.000001"},   // 2^-20
      {NumberFormat::Fixed, 0x1p42, "4398046511104.000000"},
      {NumberFormat::Fixed, 0x1p43, "8796093022208.000000"},  // past the integer path
      {NumberFormat::FixedWidth10, 0.9999995, "  1.000000"},
      {NumberFormat::FixedWidth10, -4.9e-324, " -0.000000"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(formatted(c.format, c.value), c.expected) << name_of(c.format) << " of " << c.value;
    // Checks the same output against printf too, so a handwritten expectation that disagrees with
    // the C library cannot pass.
    EXPECT_EQ(formatted(c.format, c.value), reference_text(c.format, c.value));
  }
}

}  // namespace
