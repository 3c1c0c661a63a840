/*
 * Reads the decoded text of a lens file line by line into a LensFile, checking form and limits but
 * leaving the optical meaning to the conversion. Each line is cut into tokens and its first token
 * picks the handler. Surface data goes to the surface opened by the latest SURF line, so the order
 * of lines matters. The first malformed line ends the reading, and its message is the only problem
 * returned. Keywords without a handler are passed over.
 */
#include "zmx/lens_file.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace zmx {

namespace {

// Runs of blanks count as one separator and leading blanks vanish, so an indented "  CURV 0.01"
// gives "CURV" and "0.01". A line of blanks alone gives no tokens.
std::vector<std::string> split_tokens(const std::string& line) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // Blanks at the end of a line leave an empty last piece, which is dropped here.
    if (i > start) tokens.push_back(line.substr(start, i - start));
  }
  return tokens;
}

// Goes through parse_number, so "3.0" and "1e2" are read as 3 and 100 while "2.5" is refused. The
// bound of 1e6 keeps the cast within int. `value` is left alone on failure, so callers keep their
// default.
bool parse_integer(const std::string& token, int& value) {
  double number = 0;
  if (!parse_number(token, number) || number != std::floor(number) || std::fabs(number) > 1e6) return false;
  value = static_cast<int>(number);
  return true;
}

// The rest of a line after its keyword, for NAME and COMM.
std::string rest_of_line(const std::string& line, const std::string& keyword) {
  // The caller has matched the keyword as the first token, so only blanks stand before it and the
  // first hit is the keyword itself, even if the text repeats the word.
  const std::size_t at = line.find(keyword);
  std::size_t start = at + keyword.size();
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  std::size_t end = line.size();
  while (end > start && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
  return line.substr(start, end - start);
}

// Holds what the handlers share: the result being filled and the current line number for messages.
// Handlers return true to go on and false to stop, and a false return has its problem already
// recorded.
class Reader {
 public:
  ReadResult result;

  // False once reading must stop.
  bool read_line(const std::string& line, int number) {
    // Set before any check, since the handlers take the line number for their messages from here.
    line_ = number;
    if (line.size() > kMaxLineLength)
      return fail("line " + std::to_string(number) + " is longer than " + std::to_string(kMaxLineLength) +
                  " bytes: not a lens file");
    const std::vector<std::string> t = split_tokens(line);
    if (t.empty()) return true;
    const std::string& key = t[0];
    LensFile& lens = result.lens;
    // Tested first, as it opens the surface that later lines fill. The file-wide keywords below
    // are recognised even after a SURF line, so they cannot be used as surface keywords. MODE,
    // UNIT or PWAV without a value is ignored.
    if (key == "SURF") return start_surface(t);
    if (key == "NAME") lens.name = rest_of_line(line, "NAME");
    else if (key == "MODE" && t.size() > 1) lens.mode = t[1];
    else if (key == "UNIT" && t.size() > 1) lens.unit = t[1];
    else if (key == "ENPD") return aperture(t, ApertureKind::EntrancePupilDiameter);
    else if (key == "FNUM") return aperture(t, ApertureKind::FNumber);
    else if (key == "OBNA") return aperture(t, ApertureKind::ObjectNA);
    else if (key == "FLOA") lens.aperture = ApertureKind::FloatingStop;
    else if (key == "FTYP") return field_types(t);
    else if (key == "XFLN" || key == "XFLD") return numbers(t, lens.x_fields);
    else if (key == "YFLN" || key == "YFLD") return numbers(t, lens.y_fields);
    else if (key == "WAVM") return wavm(t);
    else if (key == "WAVL") return indexed_list(t, lens.wavelengths_um);
    else if (key == "WWGT") return indexed_list(t, lens.weights);
    else if (key == "PWAV" && t.size() > 1) {
      if (!parse_integer(t[1], lens.primary)) return bad_number(t[1]);
    } else if (key == "GCAT") {
      for (std::size_t i = 1; i < t.size(); ++i) {
        if (t[i].size() > kMaxNameLength)
          return fail("line " + std::to_string(line_) + ": a catalogue name of " + std::to_string(t[i].size()) +
                      " bytes");
        // Appended, so the order of the catalogues is kept across several GCAT lines.
        lens.catalogues.push_back(t[i]);
      }
    } else if (!lens.surfaces.empty()) {
      // Reached only with at least one surface present, which surface_line relies on when it takes
      // the last one. Unknown keywords before the first SURF are ignored.
      return surface_line(key, t, line);
    }
    return true;
  }

  // Called only when every line was read, so it adds no second message to a reading that stopped
  // early.
  void finish() {
    if (result.lens.surfaces.empty()) result.problems.push_back("no SURF line: not a lens file");
  }

 private:
  int line_ = 0;

  // Returns false so that a handler can record its problem and stop the reading in one return
  // statement.
  bool fail(const std::string& problem) {
    result.problems.push_back(problem);
    return false;
  }
  bool bad_number(const std::string& token) {
    // Long tokens are shown cut, to keep the message one readable line.
    const std::string shown = token.size() > 40 ? token.substr(0, 40) + "..." : token;
    return fail("line " + std::to_string(line_) + ": \"" + shown + "\" is not a number");
  }
  // `i` counts tokens with the keyword as 0, so a keyword's first value is at 1. A missing value
  // is refused as well as an unreadable one.
  bool number_at(const std::vector<std::string>& t, std::size_t i, double& value) {
    if (i >= t.size()) return fail("line " + std::to_string(line_) + ": " + t[0] + " without its value");
    if (!parse_number(t[i], value)) return bad_number(t[i]);
    return true;
  }

  bool start_surface(const std::vector<std::string>& t) {
    std::vector<LensSurface>& surfaces = result.lens.surfaces;
    int number = 0;
    if (t.size() < 2 || !parse_integer(t[1], number))
      return fail("line " + std::to_string(line_) + ": SURF without a surface number");
    // Surface numbers must run 0, 1, 2 and so on, which makes a surface's number equal to its
    // index in the vector. With two surfaces held only SURF 2 is accepted; a repeated SURF 1 or a
    // skip to SURF 3 is refused.
    if (number != static_cast<int>(surfaces.size())) {
      return fail("line " + std::to_string(line_) + ": SURF " + std::to_string(number) + " where SURF " +
                  std::to_string(surfaces.size()) + " was due: the file is damaged");
    }
    // `number` equals the count already held, so refusing it at the limit keeps the vector at
    // kMaxFileSurfaces or below.
    if (number >= kMaxFileSurfaces) {
      return fail("more than " + std::to_string(kMaxFileSurfaces) + " surfaces: the engine holds " +
                  std::to_string(kMaxFileSurfaces));
    }
    surfaces.emplace_back();
    surfaces.back().number = number;
    surfaces.back().line = line_;
    return true;
  }

  bool surface_line(const std::string& key, const std::vector<std::string>& t, const std::string& line) {
    LensSurface& s = result.lens.surfaces.back();
    if (key == "TYPE" && t.size() > 1) s.type = t[1];
    else if (key == "CURV") {
      // The flag tells a CURV line that says 0 from one that is absent; has_spacing and
      // has_semi_diameter do the same for theirs.
      s.has_curvature = true;
      return number_at(t, 1, s.curvature);
    } else if (key == "DISZ") {
      s.has_spacing = true;
      // Handled before number_at, because parse_number refuses words. The numeric spacing keeps
      // its earlier value, so readers must look at spacing_infinite first.
      if (t.size() > 1 && t[1] == "INFINITY") {
        s.spacing_infinite = true;
        return true;
      }
      return number_at(t, 1, s.spacing);
    } else if (key == "GLAS") return glass(t);
    else if (key == "CONI") return number_at(t, 1, s.conic);
    else if (key == "PARM") return parameter(t);
    else if (key == "STOP") s.stop = true;
    else if (key == "DIAM") {
      s.has_semi_diameter = true;
      return number_at(t, 1, s.semi_diameter);
    } else if (key == "COMM") s.comment = rest_of_line(line, "COMM");
    return true;
  }

  bool parameter(const std::vector<std::string>& t) {
    LensSurface& s = result.lens.surfaces.back();
    int n = 0;
    if (t.size() < 3) return true;
    if (!parse_integer(t[1], n)) return bad_number(t[1]);
    // `n` is used directly as the array index below, so this test must stay ahead of the store.
    // The value of such a line is not read at all, so it cannot cause a refusal.
    if (n < 1 || n > kMaxParameter) return true;  // numbers no surface type of the engine uses
    double value = 0;
    if (!number_at(t, 2, value)) return false;
    s.parameters[n] = value;
    return true;
  }

  bool glass(const std::vector<std::string>& t) {
    LensSurface& s = result.lens.surfaces.back();
    if (t.size() < 2) return true;
    if (t[1].size() > kMaxNameLength) {
      return fail("surface " + std::to_string(s.number) + ": a glass name of " + std::to_string(t[1].size()) +
                  " bytes: not a lens file");
    }
    s.glass = t[1];
    int solve = 0;
    int from = 0;
    // A pickup is taken only when the token after the name is 2: "GLAS X 2 5" stores 5 as its
    // source. A second token that is no integer is tolerated, but with a 2 there an unreadable
    // source is refused.
    if (t.size() > 3 && parse_integer(t[2], solve) && solve == 2) {
      if (!parse_integer(t[3], from)) return bad_number(t[3]);
      s.glass_pickup = from;
    }
    return true;
  }

  // A later aperture line replaces the kind and value of an earlier one. The flag is optional and
  // keeps its old value when absent.
  bool aperture(const std::vector<std::string>& t, ApertureKind kind) {
    LensFile& lens = result.lens;
    lens.aperture = kind;
    if (!number_at(t, 1, lens.aperture_value)) return false;
    if (t.size() > 2 && !parse_integer(t[2], lens.aperture_flag)) return bad_number(t[2]);
    return true;
  }

  // Tokens 1 to 4 are field type, telecentric flag, field count and wavelength count. A short line
  // leaves the missing ones as they were, except the telecentric flag, which becomes false.
  bool field_types(const std::vector<std::string>& t) {
    LensFile& lens = result.lens;
    int tele = 0;
    if (t.size() > 1 && !parse_integer(t[1], lens.field_type)) return bad_number(t[1]);
    if (t.size() > 2 && !parse_integer(t[2], tele)) return bad_number(t[2]);
    if (t.size() > 3 && !parse_integer(t[3], lens.field_count)) return bad_number(t[3]);
    if (t.size() > 4 && !parse_integer(t[4], lens.wave_count)) return bad_number(t[4]);
    lens.telecentric = tele != 0;
    return true;
  }

  bool numbers(const std::vector<std::string>& t, std::vector<double>& into) {
    // Each line replaces the whole list, so of XFLN and XFLD, which share one list, the later
    // wins.
    into.clear();
    for (std::size_t i = 1; i < t.size(); ++i) {
      double value = 0;
      if (!number_at(t, i, value)) return false;
      into.push_back(value);
    }
    return true;
  }

  bool wavm(const std::vector<std::string>& t) {
    int index = 0;
    double lambda = 0;
    double weight = 1;
    if (t.size() < 3 || !parse_integer(t[1], index))
      return fail("line " + std::to_string(line_) + ": WAVM without its number and wavelength");
    if (index < 1 || index > 1000) return fail("line " + std::to_string(line_) + ": wavelength number " + t[1]);
    if (!number_at(t, 2, lambda)) return false;
    if (t.size() > 3 && !number_at(t, 3, weight)) return false;
    // Stored only after all tokens have been read, so wavelength and weight are entered together
    // under the same number. A missing weight counts as 1.
    result.lens.wavelengths_um[index] = lambda;
    result.lens.weights[index] = weight;
    return true;
  }

  bool indexed_list(const std::vector<std::string>& t, std::map<int, double>& into) {
    // The keyword is one of the tokens, so 1001 of them hold 1000 values, the same top number that
    // WAVM allows.
    if (t.size() > 1001) return fail("line " + std::to_string(line_) + ": more than 1000 values");
    for (std::size_t i = 1; i < t.size(); ++i) {
      double value = 0;
      if (!number_at(t, i, value)) return false;
      // Keys start at 1, as in WAVM: "WAVL 0.486 0.588" sets entries 1 and 2. Entries with higher
      // numbers from earlier lines stay.
      into[static_cast<int>(i)] = value;
    }
    return true;
  }
};

}  // namespace

// Accepts a token only if all of it is one finite decimal number, whatever the locale. `value` may
// be changed even on failure: "1.5mm" stores 1.5 before the leftover text is noticed.
bool parse_number(const std::string& token, double& value) {
  const char* begin = token.data();
  const char* end = token.data() + token.size();
  // from_chars does not accept a leading plus sign, so one is skipped here; a second one is
  // refused below.
  if (begin != end && *begin == '+') ++begin;
  if (begin == end || *begin == '+') return false;
  const char first = *begin == '-' && begin + 1 != end ? begin[1] : *begin;
  if (!(first >= '0' && first <= '9') && first != '.') return false;  // no "inf", "nan"
  const std::from_chars_result parsed = std::from_chars(begin, end, value, std::chars_format::general);
  // An exponent too large, as in "1e999", comes back as a range error and is refused.
  return parsed.ec == std::errc() && parsed.ptr == end && std::isfinite(value);
}

ReadResult read_lens_file(const std::string& text) {
  Reader reader;
  // Carriage returns and no line feed: the whole file would read as one
  // line, its SURF lines included, and be called no lens file at all.
  if (text.find('\r') != std::string::npos && text.find('\n') == std::string::npos &&
      text.find("SURF") != std::string::npos) {
    reader.result.problems.push_back(
        "CR-only line ends (carriage returns and no line feed), so its SURF lines run into one line; save it with "
        "CR LF or LF line ends");
    return reader.result;
  }
  std::size_t start = 0;
  int number = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // The last line may lack its line feed. Text that ends in one gives no extra empty line,
    // because `start` then equals the text's size.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    // Blank lines are counted too, so the numbers in messages match those of a text editor.
    if (!reader.read_line(line, ++number)) return reader.result;
  }
  reader.finish();
  return reader.result;
}

}  // namespace zmx
