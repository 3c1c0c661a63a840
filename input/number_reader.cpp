/*
 * Reads numbers from grid cells and reports those whose text is not plainly a number, without
 * changing the value that was read. The integer and real paths convert first, then test the text,
 * and hand a failing cell to warn, which counts it and builds one line from the cell's spreadsheet
 * name, its escaped text, a guessed cause and the value used. Only the first kShownCells cells get
 * a line, so finish belongs after the last read, where it reports how many were left over.
 */
#include "input/number_reader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "input/cell_values.h"
#include "platform/diagnostics.h"

namespace input {

namespace {

bool starts_with(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// What most likely makes the text not a plain number, as a designer would
// name it; "" when nothing more specific fits than the text itself.
// A full-width digit (U+FF10..U+FF19) in Shift_JIS or UTF-8.
bool is_full_width_digit(const char* text) {
  // Plain char may be signed, and then a byte such as 0x82 would compare as negative. The && chain
  // stops at the first mismatch, so nothing past the terminator is read.
  const unsigned char* b = reinterpret_cast<const unsigned char*>(text);
  return (b[0] == 0x82 && b[1] >= 0x4F && b[1] <= 0x58) ||
         (b[0] == 0xEF && b[1] == 0xBC && b[2] >= 0x90 && b[2] <= 0x99);
}

// A no-break space: U+00A0 in UTF-8, or the single byte of Windows-1252.
bool is_no_break_space(const char* text) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(text);
  return (b[0] == 0xC2 && b[1] == 0xA0) || b[0] == 0xA0;
}

// "1,043.06", "12,345": groups of three digits after each comma, then the
// end or a decimal point.
bool has_thousands_separators(const char* comma) {
  const char* p = comma;
  while (*p == ',') {
    // The digit after the group must be absent: ",043.06" passes and stops at the point, while
    // ",3456" fails and is later called a decimal comma.
    if (!is_digit(p[1]) || !is_digit(p[2]) || !is_digit(p[3]) || is_digit(p[4])) return false;
    p += 4;
  }
  return *p == '.' || *p == '\0' || *p == ' ';
}

// The tests run from specific to general and the first match wins, so their order decides the
// wording. Text that already reads as plain is not expected here.
const char* likely_cause(const char* text, bool whole_number_cell) {
  while (*text == ' ') ++text;
  if (is_full_width_digit(text) || ((*text == '+' || *text == '-') && is_full_width_digit(text + 1))) {
    return "full-width digits; type them as ASCII digits";
  }
  if (starts_with(text, "\xEF\xBB\xBF")) return "a UTF-8 byte-order mark before it";
  if (starts_with(text, "\xFF\xFE") || starts_with(text, "\xFE\xFF")) return "a UTF-16 byte-order mark before it";
  if (*text == '"' || *text == '\'') return "quotes";
  const char* rest = text;
  if (*rest == '+' || *rest == '-') ++rest;
  // Must precede the digit scan, which would take the 0 and then call the x a unit.
  if (rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) return "a hexadecimal number";
  if (is_letter(*rest) && std::strtod(text, nullptr) != 0.0) return "";  // inf, nan: the text says what it reads as
  const char* digits = rest;
  while (is_digit(*rest)) ++rest;
  // Lets ".5mm" go on to the fraction and unit tests instead of ending as stray bytes.
  const bool fraction_only = rest == digits && *rest == '.' && is_digit(rest[1]);
  if (rest == digits && !fraction_only) return is_letter(*rest) ? "no number" : "stray bytes";
  if (*rest == ',' && has_thousands_separators(rest)) {
    // "1,043.06" has a point after its group: a thousands separator; "1,043"
    // may be either.
    const char* after = rest;
    while (*after == ',' || is_digit(*after)) ++after;
    return *after == '.' ? "a thousands separator" : "a thousands separator or a decimal comma";
  }
  if (*rest == ',') return is_digit(rest[1]) ? "a decimal comma" : "a comma after the number";
  if (whole_number_cell && *rest == '.') return "a fraction in a whole-number cell";
  if (whole_number_cell && (*rest == 'e' || *rest == 'E')) return "an exponent in a whole-number cell";
  if (*rest == '.') {
    ++rest;
    while (is_digit(*rest)) ++rest;
    if (*rest == ',' || *rest == '.') return "more than one decimal point";
  }
  // An e counts as an exponent only when digits follow, so "5em" is reported as having text after
  // the number. Skipping two characters passes the e and either the sign or the first digit.
  if ((*rest == 'e' || *rest == 'E') &&
      (is_digit(rest[1]) || ((rest[1] == '+' || rest[1] == '-') && is_digit(rest[2])))) {
    rest += 2;
    while (is_digit(*rest)) ++rest;
  }
  while (*rest == ' ') ++rest;
  // In a whole-number cell only digits can lead here, so the size is what failed: 3000000000 reads
  // as -1294967296.
  if (*rest == '\0') return whole_number_cell ? "beyond the range of a whole-number cell" : "";
  // Has to come before the unit test, which accepts every byte from 0x80 up.
  if (is_no_break_space(rest)) return "a no-break space after the number";
  if (is_full_width_digit(rest)) return "full-width digits; type them as ASCII digits";
  if (is_letter(*rest) || static_cast<unsigned char>(*rest) >= 0x80) return "text after the number, a unit?";
  if (*rest == '"' || *rest == '\'') return "quotes";
  return "stray bytes";
}

// The shortest "%g" form that reads back as the same double.
void shown_real(double value, char* out, std::size_t size) {
  // One third needs 16 digits to read back, and 17 are enough for any finite double. A NaN never
  // compares equal, so it leaves the loop with its last form in out.
  for (int digits = 15; digits <= 17; ++digits) {
    std::snprintf(out, size, "%.*g", digits, value);
    if (std::strtod(out, nullptr) == value) return;
  }
}

}  // namespace

// Escapes quotes, backslashes and bytes outside printable ASCII, so the message stays one readable
// line. The size must be at least 1 for the terminator.
void shown_cell_text(const char* text, char* out, std::size_t size) {
  constexpr std::size_t kShownBytes = 40;
  std::size_t used = 0;
  std::size_t b = 0;
  for (; text[b] != '\0' && b < kShownBytes; ++b) {
    const unsigned char byte = static_cast<unsigned char>(text[b]);
    char piece[8];
    if (byte == '"' || byte == '\\') {
      std::snprintf(piece, sizeof piece, "\\%c", byte);
    } else if (byte < 0x20 || byte >= 0x7F) {
      std::snprintf(piece, sizeof piece, "\\x%02X", byte);
    } else {
      std::snprintf(piece, sizeof piece, "%c", byte);
    }
    const std::size_t length = std::strlen(piece);
    // Keeps four bytes free for the three dots and the terminator, and never cuts an escape in
    // half.
    if (used + length + 4 > size) break;
    std::memcpy(out + used, piece, length);
    used += length;
  }
  if (text[b] != '\0' && used + 4 <= size) {
    std::memcpy(out + used, "...", 3);
    used += 3;
  }
  out[used] = '\0';
}

void spreadsheet_cell_name(int column, int row, char* name, std::size_t size) {
  char letters[8];
  int length = 0;
  // Bijective base 26: A..Z, then AA..AZ, BA..
  for (int c = column + 1; c > 0 && length < 7; c = (c - 1) / 26) {
    letters[length++] = static_cast<char>('A' + (c - 1) % 26);
  }
  char column_name[8];
  for (int i = 0; i < length; ++i) column_name[i] = letters[length - 1 - i];
  column_name[length] = '\0';
  std::snprintf(name, size, "%s%d", column_name, row + 1);
}

int NumberReader::integer(int column, int row) {
  const int value = grid_.integer(column, row);
  if (!reads_as_plain_integer(grid_.cell(column, row))) {
    char shown[16];
    std::snprintf(shown, sizeof shown, "%d", value);
    warn(grid_.cell(column, row), column, row, shown, true);
  }
  return value;
}

// Only the upper end is limited: with a limit of 100, 120 gives 100 but -3 is returned unchanged.
// A cell that is also not plain gets two lines.
int NumberReader::limited_count(int column, int row, const char* name, int limit, const char* what_is_read) {
  const int value = integer(column, row);
  if (value <= limit) return value;
  platform::report_problem("%s %d in \"%s\" is above %d; %d %s are read", name, value, file_name_, limit, limit,
                           what_is_read);
  return limit;
}

double NumberReader::real(int column, int row) { return real_of_text(grid_.cell(column, row), column, row); }

// Column and row serve only to name the cell in the message; the value comes from text alone.
// "1,5" gives 1 and a warning.
double NumberReader::real_of_text(const char* text, int column, int row) {
  const double value = cell_real(text);
  if (!reads_as_plain_real(text)) {
    char shown[32];
    shown_real(value, shown, sizeof shown);
    warn(text, column, row, shown, false);
  }
  return value;
}

void NumberReader::warn(const char* text, int column, int row, const char* value, bool whole_number_cell) {
  // Counted before the cut-off, because finish needs the full number to work out the remainder.
  ++not_plain_;
  if (not_plain_ > kShownCells) return;
  char name[16];
  // The grid may hold a later block of the file, so the offset turns its row into a file row: with
  // first_file_row_ 149, grid row 1 of column 0 is named A151.
  spreadsheet_cell_name(column, row + first_file_row_, name, sizeof name);
  char shown[200];
  shown_cell_text(text, shown, sizeof shown);
  const char* cause = likely_cause(text, whole_number_cell);
  platform::report_problem("\"%s\" cell %s (%d,%d) holds \"%s\", which is not wholly a number%s%s%s; it reads as %s",
                           file_name_, name, column, row + first_file_row_, shown, *cause ? " (" : "", cause,
                           *cause ? ")" : "", value);
}

void NumberReader::finish() {
  if (not_plain_ <= kShownCells) return;
  platform::report_problem("\"%s\": %d more cells are not wholly numbers and read as their numeric prefix or 0",
                           file_name_, not_plain_ - kShownCells);
}

}  // namespace input
