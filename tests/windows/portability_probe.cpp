// Prints what the engine's C-runtime-facing pieces give on this platform, so
// that the Linux and the Windows build can be compared line by line:
//
//   math    the results of sin, cos, sincos, tan, atan, asin, acos, pow, log
//           and log10 (one hash of the result bits per block of inputs)
//   cell    input::cell_real and input::cell_integer of many cell texts
//   format  reports::append_number in its four forms, and append_integer
//   raw     the C library's own strtod and snprintf on the same texts and
//           values; for information only, the engine does not depend on it
//
// Every input is generated from a fixed seed, so both builds see the same.
//
//   portability_probe OUTPUT [SHEET...]
//
// writes the lines to OUTPUT (bytes, "\n" line ends) and adds every cell of
// each SHEET (a tab-separated file) to the cell texts. With --math-block N it
// prints every result of math block N instead of the hashes, to find the
// input behind a differing hash; --math-only leaves out the other sections,
// and --sse2 makes the Windows build use the SSE2 variant of its math
// functions (on Linux the C library's choice is made from outside).
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "input/cell_values.h"
#include "reports/number_format.h"

#ifdef _WIN32
// The Windows build's math functions (platform/glibc_math/dispatch.c).
extern "C" int lens_glibc_math_variant(void);
extern "C" void lens_glibc_math_use_variant(int chosen);
#endif

namespace {

std::uint64_t bits_of(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

double from_bits(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Not-a-number's sign and payload never reach a report (it is written as
// "nan" or "NAN"), so every not-a-number counts as one.
std::uint64_t result_bits(double value) { return std::isnan(value) ? 0x7ff8000000000000ULL : bits_of(value); }

struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
  double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
};

struct Output {
  std::FILE* file;
  void line(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fputc('\n', file);
  }
};

std::string hex(std::uint64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "%016" PRIx64, value);
  return text;
}

std::string hex_bytes(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (const unsigned char c : bytes) {
    text += digits[c >> 4];
    text += digits[c & 15];
  }
  return text.empty() ? "-" : text;
}

// ---------------------------------------------------------------- math

// Inputs spread over what a lens computation meets (small angles, direction
// cosines near 1, powers of ratios) and over every bit pattern.
void math_input(Random& random, long index, double& x, double& y) {
  switch (index % 6) {
    case 0:
      x = from_bits(random.next());
      y = from_bits(random.next());
      break;
    case 1:
      x = random.unit() * 4 - 2;
      y = random.unit() * 20 - 10;
      break;
    case 2:
      x = random.unit() * 0.2 - 0.1;
      y = static_cast<double>(random.below(13) - 6);
      break;
    case 3:
      x = std::ldexp(random.unit() + 0.5, random.below(80) - 60) * ((random.next() & 1) ? -1 : 1);
      y = random.unit() * 4;
      break;
    case 4:
      x = 1 - std::ldexp(random.unit(), -random.below(40));
      y = random.unit() * 2 - 1;
      break;
    default:
      x = (random.unit() * 2 - 1) * std::ldexp(1.0, random.below(64));
      y = std::ldexp(random.unit(), random.below(12)) * ((random.next() & 1) ? -1 : 1);
      break;
  }
}

// The function tables kept one row a line.
// clang-format off
void math_section(Output& out, long inputs, long detail_block) {
  const char* names[] = {"sin", "cos", "sincos.sin", "sincos.cos", "tan", "atan", "asin", "acos", "pow", "log", "log10"};
  constexpr int kFunctions = 11;
  constexpr long kBlock = 4096;
  Random random{0x9e3779b97f4a7c15ULL};
  std::uint64_t hash[kFunctions];
  for (long block = 0; block * kBlock < inputs; ++block) {
    for (auto& h : hash) h = 1469598103934665603ULL;
    for (long i = block * kBlock; i < (block + 1) * kBlock && i < inputs; ++i) {
      double x, y;
      math_input(random, i, x, y);
      // Through volatile, so that nothing is folded at compile time.
      volatile double vx = x, vy = y;
      double s = 0, c = 0;
      const double angle = vx;
      s = std::sin(angle);
      c = std::cos(angle);  // GCC joins these two into one sincos call
      const double results[kFunctions] = {std::sin(static_cast<double>(vx)), std::cos(static_cast<double>(vx)), s, c,
                                          std::tan(static_cast<double>(vx)), std::atan(static_cast<double>(vx)),
                                          std::asin(static_cast<double>(vx)), std::acos(static_cast<double>(vx)),
                                          std::pow(static_cast<double>(vx), static_cast<double>(vy)),
                                          std::log(static_cast<double>(vx)), std::log10(static_cast<double>(vx))};
      for (int f = 0; f < kFunctions; ++f) {
        const std::uint64_t r = result_bits(results[f]);
        hash[f] = (hash[f] ^ r) * 1099511628211ULL;
        if (block == detail_block) {
          out.line(std::string("math ") + names[f] + " " + hex(bits_of(x)) +
                   (f == 8 ? " " + hex(bits_of(y)) : std::string()) + " -> " + hex(r));
        }
      }
    }
    if (detail_block < 0) {
      for (int f = 0; f < kFunctions; ++f) {
        out.line(std::string("math ") + names[f] + " block " + std::to_string(block) + " " + hex(hash[f]));
      }
    }
  }
}
// clang-format on

// ---------------------------------------------------------------- cell texts

// Decimal digits of a non-negative big integer (base 10^9 limbs, lowest first).
struct BigInteger {
  std::vector<std::uint32_t> limbs;
  explicit BigInteger(std::uint64_t value) {
    while (value > 0) {
      limbs.push_back(static_cast<std::uint32_t>(value % 1000000000));
      value /= 1000000000;
    }
  }
  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs) {
      const std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
      limb = static_cast<std::uint32_t>(product % 1000000000);
      carry = product / 1000000000;
    }
    while (carry > 0) {
      limbs.push_back(static_cast<std::uint32_t>(carry % 1000000000));
      carry /= 1000000000;
    }
  }
  std::string decimal() const {
    if (limbs.empty()) return "0";
    std::string text = std::to_string(limbs.back());
    for (std::size_t i = limbs.size() - 1; i-- > 0;) {
      char part[16];
      std::snprintf(part, sizeof part, "%09u", static_cast<unsigned>(limbs[i]));
      text += part;
    }
    return text;
  }
};

// The exact decimal value of mantissa * 2^exponent, as digits and a decimal
// exponent (value = digits * 10^decimal_exponent).
void exact_decimal(std::uint64_t mantissa, int exponent, std::string& digits, int& decimal_exponent) {
  BigInteger number(mantissa);
  decimal_exponent = 0;
  if (exponent >= 0) {
    for (int i = 0; i < exponent; ++i) number.multiply(2);
  } else {
    for (int i = 0; i < -exponent; ++i) number.multiply(5);
    decimal_exponent = exponent;
  }
  digits = number.decimal();
}

std::string scientific(const std::string& digits, int decimal_exponent) {
  // d.ddd...e(N): the exponent counts from the first digit.
  const int exponent = decimal_exponent + static_cast<int>(digits.size()) - 1;
  return digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : std::string()) + "e" +
         std::to_string(exponent);
}

// Texts that sit exactly on, just above and just below the midpoint of two
// neighbouring doubles: the cases that an inexact reader rounds wrongly.
void add_midpoints(std::vector<std::string>& texts, Random& random, int count) {
  for (int i = 0; i < count; ++i) {
    int binary_exponent;
    switch (i % 4) {
      case 0: binary_exponent = random.below(120) - 60; break;
      case 1: binary_exponent = random.below(2000) - 1000; break;
      case 2: binary_exponent = -1074 + random.below(60); break;  // subnormal and near
      default: binary_exponent = 960 + random.below(64); break;   // near the largest
    }
    std::uint64_t mantissa = (random.next() >> 11) | (1ULL << 52);
    if (binary_exponent < -1074 + 52 && (i % 4) == 2) mantissa >>= random.below(52);
    // Midpoint between mantissa and mantissa + 1 at this exponent.
    const std::uint64_t twice = 2 * mantissa + 1;
    std::string digits;
    int decimal_exponent;
    exact_decimal(twice, binary_exponent - 1 - 52, digits, decimal_exponent);
    if (digits.size() > 780) continue;
    texts.push_back(scientific(digits, decimal_exponent));
    texts.push_back(scientific(digits + "00000000000000000001", decimal_exponent - 20));
    std::string below = digits;
    std::size_t k = below.size();
    while (k > 0 && below[k - 1] == '0') below[--k] = '9';
    if (k > 0) {
      below[k - 1] = static_cast<char>(below[k - 1] - 1);
      texts.push_back(scientific(below + "9999999999", decimal_exponent - 10));
    }
  }
}

std::string random_digits(Random& random, int count) {
  std::string digits;
  for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + random.below(10));
  return digits;
}

void add_generated_numbers(std::vector<std::string>& texts, Random& random, int count) {
  const char* spaces[] = {"", "", "", " ", "  ", "\v", "\f", " \v\f "};
  const char* signs[] = {"", "", "+", "-"};
  const char* tails[] = {"", "", "", "x", ",5", " 1", "e", "e+", ".", "\x81\x40", "\xa0"};
  for (int i = 0; i < count; ++i) {
    std::string text = spaces[random.below(8)];
    text += signs[random.below(4)];
    const int shape = random.below(10);
    int whole = random.below(shape == 0 ? 400 : 12);
    int fraction = random.below(3) == 0 ? -1 : random.below(shape == 1 ? 400 : 12);
    if (whole == 0 && fraction <= 0) whole = 1;
    text += random_digits(random, whole);
    if (fraction >= 0) text += "." + random_digits(random, fraction);
    if (random.below(3) == 0) {
      text += random.below(2) ? "e" : "E";
      text += signs[random.below(4)];
      const int magnitude = random.below(4) == 0 ? random.below(5000) : random.below(330);
      text += std::to_string(magnitude);
    }
    text += tails[random.below(11)];
    texts.push_back(text);
  }
}

// The cell texts packed as a table.
// clang-format off
std::vector<std::string> fixed_cell_texts() {
  return {"", " ", "0", "-0", "+0", "1", "12", " 12 ", "1,5", "1.5e2", "abc", "1.5", "-1.5", ".5", "5.", "-.5",
          "+.5", ".", "-", "+", "e5", ".e1", "1e", "1e+", "1e-", "1e+x", "1.5E+3", "1.5e-3", "1e308", "1e309",
          "-1e309", "1e-307", "1e-308", "2.2250738585072011e-308", "2.2250738585072014e-308", "4.9e-324",
          "2.4703282292062327e-324", "2.4703282292062328e-324", "1e-324", "1e-400", "1.7976931348623157e308",
          "1.7976931348623158e308", "1.7976931348623159e308", "0.1", "0.2", "0.3", "587.6", "486.1", "656.3",
          "1.5168", "1.62004", "9007199254740993", "9007199254740992.5", "123456789012345678901234567890",
          "0.000000000000000000000000000001", "inf", "INF", "Inf", "-inf", "+inf", "infinity", "INFINITY",
          "infinit", "infinityx", "in", "nan", "NAN", "NaN", "-nan", "+nan", "nan(123)", "nan(abc_9)",
          "nan(", "nan()", "nanx", "na", "0x", "0x1", "0X1", "0x1p3", "0x1.8p3", "0x.8p-1", "0X1P-1074",
          "0x1p-1075", "0x1p1024", "0xg", "0x1.fffffffffffffp1023", "0x1.0000000000000800000001p0",
          "0x1.00000000000008p0", "0x1.00000000000018p0", "-0x10", "0x1e", "0x1p", "0x1p+", "00012",
          "0009.5e0001", "2147483647", "2147483648", "-2147483648", "-2147483649", "4294967296", "4294967297",
          "9223372036854775807", "9223372036854775808", "-9223372036854775809", "99999999999999999999",
          "-99999999999999999999", "12abc", "  -42x", "\v7", "\f8", "\x81\x40" "5", "\xa0" "5", "1 000",
          "1_000", "1'000", "\xef\xbc\x91", "1\xef\xbc\x8e" "5", "--1", "+-1", "-+1", "1e1e1", "1.2.3",
          "1..2", "0.0000001e7", "100000000000000000000000e-23", "1e-5", "1e+05", "1E05", "  \v\f  3.25  "};
}
// clang-format on

void add_sheet_cells(std::vector<std::string>& texts, const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return;
  std::string cell;
  int c;
  while ((c = std::fgetc(file)) != EOF) {
    if (c == '\t' || c == '\n') {
      texts.push_back(cell);
      cell.clear();
    } else if (c != '\r') {
      cell += static_cast<char>(c);
    }
  }
  texts.push_back(cell);
  std::fclose(file);
}

void cell_section(Output& out, const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    // A cell holds at most 99 bytes; longer texts are read as the engine
    // would never see them, but exercise the conversion all the same.
    const double real = input::cell_real(text.c_str());
    const int integer = input::cell_integer(text.c_str());
    out.line("cell " + hex_bytes(text) + " real " + hex(result_bits(real)) + " integer " + std::to_string(integer));
  }
}

// ---------------------------------------------------------------- formats

// The values packed as a table.
// clang-format off
void add_format_values(std::vector<double>& values, Random& random) {
  const double fixed[] = {0.0, -0.0, 1.0, -1.0, 0.5, 1.5, 2.5, -2.5, 0.1, 1e-7, -1e-7, 5e-7, 4.9999999e-7,
                          5.0000001e-7, 1.0 / 128, 3.0 / 128, 1.0 / 1024, 12345685.0, 1234565.0, 1234575.0,
                          999999.5, 999999.4, 9999995.0, 0.0001, 0.00001, 0.000099999995, 0.00009999995,
                          123456.5, 1234567.0, 100000.0, 1000000.0, 1e15, 1e16, 1e17, 1e21, 1e22, 1e23,
                          1e100, 1e300, 1e308, 1.7976931348623157e308, -1.7976931348623157e308,
                          2.2250738585072014e-308, 4.9406564584124654e-324, 1e-310, 6.02214076e23,
                          -123.456, 587.6, 0.0518014, -0.0456894, 1.616477e-02, 3.14159265358979,
                          std::ldexp(1.0, 70), std::ldexp(1.0, -70), std::ldexp(3.0, 1000),
                          HUGE_VAL, -HUGE_VAL, std::nan(""), -std::nan("")};
  for (double v : fixed) values.push_back(v);
  for (int i = 0; i < 20000; ++i) values.push_back(from_bits(random.next()));
  for (int i = 0; i < 20000; ++i) {
    // Numbers of a report: moderate magnitudes, often with few digits.
    const double magnitude = std::pow(10.0, random.below(24) - 12);
    double v = (random.unit() * 2 - 1) * magnitude;
    if (i % 3 == 0) v = std::round(v * 1e6) / 1e6;
    if (i % 5 == 0) v = static_cast<double>(random.below(2000001) - 1000000) / std::ldexp(1.0, random.below(20));
    values.push_back(v);
  }
  // Exact ties of each form's last digit: j / 2^k for small k.
  for (int k = 1; k <= 24; ++k) {
    for (int j = 1; j < 400; j += 2) values.push_back(static_cast<double>(j) / std::ldexp(1.0, k));
  }
}
// clang-format on

void format_section(Output& out, const std::vector<double>& values, Random& random) {
  using reports::NumberFormat;
  for (const double value : values) {
    std::string line = "format " + hex(bits_of(value));
    for (NumberFormat format :
         {NumberFormat::Fixed, NumberFormat::FixedWidth10, NumberFormat::Exponent, NumberFormat::General}) {
      std::string piece;
      reports::append_number(piece, format, value);
      line += " |" + piece;
    }
    out.line(line + "|");
  }
  const int integers[] = {0, 1, -1, 7, -7, 100, 2147483647, -2147483647 - 1};
  for (int value : integers) {
    std::string piece;
    reports::append_integer(piece, value);
    out.line("integer " + std::to_string(value) + " |" + piece + "|");
  }
  for (int i = 0; i < 2000; ++i) {
    const int value = static_cast<int>(static_cast<std::uint32_t>(random.next()));
    std::string piece;
    reports::append_integer(piece, value);
    out.line("integer " + std::to_string(value) + " |" + piece + "|");
  }
}

// ---------------------------------------------------------------- raw C library

void raw_section(Output& out, const std::vector<std::string>& texts, const std::vector<double>& values) {
  for (const std::string& text : texts) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    out.line("raw strtod " + hex_bytes(text) + " " + hex(bits_of(value)) + " used " +
             std::to_string(end - text.c_str()));
  }
  for (const double value : values) {
    if (std::isfinite(value)) continue;
    char text[64];
    std::string line = "raw printf " + hex(bits_of(value));
    for (const char* format : {"%f", "%10.6f", "%E", "%G"}) {
      std::snprintf(text, sizeof text, format, value);
      line += std::string(" |") + text;
    }
    out.line(line + "|");
  }
}

}  // namespace

int main(int argc, char** argv) {
  long detail_block = -1;
  long math_inputs = 1L << 20;
  bool math_only = false;
  const char* output_path = nullptr;
  std::vector<const char*> sheets;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--math-block") == 0 && i + 1 < argc) {
      detail_block = std::atol(argv[++i]);
    } else if (std::strcmp(argv[i], "--math-inputs") == 0 && i + 1 < argc) {
      math_inputs = std::atol(argv[++i]);
    } else if (std::strcmp(argv[i], "--math-only") == 0) {
      math_only = true;
    } else if (std::strcmp(argv[i], "--sse2") == 0) {
      // The C library's plain SSE2 variant. On Linux the C library chooses
      // (GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA makes it choose this one).
#ifdef _WIN32
      lens_glibc_math_use_variant(1);
#endif
    } else if (output_path == nullptr) {
      output_path = argv[i];
    } else {
      sheets.push_back(argv[i]);
    }
  }
  if (output_path == nullptr) {
    std::fprintf(
        stderr,
        "usage: portability_probe [--math-inputs N] [--math-block N] [--math-only] [--sse2] OUTPUT [SHEET...]\n");
    return 2;
  }
  std::FILE* file = std::fopen(output_path, "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "portability_probe: cannot write %s\n", output_path);
    return 2;
  }
  Output out{file};
#ifdef _WIN32
  const char* variants[] = {"?", "SSE2", "FMA with AVX2", "FMA4"};
  const int variant = lens_glibc_math_variant();
  std::printf("math functions: the %s variant\n", variants[variant >= 1 && variant <= 3 ? variant : 0]);
#endif
  math_section(out, math_inputs, detail_block);
  if (detail_block < 0 && !math_only) {
    Random random{0x2545f4914f6cdd1dULL};
    std::vector<std::string> texts = fixed_cell_texts();
    add_generated_numbers(texts, random, 60000);
    add_midpoints(texts, random, 6000);
    for (const char* sheet : sheets) add_sheet_cells(texts, sheet);
    cell_section(out, texts);
    std::vector<double> values;
    add_format_values(values, random);
    format_section(out, values, random);
    raw_section(out, texts, values);
  }
  std::fclose(file);
  return 0;
}
