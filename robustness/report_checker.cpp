/*
 * Works out from the two input sheets what lens-run has to write, and holds a report and its
 * standard error against that. load reads the sheets; expectation_of turns them into the
 * diagnostics that are due and, for a job that writes, into a Layout with one Line of Cells for
 * each report line. expect_report returns only the summary, while check_report also splits the
 * report into lines and compares them with the layout cell by cell. check_stderr needs nothing but
 * the words in an Expectation. Traced values are not computed again: their cells are checked for
 * number format, and one ray table for repeating an earlier one.
 */
#include "robustness/report_checker.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace robustness {

namespace {

// The report's Japanese texts in Shift_JIS (code page 932).
const std::string kWavelength = "\x94\x67\x92\xB7";  // 波長
const std::string kCentralBundle =                   // （中心光束の軌跡）
    "\x81\x69\x92\x86\x90\x53\x8C\xF5\x91\xA9\x82\xCC\x8B\x4F\x90\xD5\x81\x6A";
const std::string kSpotDiagram =  // （スポットダイアグラム）
    "\x81\x69\x83\x58\x83\x7C\x83\x62\x83\x67\x83\x5F\x83\x43\x83\x41\x83\x4F\x83\x89\x83\x80\x81\x6A";
const std::string kOrder = "\x8E\x9F";  // 次
const std::string kGaussNewtonLens =    // N次元Gauss-Newton法によるレンズ
    "N\x8E\x9F\x8C\xB3"
    "Gauss-Newton\x96\x40\x82\xC9\x82\xE6\x82\xE9\x83\x8C\x83\x93\x83\x59";
const std::string kCurvature = "\x8B\xC8\x97\xA6";                                        // 曲率
const std::string kSpacing = "\x8A\xD4\x8A\x75";                                          // 間隔
const std::string kAxialDistance = "\x8E\xB2\x8A\xD4\x8B\x97\x97\xA3";                    // 軸間距離
const std::string kResults = "\x8D\xC5\x93\x4B\x89\xBB\x8C\x76\x8E\x5A\x8C\x8B\x89\xCA";  // 最適化計算結果

// Only the optimising jobs have such a heading. iteration_layout asks for 2 and 3, search_layout
// for 5 and 6; any other job gives an empty string.
std::string heading_of_job(int job) {
  switch (job) {
    case 2: return kGaussNewtonLens + kCurvature + "(1/R)" + kResults;
    case 3: return kGaussNewtonLens + kSpacing + "(D)" + kResults;
    case 5: return kGaussNewtonLens + kCurvature + "(1/R)+1" + kAxialDistance + kResults;
    case 6: return kGaussNewtonLens + kCurvature + "(1/R)+2" + kAxialDistance + kResults;
    default: return "";
  }
}

// Literal and Integer cells are compared as whole text. The other four stand for a printf format,
// which a cell can be held to even when its value is not known.
enum class Form { Literal, Integer, Fixed, Fixed10, Exponent, General };

// A cell that is not exact is tested by its form alone; its `text` then only tells the reader of
// the layout code what stands there.
struct Cell {
  Form form;
  bool exact;        // the text must be exactly `text`
  std::string text;  // the expected text, or a description of the quantity
};

Cell literal(const std::string& text) { return Cell{Form::Literal, true, text}; }
Cell integer(long long value) { return Cell{Form::Integer, true, std::to_string(value)}; }
Cell any(Form form, const char* what) { return Cell{form, false, what}; }
// Expected numbers are compared as text after the same rounding as in the report: 0.1 is expected
// as "0.100000", and a difference beyond the sixth decimal cannot show.
Cell fixed_is(double value) { return Cell{Form::Fixed, true, format_fixed(value)}; }
Cell exponent_is(double value) { return Cell{Form::Exponent, true, format_exponent(value)}; }
Cell general_is(double value) { return Cell{Form::General, true, format_general(value)}; }

using Line = std::vector<Cell>;

struct Layout {
  std::vector<Line> lines;
  // Indices into `lines`, counted from 0. check_report looks at them last, when each line has
  // already passed on its own.
  std::vector<std::pair<std::size_t, std::size_t>> equal_lines;  // (later, earlier)
};

// Reads a run of digits and moves `at` past it. It fails when the run is shorter than `min_count`
// or goes on after `max_count` digits: with 6 and 6, "1234567" is refused, not matched by its
// first six digits.
bool digits(const std::string& s, std::size_t& at, std::size_t min_count, std::size_t max_count) {
  std::size_t count = 0;
  while (at < s.size() && s[at] >= '0' && s[at] <= '9' && count < max_count) {
    ++at;
    ++count;
  }
  return count >= min_count && (at == s.size() || s[at] < '0' || s[at] > '9');
}

// The shape of "%f": at least one digit, a point and exactly six decimals. 400 leaves room for the
// largest double, which has 309 digits before the point. Empty text is refused, since its s[0] is
// the closing null character and no digit follows.
bool is_fixed(const std::string& s) {
  if (s == "nan" || s == "inf" || s == "-inf") return true;
  std::size_t at = s[0] == '-' ? 1 : 0;
  if (!digits(s, at, 1, 400)) return false;
  if (at >= s.size() || s[at] != '.') return false;
  ++at;
  return digits(s, at, 6, 6) && at == s.size();
}

// "%10.6f" pads on the left to ten characters and cuts nothing. "1.500000" has eight characters
// and needs two spaces in front; "-12.345678" has ten and, like anything longer, may have none.
// "nan" needs seven.
bool is_fixed10(const std::string& s) {
  std::size_t spaces = 0;
  while (spaces < s.size() && s[spaces] == ' ') ++spaces;
  const std::string value = s.substr(spaces);
  if (value.empty() || !is_fixed(value)) return false;
  return value.size() >= 10 ? spaces == 0 : s.size() == 10;
}

// "%E": one digit, the point, six digits, "E", a sign and two or three digits.
bool is_exponent(const std::string& s) {
  if (s == "NAN" || s == "INF" || s == "-INF") return true;
  std::size_t at = s.size() > 0 && s[0] == '-' ? 1 : 0;
  if (!digits(s, at, 1, 1)) return false;
  if (at >= s.size() || s[at] != '.') return false;
  ++at;
  if (!digits(s, at, 6, 6)) return false;
  if (at >= s.size() || s[at] != 'E') return false;
  ++at;
  if (at >= s.size() || (s[at] != '+' && s[at] != '-')) return false;
  ++at;
  return digits(s, at, 2, 3) && at == s.size();
}

// The shape of "%G": six significant digits at most, no trailing zeros after the point, and
// exponent style for large and very small values. "0.0001", "123456" and "1E+06" pass; "0.50" and
// "1234567" do not.
bool is_general(const std::string& s) {
  if (s == "NAN" || s == "INF" || s == "-INF") return true;
  std::size_t at = s.size() > 0 && s[0] == '-' ? 1 : 0;
  const std::size_t first = at;
  if (!digits(s, at, 1, 6)) return false;
  const std::size_t integer_digits = at - first;
  // A zero may stand before the point only alone: "0.5" passes, "012" does not.
  if (integer_digits > 1 && s[first] == '0') return false;
  std::string significant = s.substr(first, integer_digits);
  if (at < s.size() && s[at] == '.') {
    ++at;
    const std::size_t start = at;
    // Ten decimals are enough for the fixed style, whose smallest values look like 0.000123456,
    // with nine.
    if (!digits(s, at, 1, 10)) return false;
    if (s[at - 1] == '0') return false;  // trailing zeros are removed
    significant += s.substr(start, at - start);
  }
  if (at == s.size()) {
    // Fixed style: at most 6 significant digits.
    const std::size_t leading = significant.find_first_not_of('0');
    return leading == std::string::npos || significant.size() - leading <= 6;
  }
  // In exponent style one digit stands before the point, so the digits collected are counted as
  // they are, without skipping zeros.
  if (integer_digits != 1 || significant.size() > 6 || s[at] != 'E') return false;
  ++at;
  if (at >= s.size() || (s[at] != '+' && s[at] != '-')) return false;
  ++at;
  return digits(s, at, 2, 3) && at == s.size();
}

// Literal and Integer have no pattern of their own. check_line does not ask about them but
// compares their text, so false is never taken for a mismatch.
bool has_form(Form form, const std::string& text) {
  switch (form) {
    case Form::Literal: return false;
    case Form::Integer: return false;
    case Form::Fixed: return is_fixed(text);
    case Form::Fixed10: return is_fixed10(text);
    case Form::Exponent: return is_exponent(text);
    case Form::General: return is_general(text);
  }
  return false;
}

const char* form_name(Form form) {
  switch (form) {
    case Form::Literal: return "text";
    case Form::Integer: return "%d";
    case Form::Fixed: return "%f";
    case Form::Fixed10: return "%10.6f";
    case Form::Exponent: return "%E";
    case Form::General: return "%G";
  }
  return "?";
}

// Puts report bytes into a message as one line of plain ASCII: a tab as \t, other bytes outside
// the printable range in hex. The backslash goes into hex as well, so an escape cannot be confused
// with text of the report. `limit` counts bytes of the input, not characters of the result.
std::string shown(const std::string& bytes, std::size_t limit = 160) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\t') {
      out += "\\t";
    } else if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  if (bytes.size() > limit) out += "...";
  return "\"" + out + "\"";
}

// n tabs give n + 1 cells. An empty line is therefore one empty cell, which is how the layouts
// describe blank lines, and a tab at the end of a line gives an empty last cell, which the
// optimiser tables expect.
std::vector<std::string> cells_of(const std::string& line) {
  std::vector<std::string> cells(1);
  for (const char c : line) {
    if (c == '\t') {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

// 512 characters hold the longest "%f" text: a sign, 309 digits, the point and six decimals make
// 317. An error from snprintf gives an empty string.
std::string format_with(const char* format, double value) {
  char piece[512];
  const int length = std::snprintf(piece, sizeof piece, format, value);
  return std::string(piece, length > 0 ? static_cast<std::size_t>(length) : 0);
}

// The start value of a scanned ray: (step * half width) / half count + centre;
// a half count of 0 scans nothing.
double scanned(long long step, double half_width, int half_count, double centre) {
  // The product is formed before the quotient, because another order can round differently and
  // change the last digit of the expected text. Step -2 with half width 0.5, half count 4 and
  // centre 1 gives -0.25 + 1 = 0.75.
  const double shift = half_count == 0 ? 0.0 : static_cast<double>(step) * half_width / static_cast<double>(half_count);
  return shift + centre;
}

// Variables that the optimiser lists: "V" surfaces among 0..NUMB-2.
std::vector<int> listed_variables(const Prescription& p) {
  std::vector<int> surfaces;
  for (long long k = 0; k <= static_cast<long long>(p.NUMB) - 2; ++k) {
    if (!p.TAG[static_cast<std::size_t>(k)].empty() && p.TAG[static_cast<std::size_t>(k)][0] == 'V') {
      surfaces.push_back(static_cast<int>(k));
    }
  }
  return surfaces;
}

// One block for each wavelength: a title, four ray tables of a header and NUMB rows, a blank line,
// the spot title, its header, the spot rows and three blank lines. With NUMB 3 and NSCAN 1, which
// has 5 spots, that is 1 + 16 + 3 + 5 + 3 = 28 lines.
void ray_trace_layout(const Prescription& p, Layout& layout) {
  const long long spots = spot_ray_count(p.NSCAN);
  const Line header = {literal("i"),    literal("1/R(i)"), literal("Z(i)"), literal("X(i)"),
                       literal("U(i)"), literal("Y(i)"),   literal("V(i)")};
  for (int w = 1; w <= p.NWAVE; ++w) {
    layout.lines.push_back({literal(kWavelength + std::to_string(w) + kCentralBundle)});
    std::size_t first_table = 0;
    for (int table = 0; table < 4; ++table) {
      // Remembers where the header of the first table stands, so that the rows of the fourth can
      // be paired with the rows below it.
      if (table == 0) first_table = layout.lines.size();
      layout.lines.push_back(header);
      // Start values of the four rays: central, the two edges of the scan in
      // x (position scan) or U (any other mode), central again.
      double x = p.X0;
      double u = p.U0;
      if (table == 1 || table == 2) {
        if (p.SCANMODE == 1) {
          x = table == 1 ? p.X0 + p.SCANX : p.X0 - p.SCANX;
        } else {
          u = table == 1 ? p.U0 + p.SCANU : p.U0 - p.SCANU;
        }
      }
      for (int i = 0; i < p.NUMB; ++i) {
        const std::size_t line = layout.lines.size();
        // Surface 0 shows the start of the ray, known from the sheet, so its cells are all exact.
        // From surface 1 on the values come out of the trace, and only the index and the curvature
        // can be foretold.
        if (i == 0) {
          layout.lines.push_back({integer(0), fixed_is(p.CURV[0]), fixed_is(0.0), fixed_is(x), fixed_is(u),
                                  fixed_is(p.Y0), fixed_is(p.V0)});
        } else {
          const Cell value = any(Form::Fixed, "ray value");
          layout.lines.push_back(
              {integer(i), fixed_is(p.CURV[static_cast<std::size_t>(i)]), value, value, value, value, value});
        }
        // The fourth table traces the central ray again, so each of its rows must repeat the first
        // table's row, traced values included. The 1 steps over the header line.
        if (table == 3) layout.equal_lines.emplace_back(line, first_table + 1 + static_cast<std::size_t>(i));
      }
    }
    layout.lines.push_back({literal("")});
    // The number of spots stands in the fourth cell of the title line, after two empty ones.
    layout.lines.push_back(
        {literal(kWavelength + std::to_string(w) + kSpotDiagram), literal(""), literal(""), integer(spots)});
    layout.lines.push_back({literal("No"), literal("U(i)"), literal("V(i)"), literal("X(i)"), literal("Y(i)")});
    const Cell value = any(Form::Fixed10, "image value");
    for (long long r = 1; r <= spots; ++r) layout.lines.push_back({integer(r), value, value, value, value});
    for (int e = 0; e < 3; ++e) layout.lines.push_back({literal("")});
  }
}

void aberration_layout(const Prescription& p, Layout& layout) {
  // The fans stop at a half count of 50, so NSCAN 120 gives 101 rows, the same as 50. A negative
  // NSCAN gives no fan rows, but the headings, coefficients and blank lines are still due.
  const int nscan = p.NSCAN > 50 ? 50 : p.NSCAN;
  for (int w = 0; w < p.NWAVE; ++w) {
    layout.lines.push_back({literal(kWavelength + format_exponent(p.WAVE[static_cast<std::size_t>(w)]) + "(nm)")});
    for (int fan = 0; fan < 2; ++fan) {
      if (fan == 0) {
        layout.lines.push_back({literal("U[0]"), literal("X[NUMB-1]"), literal("U[NUMB-1]"), literal("AB")});
      } else {
        layout.lines.push_back({literal("V[0]"), literal("Y[NUMB-1]"), literal("V[NUMB-1]"), literal("AB")});
      }
      const Cell value = any(Form::Exponent, "fan value");
      for (long long j = -static_cast<long long>(nscan); j <= nscan; ++j) {
        // The first column is the fan ray's start angle: scanned in an angle
        // scan, the chief ray's own otherwise.
        const double centre = fan == 0 ? p.U0 : p.V0;
        const double start = p.SCANMODE == 2 ? scanned(j, p.SCANU, nscan, centre) : centre;
        layout.lines.push_back({exponent_is(start), value, value, value});
      }
      // Seven coefficient lines, for the orders 0 to 6, follow each fan whatever its number of
      // rows.
      for (int m = 0; m <= 6; ++m) {
        layout.lines.push_back({literal(std::to_string(m) + kOrder), any(Form::Exponent, "coefficient")});
      }
      layout.lines.push_back({literal("")});
      layout.lines.push_back({literal("")});
    }
  }
}

// The table of jobs 2 and 3: the title, the column headings and a row for each of NITER
// iterations. With NITER below 1 only the first two lines are due.
void iteration_layout(const Prescription& p, const Settings& s, Layout& layout) {
  const bool curvatures = p.JOB == 2;
  layout.lines.push_back({literal(heading_of_job(p.JOB))});
  Line header = {literal("No"), literal("E"), literal("Xa"), literal("Xs"), literal("Ya"), literal("Ys")};
  // The headings number the variables from 0 to NVAR - 1, while a row has a cell for each listed
  // surface. The two counts come from different cells of the sheet and need not agree.
  for (int i = 0; i < p.NVAR; ++i) {
    header.push_back(literal(std::string(curvatures ? "1/R(" : "D(") + std::to_string(i) + ")"));
  }
  // Stands for the tab that ends the line; cells_of turns it into an empty last cell.
  header.push_back(literal(""));
  layout.lines.push_back(header);
  const std::vector<int> listed = listed_variables(p);
  for (long long a = 1; a <= s.NITER; ++a) {
    Line row = {integer(a)};
    for (int c = 0; c < 5; ++c) row.push_back(any(Form::Exponent, "statistic"));
    for (int k : listed) {
      // The first row shows the loaded values, later ones the stepped values.
      const double loaded = curvatures ? p.CURV[static_cast<std::size_t>(k)] : p.D[static_cast<std::size_t>(k)];
      // Curvatures are printed with %G, spacings with %E.
      const Form form = curvatures ? Form::General : Form::Exponent;
      if (a == 1) {
        row.push_back(curvatures ? general_is(loaded) : exponent_is(loaded));
      } else {
        row.push_back(any(form, "variable value"));
      }
    }
    row.push_back(literal(""));
    layout.lines.push_back(row);
  }
}

// The range of a usable spacing index. The layout, the diagnostics and the work estimate share
// this test, so they agree on when a search runs at all.
bool names_a_spacing(int index) { return index >= 0 && index <= 100; }

// The table of jobs 5 and 6, which differ in the second spacing column. No variable value is exact
// here, not even in row 0, unlike the first row of iteration_layout.
void search_layout(const Prescription& p, const Settings& s, Layout& layout) {
  const bool two = p.JOB == 6;
  layout.lines.push_back({literal(heading_of_job(p.JOB))});
  Line header = {literal("No"), literal("D1")};
  if (two) header.push_back(literal("D2"));
  for (const char* name : {"E", "Xa", "Xs", "Ya", "Ys"}) header.push_back(literal(name));
  for (int i = 0; i < p.NVAR; ++i) header.push_back(literal("1/R(" + std::to_string(i) + ")"));
  header.push_back(literal(""));
  layout.lines.push_back(header);
  // An index out of range leaves the report with its title and headings only; expected_diagnostics
  // asks for the matching DI1 or DI2 line.
  if (!names_a_spacing(p.DI1) || (two && !names_a_spacing(p.DI2))) return;
  const std::size_t listed = listed_variables(p).size();
  // Both ends count: NLINE 3 gives the four rows 0 to 3, and a negative NLINE gives none.
  for (long long n = 0; n <= s.NLINE; ++n) {
    Line row = {integer(n), any(Form::Exponent, "D1")};
    if (two) row.push_back(any(Form::Exponent, "D2"));
    for (int c = 0; c < 5; ++c) row.push_back(any(Form::Exponent, "statistic"));
    for (std::size_t v = 0; v < listed; ++v) row.push_back(any(Form::General, "curvature"));
    row.push_back(literal(""));
    layout.lines.push_back(row);
  }
}

struct Required {
  std::vector<std::string> words;    // must each appear
  std::vector<std::string> allowed;  // may appear
};

// Collects words, not whole lines, since check_stderr looks for them as parts of the text. The
// exact wording of a message can therefore change as long as its word stays.
Required expected_diagnostics(const Prescription& p, const Settings& s, const FolderState& folder) {
  Required r;
  if (!folder.prescription_present) r.words.push_back("IN_FM.txt");
  if (p.NUMB_read > kNumbLimit) r.words.push_back("NUMB");
  if (p.NWAVE_read > kNwaveLimit) r.words.push_back("NWAVE");
  const bool creates_report = p.JOB >= 1 && p.JOB <= 6;
  if (!creates_report) r.words.push_back("no report written");
  if (creates_report && folder.report_is_directory) r.words.push_back("OUT_M.xls");
  // With at least one wavelength the line about NSCAN must appear; with none it may appear or not.
  // With fewer than two surfaces job 4 has no fans, and the word is not even allowed on this
  // ground.
  if (p.JOB == 4 && p.NUMB >= 2 && p.NSCAN > 50) (p.NWAVE >= 1 ? r.words : r.allowed).push_back("NSCAN");
  const bool optimises = p.JOB == 2 || p.JOB == 3 || p.JOB == 5 || p.JOB == 6;
  if (optimises) {
    if (!folder.settings_present) r.words.push_back("IN_FM2.txt");
    if (s.NRAY_read > kNrayLimit) r.words.push_back("NRAY");
    for (long long j = 0; j <= static_cast<long long>(p.NUMB) - 2; ++j) {
      const std::string& tag = p.TAG[static_cast<std::size_t>(j)];
      const int link = p.LINK[static_cast<std::size_t>(j)];
      // A "P" or "M" tag needs a LINK within 0..NUMB-1. The first one outside settles it, because
      // the word is looked for once however many surfaces are affected.
      if (!tag.empty() && (tag[0] == 'P' || tag[0] == 'M') && (link < 0 || link >= p.NUMB)) {
        r.words.push_back("pick-up");
        break;
      }
    }
  }
  if (p.JOB == 5 && !names_a_spacing(p.DI1)) r.words.push_back("DI1");
  // When DI1 is out of range, a DI2 that is also out of range may be mentioned but need not be.
  // When DI1 is good, a bad DI2 must be mentioned.
  if (p.JOB == 6) {
    if (!names_a_spacing(p.DI1)) {
      r.words.push_back("DI1");
      if (!names_a_spacing(p.DI2)) r.allowed.push_back("DI2");
    } else if (!names_a_spacing(p.DI2)) {
      r.words.push_back("DI2");
    }
  }
  return r;
}

// The lines the reader prints about the shape of a sheet it could read: an
// empty file, a UTF-16 byte-order mark, CR-only line ends, no tab in the
// first 20 lines.
std::vector<std::string> sheet_shape_words(const std::string& bytes, bool present) {
  std::vector<std::string> words;
  if (!present) return words;
  // Returns at once, because an empty sheet has no tab either and would otherwise have to be
  // called not tab-separated as well.
  if (bytes.empty()) return {"is empty"};
  if (bytes.rfind("\xFF\xFE", 0) == 0 || bytes.rfind("\xFE\xFF", 0) == 0) words.push_back("UTF-16");
  // One LF anywhere is enough for the sheet not to count as CR-only.
  if (bytes.find('\r') != std::string::npos && bytes.find('\n') == std::string::npos) words.push_back("CR-only");
  std::size_t first_lines_end = 0;
  for (int line = 0; line < 20 && first_lines_end != std::string::npos; ++line) {
    first_lines_end = bytes.find('\n', first_lines_end);
    if (first_lines_end != std::string::npos) ++first_lines_end;
  }
  if (bytes.substr(0, first_lines_end).find('\t') == std::string::npos) words.push_back("tab-separated");
  return words;
}

struct Loaded {
  Prescription p;
  Settings s;
  std::vector<std::string> prescription_shape;
  std::vector<std::string> settings_shape;
};

Loaded load(const std::string& prescription_bytes, const std::string& settings_bytes, const FolderState& folder) {
  return Loaded{read_prescription(prescription_bytes, folder.prescription_present),
                read_settings(settings_bytes, folder.settings_present),
                sheet_shape_words(prescription_bytes, folder.prescription_present),
                sheet_shape_words(settings_bytes, folder.settings_present)};
}

// `layout` may be null: the lines are then built in a local one and only counted. The diagnostics
// are filled in before the early returns, so they are also complete when no report is due.
Expectation expectation_of(const Loaded& in, const FolderState& folder, Layout* layout) {
  const Prescription& p = in.p;
  Expectation e;
  e.job = p.JOB;
  const Required diagnostics = expected_diagnostics(p, in.s, folder);
  e.stderr_words = diagnostics.words;
  // The "?" in front marks a word that may appear but need not; check_stderr takes it off again.
  for (const std::string& word : diagnostics.allowed) e.stderr_words.push_back("?" + word);
  const bool optimises = p.JOB == 2 || p.JOB == 3 || p.JOB == 5 || p.JOB == 6;
  for (const std::string& word : in.prescription_shape) e.stderr_words.push_back(word);
  // The shape of the settings sheet matters only to the jobs that optimise. For jobs 1 and 4 a
  // line about it counts as unexpected.
  if (optimises) {
    for (const std::string& word : in.settings_shape) e.stderr_words.push_back(word);
  }
  // Number cells whose text is not wholly a number are named one by one;
  // their values are checked through the report, not through these lines.
  e.stderr_words.push_back("?not wholly a number");
  // A sphere row whose KIND cell holds text that reads as an ideal lens or
  // a tilted plane may carry the extension columns' values.
  e.stderr_words.push_back("?K or A values, which are ignored");
  e.stderr_words.push_back("?not wholly numbers");
  // Surface rows left empty, NUL bytes and UTF-16 without its mark are said
  // where the reader sees them; they change no value, so they are allowed,
  // not required, here (tests/input checks them one by one).
  e.stderr_words.push_back("?surface row");
  e.stderr_words.push_back("?NUL byte");
  e.stderr_words.push_back("?without a byte-order mark");
  // Tested ahead of the folder at OUT_M.xls: when both apply, no job runs, so the outcome is None
  // and not Unwritable.
  if (p.JOB < 1 || p.JOB > 6) {
    e.report = Expectation::Report::None;
    return e;
  }
  if (folder.report_is_directory) {
    e.report = Expectation::Report::Unwritable;
    return e;
  }
  Layout scratch;
  Layout& out = layout != nullptr ? *layout : scratch;
  switch (p.JOB) {
    case 1:
      // Job 1 needs one surface and job 4 needs two. Below that the layout stays empty, which
      // means that an empty report file is due, not that none is.
      if (p.NUMB >= 1) ray_trace_layout(p, out);
      break;
    case 4:
      if (p.NUMB >= 2) aberration_layout(p, out);
      break;
    case 2:
    case 3: iteration_layout(p, in.s, out); break;
    default: search_layout(p, in.s, out); break;
  }
  e.report = out.lines.empty() ? Expectation::Report::Empty : Expectation::Report::Lines;
  e.lines = static_cast<long long>(out.lines.size());
  return e;
}

// `number` counts from 0, the messages from 1. The number of cells is compared first, so that the
// loop can pair the cells by index.
std::string check_line(const Line& expected, const std::string& line, std::size_t number) {
  const std::vector<std::string> cells = cells_of(line);
  const std::string where = "line " + std::to_string(number + 1) + " " + shown(line);
  if (cells.size() != expected.size()) {
    return where + ": " + std::to_string(cells.size()) + " cells, expected " + std::to_string(expected.size());
  }
  for (std::size_t c = 0; c < cells.size(); ++c) {
    const Cell& want = expected[c];
    const std::string& got = cells[c];
    const std::string cell = where + ", cell " + std::to_string(c + 1) + " " + shown(got);
    // The form goes before the exact text, so a malformed number is called just that even where
    // the value is known too.
    if (want.form != Form::Literal && want.form != Form::Integer && !has_form(want.form, got)) {
      return cell + ": not a " + form_name(want.form) + " number";
    }
    if (want.exact && got != want.text) return cell + ": expected " + shown(want.text);
  }
  return "";
}

}  // namespace

// printf may write a not-a-number with a sign. Spelling these values here gives the one text that
// is_fixed accepts.
std::string format_fixed(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  return format_with("%f", value);
}

std::string format_exponent(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  return format_with("%E", value);
}

std::string format_general(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  return format_with("%G", value);
}

// Adds up the circle one i at a time, where j runs from -reach to reach and so gives 2 * reach + 1
// rays. NSCAN 2 gives 1 + 3 + 5 + 3 + 1 = 13, NSCAN 0 the single ray in the centre, and a negative
// NSCAN none.
long long spot_ray_count(int nscan) {
  if (nscan < 0) return 0;
  // Widened before squaring, because n * n leaves the range of a 32-bit int from 46341 on.
  const long long n = nscan;
  long long count = 0;
  for (long long i = -n; i <= n; ++i) {
    // The largest j with i*i + j*j <= n*n, found without floating point.
    long long reach = static_cast<long long>(std::sqrt(static_cast<double>(n * n - i * i)));
    while (reach > 0 && reach * reach > n * n - i * i) --reach;
    while ((reach + 1) * (reach + 1) <= n * n - i * i) ++reach;
    count += 2 * reach + 1;
  }
  return count;
}

// A rough measure of the tracing a job asks for, growing with wavelengths, rays and surfaces. It
// is a double so that the huge counts of a hostile sheet make it large instead of overflowing an
// integer.
double estimated_work(const Prescription& p, const Settings& s) {
  const double surfaces = p.NUMB > 1 ? p.NUMB : 1;
  const double waves = p.NWAVE > 0 ? p.NWAVE : 0;
  switch (p.JOB) {
    case 1:
      if (p.NUMB < 1) return 0;
      // Counting the spots takes 2 * NSCAN + 1 turns of a loop, so a large NSCAN is answered with
      // a huge number without counting.
      if (p.NSCAN > 3000) return 1e30;
      return waves * (4.0 + static_cast<double>(spot_ray_count(p.NSCAN))) * surfaces;
    case 4: {
      const double rows = p.NSCAN > 50 ? 101 : (p.NSCAN >= 0 ? 2.0 * p.NSCAN + 1 : 0);
      return waves * (1 + 2 * rows) * surfaces;
    }
    case 2:
    case 3:
    case 5:
    case 6: {
      double rays = 0;
      for (const std::vector<double>& ray : s.rays) {
        // A ray whose first four values are all zero adds nothing to the estimate.
        if (ray[0] != 0 || ray[1] != 0 || ray[2] != 0 || ray[3] != 0) rays += 1;
      }
      const double nvar = p.NVAR < 100 ? p.NVAR : 100;
      // With 1 wavelength, 2 rays, 3 variables and 4 surfaces this is 1 * 2 * 7 * 4 * 2 + 27 =
      // 139.
      const double step = waves * rays * (1 + 2 * nvar) * surfaces * 2 + nvar * nvar * nvar;
      if (p.JOB == 2 || p.JOB == 3) return (s.NITER > 0 ? s.NITER : 0) * step + 1;
      // A search without a usable spacing index writes only its headings, so it costs next to
      // nothing.
      if (!names_a_spacing(p.DI1) || (p.JOB == 6 && !names_a_spacing(p.DI2))) return 1;
      const double cycles = s.NLINE >= 0 ? static_cast<double>(s.NLINE) + 1 : 0;
      const double inner = s.NINNER > 0 ? s.NINNER : 0;
      return cycles * (p.JOB == 5 ? 5 : 25) * (inner * step + surfaces) + 1;
    }
    default: return 0;
  }
}

Expectation expect_report(const std::string& prescription_bytes, const std::string& settings_bytes,
                          const FolderState& folder) {
  return expectation_of(load(prescription_bytes, settings_bytes, folder), folder, nullptr);
}

// Returns "" when the report agrees, otherwise a description of the first difference found. For a
// job without a writable report it also returns "", and the caller has to look at the folder
// itself, as run_once does.
std::string check_report(const std::string& prescription_bytes, const std::string& settings_bytes,
                         const FolderState& folder, const std::string& report_bytes) {
  Layout layout;
  const Expectation e = expectation_of(load(prescription_bytes, settings_bytes, folder), folder, &layout);
  if (e.report == Expectation::Report::Empty && !report_bytes.empty()) {
    return "the report should be empty but holds " + std::to_string(report_bytes.size()) + " bytes, from " +
           shown(report_bytes);
  }
  if (e.report != Expectation::Report::Lines) return "";

  // Every line ends with CR LF; no other CR or LF occurs.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < report_bytes.size()) {
    // Stops at either character, so a single LF, or a CR followed by something else, comes to the
    // comparison below and is not taken for part of a cell.
    const std::size_t end = report_bytes.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      return "the report ends without a line end after line " + std::to_string(lines.size()) + ": " +
             shown(report_bytes.substr(start));
    }
    // At the very end of the report fewer than two bytes may be left; compare then takes what
    // there is, and a last CR without its LF is refused.
    if (report_bytes.compare(end, 2, "\r\n") != 0) {
      return "line " + std::to_string(lines.size() + 1) +
             " does not end with CR LF: " + shown(report_bytes.substr(start, end - start + 2));
    }
    lines.push_back(report_bytes.substr(start, end - start));
    start = end + 2;
  }
  // With a wrong number of lines the common part is still compared, so the message can point to
  // the place where a line was lost or added and not only to the totals.
  if (lines.size() != layout.lines.size()) {
    std::string first_difference;
    for (std::size_t i = 0; i < lines.size() && i < layout.lines.size(); ++i) {
      first_difference = check_line(layout.lines[i], lines[i], i);
      if (!first_difference.empty()) break;
    }
    return "the report has " + std::to_string(lines.size()) + " lines, expected " +
           std::to_string(layout.lines.size()) + (first_difference.empty() ? "" : "; first difference: ") +
           first_difference;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string problem = check_line(layout.lines[i], lines[i], i);
    if (!problem.empty()) return problem;
  }
  // The line counts agree by now, so the indices taken from the layout are valid for the report
  // too.
  for (const auto& [later, earlier] : layout.equal_lines) {
    if (lines[later] != lines[earlier]) {
      return "line " + std::to_string(later + 1) + " " + shown(lines[later]) + " should repeat line " +
             std::to_string(earlier + 1) + " " + shown(lines[earlier]);
    }
  }
  return "";
}

// Checks in two directions: each line must hold at least one allowed word, and each required word
// must occur somewhere. It returns "" when both hold.
std::string check_stderr(const Expectation& expectation, const std::string& stderr_bytes) {
  std::vector<std::string> required;
  std::vector<std::string> allowed;
  for (const std::string& word : expectation.stderr_words) {
    if (!word.empty() && word[0] == '?') {
      allowed.push_back(word.substr(1));
    } else {
      required.push_back(word);
      // A required word is allowed as well; otherwise the very line that brings it would count as
      // unexpected.
      allowed.push_back(word);
    }
  }
  std::size_t start = 0;
  while (start < stderr_bytes.size()) {
    std::size_t end = stderr_bytes.find('\n', start);
    // A last line without its LF is checked like the others.
    if (end == std::string::npos) end = stderr_bytes.size();
    const std::string line = stderr_bytes.substr(start, end - start);
    start = end + 1;
    if (line.rfind("lens-run: ", 0) != 0) return "standard error holds a line not from lens-run: " + shown(line);
    bool explained = false;
    // One word is enough to explain a line, and the same word may explain several lines.
    for (const std::string& word : allowed) explained = explained || line.find(word) != std::string::npos;
    if (!explained) return "standard error holds an unexpected line: " + shown(line);
  }
  // Searched in the whole text, so a single line may satisfy two required words.
  for (const std::string& word : required) {
    if (stderr_bytes.find(word) == std::string::npos) {
      return "standard error does not mention " + word + ": " + shown(stderr_bytes, 400);
    }
  }
  return "";
}

}  // namespace robustness
