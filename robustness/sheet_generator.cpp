/*
 * Turns a seed into a folder for one run: the bytes of a prescription sheet, the bytes of a
 * settings sheet and the state of the folder's entries. generate_folder chooses between a lens
 * that images and wild values, fills a grid of cells, renders it to tab-separated text and, for
 * wild sheets, may damage the bytes. The prescription is written first, because its job decides
 * whether settings are needed. One Random object is passed through every step, so adding, removing
 * or reordering a draw changes whatever is drawn after it. The finished bytes are read back to
 * estimate the work, and a folder over budget is dropped and drawn again. describe reads the same
 * bytes to sum a folder up in one line.
 */
#include "robustness/sheet_generator.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include "input/prescription_cells.h"

namespace robustness {

namespace {

// Source of every choice. The helpers derive their values from next() directly instead of using
// the library's distributions, whose results the C++ standard leaves to each implementation.
class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  // How often a number is written plainly rather than in one of the odd
  // ways a sheet may hold it, in percent.
  double plain = 60;
  std::uint64_t next() { return engine_(); }
  // An n of 0 gives 0 without using up a draw, so the length of the draw sequence depends on the
  // arguments too.
  std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : next() % n; }
  // Both ends are included: between(1, 3) takes a draw modulo 3 and adds 1, giving 1, 2 or 3.
  long long between(long long low, long long high) {
    return low + static_cast<long long>(below(static_cast<std::uint64_t>(high - low) + 1));
  }
  // Works in steps of a ten-thousandth of a percent, so fractions count: percent(1.5) is true for
  // draws below 15000 out of 1000000.
  bool percent(double p) { return static_cast<double>(below(1000000)) < p * 10000.0; }
  // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53. The result
  // can be 0 but never reaches 1.
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  double uniform(double low, double high) { return low + (high - low) * unit(); }
  // The list must not be empty. The result refers into the list, so with a braced list it has to
  // be copied within the same statement, before the temporary vector is gone.
  template <typename T>
  const T& pick(const std::vector<T>& items) {
    return items[below(items.size())];
  }

 private:
  std::mt19937_64 engine_;
};

// snprintf returns the length the full text needs, even if it had to cut it, so the buffer must be
// large enough for every format used here. The longest case is "%.4f" of a number near -1e300, at
// about 307 characters.
std::string printed(const char* format, double value) {
  char piece[512];
  const int length = std::snprintf(piece, sizeof piece, format, value);
  return std::string(piece, length > 0 ? static_cast<std::size_t>(length) : 0);
}

// Shift_JIS text: random double-byte characters (lead 0x81..0x9F or
// 0xE0..0xFC, trail 0x40..0x7E or 0x80..0xFC), with half-width katakana.
std::string shift_jis_text(Random& r, int characters) {
  std::string text;
  for (int i = 0; i < characters; ++i) {
    if (r.percent(15)) {
      text += static_cast<char>(r.between(0xA1, 0xDF));  // half-width katakana
      continue;
    }
    const long long lead = r.percent(70) ? r.between(0x81, 0x9F) : r.between(0xE0, 0xFC);
    // Drawing only up to 0xFB leaves room for the shift on the next line: 0x7F..0xFB become
    // 0x80..0xFC, so each valid trail byte is equally likely.
    long long trail = r.between(0x40, 0xFB);
    if (trail >= 0x7F) ++trail;  // 0x7F is no trail byte
    text += static_cast<char>(lead);
    text += static_cast<char>(trail);
  }
  return text;
}

// Random bytes; separators only when `separators` is set.
std::string random_bytes(Random& r, int count, bool separators) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    char byte = static_cast<char>(r.below(256));
    // A separator inside a cell would move all later cells of the sheet, so it is replaced. Other
    // control bytes, NUL included, stay in.
    if (!separators && (byte == '\t' || byte == '\n' || byte == '\r')) byte = '#';
    text += byte;
  }
  return text;
}

// Text whose atoi value is `value`, written in one of the ways a spreadsheet
// or a careless user might.
// The byte tables kept as written.
// clang-format off
std::string integer_text(Random& r, long long value) {
  const std::string plain = std::to_string(value);
  if (r.percent(r.plain)) return plain;
  switch (r.below(14)) {
    case 0: return " " + plain;
    case 1: return value >= 0 ? "+" + plain : plain;
    case 2: return plain + ".75";
    case 3: return plain + "e3";
    case 4: return plain + "abc";
    case 5: return plain + " 12";
    case 6: return value >= 0 ? "000" + plain : plain;
    case 7: return plain + "\x83\x8C\x83\x93\x83\x59";  // then "レンズ"
    case 8: return std::to_string(value + 4294967296LL);  // the same low 32 bits
    case 9: return std::to_string(value - 4294967296LL * r.between(1, 3));
    case 10: return "\v\f " + plain;
    case 11:
      // These texts either have no leading digits or stop after a single 0, so they read as 0. The
      // long negative one saturates at the lowest 64-bit value, whose low 32 bits are zero.
      if (value == 0) return r.pick<std::string>({"", "x", "-", "+", "0x7", ".5", "nan", "\x81\x40", "-99999999999999999999"});
      if (value == -1) return "99999999999999999999";  // saturates, whose low 32 bits are -1
      return plain;
    case 12: return plain + "\r";  // a carriage return inside the field is dropped
    // The explicit length of 3 is needed: built from a plain C string, the text would end at the
    // NUL and add nothing.
    default: return plain + std::string("\0" "99", 3);  // a NUL ends the cell's text
  }
}
// clang-format on

// The byte tables kept as written.
// clang-format off
std::string special_real_text(Random& r) {
  static const std::vector<std::string> specials = {
      "nan", "NAN", "-nan", "nan(0x7)", "NaN", "inf", "-inf", "Infinity", "-INFINITY", "1e999", "-1e999",
      "1e-999", "4.9e-324", "-4.9e-324", "1.7976931348623157e308", "-1.7976931348623157e308", "-0", "-0.0",
      "", "abc", "1,5", "\x82\x50\x81\x44\x82\x54", "0x1p-3", "0X1.8P+1", " +.5", "-.e3", "1e", "e5",
      "1e308", "-1e308", "1e-320", "9e307"};
  return r.pick(specials);
}
// clang-format on

// Text whose atof value is (usually) `value`.
std::string real_text(Random& r, double value) {
  if (r.percent(r.plain)) return printed("%.17g", value);
  switch (r.below(10)) {
    case 0: return printed("%g", value);
    // Small values are lost in this form: 0.00003 becomes "0.0000", so a step meant to be tiny can
    // arrive as zero.
    case 1: return printed("%.4f", value);
    case 2: return printed("%.6e", value);
    case 3: return printed("%a", value);
    case 4: return " " + printed("%.17G", value);
    case 5: return printed("%.17g", value) + "mm";
    // The zeros are harmless after a decimal point, as in 0.5, but a whole number such as 2 is
    // printed without a point and grows by many powers of ten. This is one reason the value is
    // only usually kept.
    case 6: return printed("%.17g", value) + std::string(90, '0');  // a field longer than a cell
    case 7: return std::string(85, '0') + printed("%.17g", value);  // its digits cut off at 79 bytes
    case 8: return printed("%.10g", value) + "\r";
    default: return printed("%.3g", value);
  }
}

// A real value of any kind, for the wild sheets.
double wild_real(Random& r) {
  switch (r.below(8)) {
    case 0: return r.uniform(-1, 1);
    case 1: return r.uniform(-100, 100);
    case 2: return 0.0;
    // Drawing the exponent rather than the number spreads values evenly over the orders of
    // magnitude, from 1e-300 to 1e300. A plain uniform draw over that range would hardly ever give
    // a small one.
    case 3: return (r.percent(50) ? -1 : 1) * std::pow(10.0, r.uniform(-300, 300));
    case 4: return static_cast<double>(r.between(-5, 5));
    case 5: return r.uniform(-0.1, 0.1);
    case 6: return (r.percent(50) ? -1 : 1) * std::pow(10.0, r.uniform(-12, 12));
    default: return r.uniform(-1e6, 1e6);
  }
}

std::string wild_real_text(Random& r) { return r.percent(15) ? special_real_text(r) : real_text(r, wild_real(r)); }

std::string junk_text(Random& r) {
  switch (r.below(5)) {
    case 0: return shift_jis_text(r, static_cast<int>(r.between(1, 8)));
    case 1: return random_bytes(r, static_cast<int>(r.between(1, 12)), false);
    case 2: return r.pick<std::string>({"abc", "NUMB", "#N/A", "#DIV/0!", "TRUE", "=A1+B2", "\"1\"", " "});
    // At 80 characters or more, each of these is longer than the 79 bytes a cell keeps.
    case 3: return std::string(static_cast<std::size_t>(r.between(80, 130)), 'x');
    default: return special_real_text(r);
  }
}

// A sparse grid of cell texts, addressed by column first and then row. Rows never set take no
// space but still appear as blank lines when rendered, which keeps the later rows at their
// numbers.
class Cells {
 public:
  // Setting a cell twice keeps the later text, and cells skipped on the way to a column become
  // empty fields. The text is stored as it is, so a tab or line feed in it would split the cell on
  // rendering.
  void set(int column, int row, const std::string& text) {
    std::vector<std::string>& line = rows_[row];
    if (line.size() <= static_cast<std::size_t>(column)) line.resize(static_cast<std::size_t>(column) + 1);
    line[static_cast<std::size_t>(column)] = text;
  }
  bool empty() const { return rows_.empty(); }

  // Tab-separated lines, with the line ends and stray bytes of a messy save.
  std::string render(Random& r) const {
    const int last_row = rows_.empty() ? 0 : rows_.rbegin()->first;
    // Drawn once, so about nine sheets in ten use one line end throughout; only the mixed style
    // draws again for every line. Its "\t\r\n" also adds an empty field at the end of the line.
    const int style = static_cast<int>(r.below(100));  // < 75 CR LF, < 90 LF, else mixed
    std::string bytes;
    for (int row = 0; row <= last_row; ++row) {
      const auto found = rows_.find(row);
      if (found != rows_.end()) {
        const std::vector<std::string>& line = found->second;
        for (std::size_t c = 0; c < line.size(); ++c) {
          if (c > 0) bytes += '\t';
          bytes += line[c];
        }
      }
      if (style < 75) {
        bytes += "\r\n";
      } else if (style < 90) {
        bytes += "\n";
      } else {
        bytes += r.pick<std::string>({"\r\n", "\n", "\r\r\n", "\t\r\n"});
      }
    }
    // Some sheets end without a line end. The loop removes all of them, including blank rows at
    // the bottom, but stops at a trailing tab.
    if (r.percent(20)) {
      while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.pop_back();
    }
    return bytes;
  }

 private:
  std::map<int, std::vector<std::string>> rows_;
};

// Damage a saved sheet at byte level, now and then.
void damage(Random& r, std::string& bytes) {
  if (r.percent(3)) {
    const int count = static_cast<int>(r.between(1, 5));
    for (int i = 0; i < count; ++i) {
      // The size itself is a valid position, where the insertion appends. This also keeps the draw
      // valid for an empty sheet.
      const std::size_t at = static_cast<std::size_t>(r.below(bytes.size() + 1));
      bytes.insert(at, random_bytes(r, static_cast<int>(r.between(1, 4)), true));
    }
  }
  // The new size is at most the old one, so this only ever cuts the sheet short, possibly in the
  // middle of a cell or down to nothing.
  if (r.percent(2)) bytes.resize(static_cast<std::size_t>(r.below(bytes.size() + 1)));
  if (r.percent(2)) bytes += bytes;  // lines past the last row pile up in it
  if (r.percent(2)) {
    // Lines of more fields than the grid has columns.
    std::string wide;
    for (int f = 0; f < 40; ++f) wide += (f ? "\t" : "") + std::to_string(f);
    bytes += "\r\n" + wide + "\r\n";
  }
  if (r.percent(2)) bytes.insert(0, "\xEF\xBB\xBF");  // a UTF-8 byte order mark before JOB
  if (r.percent(1)) {
    // Saved as "Unicode text": UTF-16LE, a NUL after every ASCII byte.
    std::string wide = "\xFF\xFE";
    for (const char c : bytes) {
      wide += c;
      wide += '\0';
    }
    bytes = wide;
  }
  if (r.percent(1)) {
    // The copy is needed because bytes grows in the loop: appending it to itself would double the
    // sheet 60 times, while this ends at 61 times the first size.
    const std::string once = bytes;
    for (int i = 0; i < 60; ++i) bytes += once;  // far more lines than the grid has rows
  }
  // An empty sheet is not a missing one: the entry is still drawn separately and can be a normal
  // file of zero bytes.
  if (r.percent(1)) bytes.clear();
  if (r.percent(1)) bytes = random_bytes(r, static_cast<int>(r.between(0, 4000)), true);
}

// Returns the job that is meant and puts its cell text, perhaps oddly written, in text. The limits
// below are cumulative: rolls 34 to 46 give job 3, a share of 13 percent, and the last 8 percent
// give numbers outside 1..6.
int pick_job(Random& r, std::string& text) {
  const long long roll = static_cast<long long>(r.below(100));
  int job;
  if (roll < 20) {
    job = 1;
  } else if (roll < 34) {
    job = 2;
  } else if (roll < 47) {
    job = 3;
  } else if (roll < 67) {
    job = 4;
  } else if (roll < 80) {
    job = 5;
  } else if (roll < 92) {
    job = 6;
  } else {
    job = static_cast<int>(r.pick<long long>({0, 7, -1, 100, INT_MIN, INT_MAX, -6}));
  }
  text = integer_text(r, job);
  return job;
}

// Mostly small lenses, then the edges: counts of 1 or less, long lenses up to 100, and counts
// above that. The last value is 7 plus 2^32, so it is 7 again once cut to 32 bits.
long long pick_surface_count(Random& r) {
  const long long roll = static_cast<long long>(r.below(100));
  if (roll < 78) return r.between(2, 10);
  if (roll < 84) return r.pick<long long>({0, 1, -1, -50, INT_MIN, INT_MIN + 1, INT_MIN + 2});
  if (roll < 92) return r.between(11, 40);
  if (roll < 96) return r.between(41, 100);
  return r.pick<long long>({101, 150, 1000, INT_MAX, 4294967296LL + 7});
}

// Most sheets have 1 to 3 wavelengths. The rest cover counts below 1, counts up to 20, and counts
// beyond 20, starting with 21 as the first one past that bound.
long long pick_wavelength_count(Random& r) {
  const long long roll = static_cast<long long>(r.below(100));
  if (roll < 80) return r.between(1, 3);
  if (roll < 87) return r.pick<long long>({0, -1, -20, INT_MIN});
  if (roll < 95) return r.between(4, 20);
  return r.pick<long long>({21, 25, 1000, INT_MAX});
}

// Job 1 traces the integer pairs in a disc, so its rays grow roughly with the square of the
// half-count. It is therefore held to 15 where other jobs may reach 30, and it gets negative
// counts in place of the very large ones.
long long pick_scan_count(Random& r, int job) {
  const long long roll = static_cast<long long>(r.below(100));
  if (roll < 75) return r.between(-2, 6);
  if (roll < 85) return r.between(7, job == 1 ? 15 : 30);
  if (roll < 92) return job == 1 ? r.between(-1000, -3) : r.pick<long long>({49, 50, 51, 60, 1000, INT_MAX});
  // The last value is -2 once cut to its low 32 bits.
  return r.pick<long long>({INT_MIN, INT_MIN + 1, -1000000, -4294967296LL - 2});
}

// A searched spacing: usually a real one, now and then any index at all.
long long pick_spacing_index(Random& r, long long surfaces) {
  // The last spacing that has a surface after it: with 5 surfaces the usual indices are 0 to 3.
  // Counts of 2 or less, negative ones included, leave only index 0.
  const long long last = surfaces > 2 ? surfaces - 2 : 0;
  const long long roll = static_cast<long long>(r.below(100));
  if (roll < 78) return r.between(0, last);
  if (roll < 85) return r.between(last, 100);
  return r.pick<long long>({-1, 101, 1000, INT_MIN, INT_MAX, 100, -100});
}

// Decisions shared by the steps of one folder. generate_folder sets sane before anything is
// written, and write_prescription fills in the rest.
struct Plan {
  bool sane;  // a lens that images; otherwise any values
  int job;
  long long surfaces;  // intended NUMB
  long long waves;     // intended NWAVE
};

// Fills the prescription grid and records the job and counts in the plan. The order matters: the
// scan count depends on the job, the number of rows on the surface count, and each row's spacing
// on the kind of the row after it.
void write_prescription(Random& r, Cells& sheet, Plan& plan) {
  std::string job_text;
  plan.job = pick_job(r, job_text);
  sheet.set(input::kJobCell.column, input::kJobCell.row, job_text);
  if (r.percent(30)) sheet.set(1, 0, junk_text(r));  // titles and notes that no loader reads
  if (r.percent(20)) sheet.set(0, 1, shift_jis_text(r, 6));

  const long long surfaces = pick_surface_count(r);
  const long long waves = pick_wavelength_count(r);
  plan.surfaces = surfaces;
  plan.waves = waves;

  // Scan settings and the central ray.
  const long long scanmode = r.percent(45) ? 1 : r.percent(75) ? 2 : r.pick<long long>({0, 3, -1, 12});
  // The nested draw above gives mode 1 in 45 percent of sheets, mode 2 in about 41 percent (75
  // percent of the other 55), and an unusual number in the remaining 14.
  sheet.set(input::kScanModeCell.column, input::kScanModeCell.row, integer_text(r, scanmode));
  // A lens that images gets fans that a polynomial of degree 6 can fit.
  sheet.set(input::kScanHalfCountCell.column, input::kScanHalfCountCell.row,
            integer_text(r,
                         plan.sane && plan.job == 4 && r.percent(70) ? r.between(3, 8) : pick_scan_count(r, plan.job)));
  if (plan.sane) {
    sheet.set(2, 4, real_text(r, r.uniform(0, 3)));
    sheet.set(2, 5, real_text(r, r.uniform(0, 0.05)));
    sheet.set(2, 6, real_text(r, r.uniform(-0.05, 0.05)));
    sheet.set(2, 7, real_text(r, r.uniform(-0.05, 0.05)));
    sheet.set(2, 8, real_text(r, r.uniform(-4, 4)));
    sheet.set(2, 9, real_text(r, r.uniform(-4, 4)));
  } else {
    for (int row = 4; row <= 9; ++row) sheet.set(2, row, r.percent(8) ? junk_text(r) : wild_real_text(r));
  }
  for (int row = 2; row <= 9; ++row) {
    if (r.percent(20))
      sheet.set(1, row, r.pick<std::string>({"SCAN", "\x83\x58\x83\x4C\x83\x83\x83\x93", "NSCAN", "X0"}));
  }

  sheet.set(input::kSurfaceCountCell.column, input::kSurfaceCountCell.row, integer_text(r, surfaces));
  sheet.set(input::kWavelengthCountCell.column, input::kWavelengthCountCell.row, integer_text(r, waves));
  sheet.set(input::kSearchedSpacing1Cell.column, input::kSearchedSpacing1Cell.row,
            integer_text(r, pick_spacing_index(r, surfaces)));
  sheet.set(input::kSearchedSpacing2Cell.column, input::kSearchedSpacing2Cell.row,
            integer_text(r, pick_spacing_index(r, surfaces)));
  if (r.percent(30)) sheet.set(0, 12, "NUMB");

  // Rows 17.. for the surfaces the sheet means, sometimes a few more that no
  // loader may read, and columns 8.. for the wavelengths, sometimes fewer.
  const long long capped = surfaces < 0 ? 0 : (surfaces > 100 ? 100 : surfaces);
  // The extra rows lie past the image surface and are filled like the others, so a reader that
  // goes one row too far meets plausible data rather than blanks.
  const long long rows = capped + (r.percent(30) ? r.between(1, 5) : 0);
  const long long wave_columns = waves < 1 ? (r.percent(50) ? 2 : 0) : (waves > 20 ? 22 : waves);
  // For 3 wavelengths this fills 2, 3 or 4 columns: one too few in 8 percent of sheets, otherwise
  // the exact number or one more. The same number is used for the wavelengths, the weights and the
  // indices of every surface.
  const long long filled_columns = r.percent(8) && wave_columns > 0 ? wave_columns - 1
                                                                    : wave_columns + (r.percent(20) ? 1 : 0);

  for (long long w = 0; w < filled_columns; ++w) {
    const int column = input::index_column(static_cast<int>(w));
    if (column >= input::kGridColumns) break;
    sheet.set(column, input::kWavelengthRow,
              plan.sane && r.percent(92) ? real_text(r, r.uniform(400, 800)) : wild_real_text(r));
    const double weight = r.percent(85) ? 1.0 : r.uniform(0, 2);
    sheet.set(column, input::kWeightRow, plan.sane && r.percent(92) ? real_text(r, weight) : wild_real_text(r));
  }

  // Variables: a few "V" labels, the rest pick-ups and other labels.
  const long long variables = r.percent(15) ? 0 : r.between(1, capped > 30 ? 2 : 4);
  std::vector<bool> variable(static_cast<std::size_t>(rows), false);
  for (long long v = 0; v < variables && rows > 0; ++v) {
    // A lens that images varies surfaces that bend its rays: neither the
    // start plane nor the image surface.
    const long long k = plan.sane && capped > 2 ? r.between(1, capped - 2)
                                                : static_cast<long long>(r.below(static_cast<std::uint64_t>(rows)));
    // Two draws may hit the same surface, so there can be fewer variables than were drawn. With 5
    // surfaces in a lens that images, only surfaces 1 to 3 can be chosen.
    variable[static_cast<std::size_t>(k)] = true;
  }

  // Kinds first: a sphere or mirror (0, or any other number), an ideal lens
  // (1) or a tilted plane (2). An ideal lens takes its focal length from
  // the spacing before it.
  std::vector<long long> kinds(static_cast<std::size_t>(rows) + 1, 0);
  // The limits are cumulative: a lens that images gets 5 percent ideal lenses, 5 percent tilted
  // planes and 2 percent odd numbers. The list has one entry more than there are rows, and it
  // stays 0, so looking at the kind after the last row is valid.
  for (long long k = 1; k < rows; ++k) {
    const long long roll = static_cast<long long>(r.below(100));
    long long& kind = kinds[static_cast<std::size_t>(k)];
    if (roll < (plan.sane ? 5 : 10)) kind = 1;
    else if (roll < (plan.sane ? 10 : 18)) kind = 2;
    else if (roll < (plan.sane ? 12 : 21)) kind = r.pick<long long>({3, -1, 7});
  }
  if (r.percent(5)) kinds[0] = r.pick<long long>({1, 2, 3});

  bool mirrored = false;  // indices after a mirror are negative
  double glass = 1.0;
  // glass and mirrored carry over from row to row: they describe the medium behind the previous
  // surface, so the rows have to be visited in order.
  for (long long k = 0; k < rows; ++k) {
    const int row = input::surface_row(static_cast<int>(k));
    // Only the extra rows can get this far: counting from row 17, the hundredth surface is on row
    // 116.
    if (row > 119) break;
    const bool last = k == capped - 1;
    const long long kind = kinds[static_cast<std::size_t>(k)];
    const bool ideal_next = kinds[static_cast<std::size_t>(k) + 1] == 1;
    if (!plan.sane && r.percent(5)) {
      sheet.set(input::kKindColumn, row, junk_text(r));
    } else {
      sheet.set(input::kKindColumn, row, integer_text(r, kind));
    }

    double curvature = 0;
    double spacing = 0;
    double sx = 0;
    double sy = 0;
    if (plan.sane) {
      curvature = (k == 0 || last || kind == 2) ? 0.0 : r.uniform(-0.03, 0.03);
      // The spacing before an ideal lens doubles as its focal length, so it is drawn from a longer
      // range than an ordinary gap.
      spacing = ideal_next ? r.uniform(40, 150) : r.uniform(1, 25);
      if (kind == 2) {
        sx = r.uniform(-0.2, 0.2);
        sy = r.uniform(-0.2, 0.2);
      } else if (r.percent(15)) {
        sx = r.uniform(-1, 1);
        sy = r.uniform(-1, 1);
      }
      // This and the next line come after the ordinary values and replace them, so a strong
      // curvature can also land on a start plane, image surface or tilted plane that was set flat
      // above.
      if (r.percent(5)) spacing = 0;                                   // zero spacing
      if (r.percent(3)) curvature = r.pick<double>({1.0, -2.0, 0.5});  // rays miss the sphere
    } else {
      curvature = wild_real(r);
      spacing = wild_real(r);
      sx = wild_real(r);
      sy = wild_real(r);
    }
    sheet.set(input::kCurvatureColumn, row,
              plan.sane || r.percent(85) ? real_text(r, curvature) : special_real_text(r));
    sheet.set(input::kSpacingColumn, row, plan.sane || r.percent(85) ? real_text(r, spacing) : special_real_text(r));
    // A decentre of zero is usually left as an empty cell and sometimes written out, so both ways
    // of saying zero occur.
    if (sx != 0 || r.percent(30)) sheet.set(input::kDecentreXColumn, row, real_text(r, sx));
    if (sy != 0 || r.percent(30)) sheet.set(input::kDecentreYColumn, row, real_text(r, sy));

    // The label: variable, pick-up, negated pick-up or anything else.
    std::string tag;
    if (variable[static_cast<std::size_t>(k)]) {
      // All of these begin with a capital V, which is what marks a variable here; the rest of the
      // text varies, up to a label of 121 characters.
      tag = r.pick<std::string>({"V", "V", "Var", "V\x83\x8C\x83\x93\x83\x59", "V" + std::string(120, 'v')});
    } else {
      // Draws 7 to 11 fall to the default, so 5 in 12 of the rows that are not variables have no
      // label.
      switch (r.below(12)) {
        case 0: tag = "P"; break;
        case 1: tag = "M"; break;
        case 2: tag = r.pick<std::string>({"v", " V", "p", "m", "\x82\x75"}); break;  // not variables
        case 3: tag = shift_jis_text(r, static_cast<int>(r.between(1, 6))); break;
        case 4: tag = random_bytes(r, static_cast<int>(r.between(1, 10)), false); break;
        case 5: tag = std::string(1, static_cast<char>(r.between(0x80, 0xFF))) + "V"; break;
        case 6: tag = "\x93\xCA\x96\xCA"; break;  // 凸面
        default: break;
      }
    }
    // The random bytes of case 4 can begin with a V by chance. Changing it keeps the variables to
    // the rows chosen above, and with them the limit on their number.
    if (!tag.empty() && tag[0] == 'V' && !variable[static_cast<std::size_t>(k)]) tag[0] = 'W';
    sheet.set(input::kTagColumn, row, tag);

    // Links: mostly a variable, sometimes anywhere.
    long long link = capped > 0 ? r.between(0, capped - 1) : 0;
    // Includes the first index past the last surface and the one after it, beside values far
    // outside any sheet.
    if (r.percent(15)) link = r.pick<long long>({-1, capped, capped + 1, 100, 101, 1000, INT_MIN, INT_MAX});
    if (!tag.empty() || r.percent(30)) sheet.set(input::kLinkColumn, row, integer_text(r, link));

    // Indices per wavelength: glass and air, negative after a mirror, now
    // and then zero or absurd.
    if (plan.sane) {
      // Between the ends, the medium alternates: air, then a glass of 1.4 to 1.9, then air again.
      // A mirror flips the sign for all later rows and puts air behind it. The image surface
      // resets the glass but keeps the sign, so after one mirror its index is -1.
      if (last || k == 0) {
        glass = 1.0;  // object and image in air
      } else if (r.percent(3) && k > 0) {
        mirrored = !mirrored;
        glass = 1.0;
      } else {
        glass = glass == 1.0 ? r.uniform(1.4, 1.9) : 1.0;
      }
    }
    for (long long w = 0; w < filled_columns; ++w) {
      const int column = input::index_column(static_cast<int>(w));
      if (column >= input::kGridColumns) break;
      if (plan.sane && r.percent(97)) {
        // Comparing with 1.0 is exact because air is only ever assigned that literal. Glass rises
        // by 0.004 per column, so 1.6 gives 1.600, 1.604 and 1.608, while air is the same for
        // every wavelength.
        const double index = glass == 1.0 ? 1.0 : glass + 0.004 * static_cast<double>(w);
        sheet.set(column, row, real_text(r, mirrored ? -index : index));
      } else if (r.percent(50)) {
        sheet.set(column, row, real_text(r, r.pick<double>({0.0, -1.0, -1.5, 1.0, 3.5, 0.2, 1e-300})));
      } else {
        sheet.set(column, row, wild_real_text(r));
      }
    }
  }

  // Now and then conic constants and polynomial terms in extension columns
  // (a header in the header row, past the grid's columns), on sphere rows
  // only, with values a designer would type: no line on standard error.
  if (r.percent(plan.sane ? 25 : 12)) {
    // Each header comes with the size its values may have; the sizes shrink as the number in the
    // header grows, so A4 stays within 1e-6 and A8 within 1e-12.
    const std::vector<std::pair<std::string, double>> terms = {{"K", 1.0},   {"A2", 1e-3},  {"A3", 1e-5},  {"A4", 1e-6},
                                                               {"A6", 1e-9}, {"A8", 1e-12}, {"a10", 1e-15}};
    int column = input::kFirstExtensionColumn + 1 + static_cast<int>(r.below(r.percent(20) ? 280 : 3));
    std::vector<bool> used(terms.size(), false);
    const long long count = r.between(1, 4);
    for (long long t = 0; t < count; ++t) {
      const std::size_t term = static_cast<std::size_t>(r.below(static_cast<long long>(terms.size())));
      // A header drawn twice is skipped, so none appears in two columns, and a sheet may get fewer
      // terms than were drawn.
      if (used[term]) continue;
      used[term] = true;
      sheet.set(column, input::kHeaderRow, terms[term].first);
      for (long long k = 0; k < capped && k < rows; ++k) {
        // Rows of another kind are left blank in these columns, as are 40 percent of the sphere
        // rows, so a column can have gaps or no values at all.
        if (kinds[static_cast<std::size_t>(k)] != 0 || r.percent(40)) continue;
        const double scale = terms[term].second;
        const double value = term == 0 ? r.uniform(-3, 1) : r.uniform(-scale, scale);
        sheet.set(column, input::surface_row(static_cast<int>(k)), r.percent(10) ? "0" : real_text(r, value));
      }
      // Moves on by one or two columns, which sometimes leaves an empty column between two terms.
      column += 1 + static_cast<int>(r.below(2));
    }
  }
}

// Fills the settings grid: the numbers in column 2, rows 2 to 9, then the rays from row 15 on. Of
// the plan, only sane matters here; it narrows the ranges and makes odd values rarer.
void write_settings(Random& r, Cells& sheet, const Plan& plan) {
  const long long iterations = r.percent(82)   ? r.between(1, 3)
                               : r.percent(60) ? r.pick<long long>({0, -1, INT_MIN})
                                               : r.pick<long long>({4, 4294967297LL});
  // 4294967297 is 2^32 + 1, so cut to 32 bits it asks for one iteration.
  sheet.set(2, 2, integer_text(r, iterations));
  const double delta = r.percent(plan.sane ? 95 : 60) ? r.uniform(1e-5, 1e-3)
                                                      : r.pick<double>({0.0, -1e-4, 1e-300, 1.0, 1e300});
  sheet.set(2, 3, !plan.sane && r.percent(10) ? special_real_text(r) : real_text(r, delta));
  const long long rays = r.percent(78)   ? r.between(plan.sane ? 3 : 1, 8)
                         : r.percent(40) ? r.pick<long long>({0, -1, INT_MIN})
                                         : r.pick<long long>({101, 102, 135, 150, 1000, INT_MAX});
  // The large values start just above 100. They stand only in this cell: the number of ray rows
  // written below stays at 14 or less.
  sheet.set(2, 4, integer_text(r, rays));
  sheet.set(2, 5, r.percent(85) ? real_text(r, r.pick<double>({1.0, 1.0, 0.5, 10.0, 0.0})) : wild_real_text(r));
  sheet.set(2, 6, r.percent(85) ? real_text(r, r.pick<double>({1.0, 1.0, 0.1, 100.0, 0.0})) : wild_real_text(r));
  const long long inner = r.percent(85) ? r.between(1, 2) : r.pick<long long>({0, -1, 3, INT_MIN});
  sheet.set(2, 7, integer_text(r, inner));
  const long long cycles = r.percent(82) ? r.between(0, 2) : r.pick<long long>({-1, -3, INT_MIN, 3});
  sheet.set(2, 8, integer_text(r, cycles));
  const double step = r.percent(80) ? r.uniform(0.05, 2) : r.pick<double>({0.0, -0.5, 1e-300, 1e10});
  sheet.set(2, 9, r.percent(4) ? special_real_text(r) : real_text(r, step));
  for (int row = 2; row <= 9; ++row) {
    if (r.percent(25)) sheet.set(1, row, r.pick<std::string>({"NITER", "DELTA", "\x89\xF1\x90\x94", "x"}));
  }

  // Ray rows: a handful filled, some all zero (skipped), some wild.
  const long long filled = plan.sane ? (rays > 0 && rays < 14 ? rays : 8)
                                     : (r.percent(90) ? r.between(0, 9) : r.between(10, 14));
  // For a lens that images, a ray count from 1 to 13 fills as many rows, so 5 fills rows 15 to 19.
  // Any other count, such as 0 or 1000, fills 8, and then the count and the rows disagree.
  for (long long k = 0; k < filled; ++k) {
    const int row = static_cast<int>(15 + k);
    if (r.percent(plan.sane ? 3 : 10)) continue;  // an empty row: the ray is skipped
    for (int c = 1; c <= 8; ++c) {
      double value;
      // Drawn for each cell, so even a lens that images has a wild number here and there among its
      // rays. Columns 7 and 8 are otherwise zero, and columns 5 and 6 are zero half of the time.
      if (plan.sane && r.percent(95)) {
        value = c == 1 || c == 2 ? r.uniform(-5, 5)
                : c <= 4         ? r.uniform(-0.05, 0.05)
                : c <= 6         ? (r.percent(50) ? 0.0 : r.uniform(-1, 1))
                                 : 0.0;
      } else {
        value = wild_real(r);
      }
      sheet.set(c, row, r.percent(3) ? special_real_text(r) : real_text(r, value));
    }
  }
  // A row below the last one used also makes the sheet longer, since rendering writes a blank line
  // for each row in between.
  if (r.percent(10)) {
    // Something in the far rows and columns that no loader reads.
    sheet.set(static_cast<int>(r.between(9, 30)), static_cast<int>(r.between(0, 160)), junk_text(r));
  }
}

// The second chance applies only to what the first leaves: with 3 and 1, a sheet is missing in 3
// percent of folders and a directory in 0.97 percent.
Entry pick_entry(Random& r, double missing, double directory) {
  if (r.percent(missing)) return Entry::Missing;
  if (r.percent(directory)) return Entry::Directory;
  return Entry::File;
}

}  // namespace

// A directory in place of a sheet counts as not present, just like a missing file, because neither
// can be read as a sheet.
FolderState GeneratedFolder::state() const {
  FolderState s;
  s.prescription_present = prescription_entry == Entry::File;
  s.settings_present = settings_entry == Entry::File;
  s.report_is_directory = report_is_directory;
  return s;
}

// Draws folders until one fits the work budget. The engine is seeded once, outside the loop:
// seeding it again for each attempt would repeat the rejected folder forever. The seed is stored
// in the folder so that the case can be named and repeated.
GeneratedFolder generate_folder(std::uint64_t seed) {
  Random r(seed);
  for (;;) {
    GeneratedFolder folder;
    folder.seed = seed;
    Plan plan{};
    plan.sane = r.percent(55);
    // Set before any cell is written, since the text helpers read it on each call. In a lens that
    // images, 92 percent of the numbers are written plainly, so odd spellings seldom pile up in
    // one sheet.
    r.plain = plan.sane ? 92 : 55;
    Cells prescription;
    write_prescription(r, prescription, plan);
    folder.prescription = prescription.render(r);
    // Only wild sheets are damaged. A lens that images keeps its rendered bytes, so its surfaces
    // stay in the rows where they were written.
    if (!plan.sane) damage(r, folder.prescription);
    folder.prescription_entry = pick_entry(r, 1.5, 0.7);

    const bool optimises = plan.job == 2 || plan.job == 3 || plan.job == 5 || plan.job == 6;
    // Jobs 2, 3, 5 and 6 always get settings. The others get them in 30 percent of folders,
    // although their job doesn't call for them.
    if (optimises || r.percent(30)) {
      Cells settings;
      write_settings(r, settings, plan);
      folder.settings = settings.render(r);
      if (!plan.sane) damage(r, folder.settings);
      folder.settings_entry = pick_entry(r, 3, 1);
    } else {
      folder.settings_entry = Entry::Missing;
    }
    folder.report_is_directory = r.percent(1.5);

    // The work is estimated from the bytes as a reader finds them, not from the plan: damage, a
    // missing sheet or an odd spelling can change the job and the counts after they were chosen.
    const FolderState state = folder.state();
    const Prescription p = read_prescription(folder.prescription, state.prescription_present);
    const Settings s = read_settings(folder.settings, state.settings_present);
    if (estimated_work(p, s) <= kWorkBudget) return folder;
  }
}

// Reports the values read back from the bytes, which can differ from the ones the generator meant.
// Scan values, settings and searched spacings are named only for the jobs listed with them, which
// keeps the line short.
std::string describe(const GeneratedFolder& folder) {
  const FolderState state = folder.state();
  const Prescription p = read_prescription(folder.prescription, state.prescription_present);
  const Settings s = read_settings(folder.settings, state.settings_present);
  std::string text = "JOB " + std::to_string(p.JOB) + ", NUMB " + std::to_string(p.NUMB_read) + ", NWAVE " +
                     std::to_string(p.NWAVE_read) + ", NVAR " + std::to_string(p.NVAR);
  if (p.JOB == 1 || p.JOB == 4)
    text += ", NSCAN " + std::to_string(p.NSCAN) + ", SCANMODE " + std::to_string(p.SCANMODE);
  if (p.JOB == 2 || p.JOB == 3 || p.JOB == 5 || p.JOB == 6) {
    text += ", NITER " + std::to_string(s.NITER) + ", NRAY " + std::to_string(s.NRAY_read) + ", NINNER " +
            std::to_string(s.NINNER) + ", NLINE " + std::to_string(s.NLINE);
  }
  if (p.JOB == 5 || p.JOB == 6) text += ", DI1 " + std::to_string(p.DI1) + ", DI2 " + std::to_string(p.DI2);
  if (!state.prescription_present) text += ", no readable IN_FM.txt";
  if (!state.settings_present && (p.JOB == 2 || p.JOB == 3 || p.JOB == 5 || p.JOB == 6))
    text += ", no readable IN_FM2.txt";
  if (state.report_is_directory) text += ", OUT_M.xls is a folder";
  return text;
}

}  // namespace robustness
