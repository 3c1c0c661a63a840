/*
 * Streams the prescription file once, keeping the header row and the surface cells that stand
 * under a recognised K or A header, and turns those cells into model.ASPH. The helpers share one
 * static store, cells_read, which is cleared at the start of each load. The header row must be
 * complete before the first surface row, because it decides which columns field_target lets
 * through. NUMB and KIND must already be in the model; afterwards every surface below NUMB has
 * fresh terms, zero where nothing was read.
 */
#include "input/prescription_extensions.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "input/prescription_cells.h"
#include "optics/optical_model.h"
#include "optics/surface_kinds.h"
#include "platform/diagnostics.h"
#include "platform/file_access.h"

namespace input {

namespace {

constexpr int kWidth = 80;  // bytes per cell, terminator included, as the grid's
constexpr int kLastRowRead = kFirstSurfaceRow + optics::kMaxSurfaces - 1;
constexpr int kExtensionColumns = kExtensionColumnLimit - kFirstExtensionColumn;

// The headers of the extension columns, then the texts of the columns that
// name a term, per surface row. Static: too large for the stack.
struct ExtensionCells {
  char headers[kExtensionColumns][kWidth];
  int term_of_column[kExtensionColumns];  // -1: not read
  int column_of_term[kExtensionTerms];    // -1: no such column
  // Indexed by term rather than by column, so a row needs 17 cells instead of one for each of the
  // 994 possible columns.
  char values[optics::kMaxSurfaces][kExtensionTerms][kWidth];
};
ExtensionCells cells_read;

// Copies text trimmed of spaces and tabs into out (room kWidth).
void trimmed(const char* text, char* out) {
  while (*text == ' ') ++text;
  std::size_t length = std::strlen(text);
  while (length > 0 && text[length - 1] == ' ') --length;
  std::memcpy(out, text, length);
  out[length] = '\0';
}

// The bytes of one field of the file: where it lands, if anywhere.
char* field_target(int column, int row) {
  if (column < kFirstExtensionColumn || column >= kExtensionColumnLimit) return nullptr;
  const int c = column - kFirstExtensionColumn;
  if (row == kHeaderRow) return cells_read.headers[c];
  if (row < kFirstSurfaceRow || row > kLastRowRead) return nullptr;
  // The map is filled when the header row (14) ends, before the first surface row (17) begins; a
  // column without a term has its bytes dropped here.
  const int term = cells_read.term_of_column[c];
  if (term < 0) return nullptr;
  return cells_read.values[row - kFirstSurfaceRow][term];
}

// Goes through the headers from left to right and fills both maps, term to column and column to
// term. The header texts must be terminated by then.
void name_the_columns(const char* file) {
  for (int t = 0; t < kExtensionTerms; ++t) cells_read.column_of_term[t] = -1;
  for (int c = 0; c < kExtensionColumns; ++c) {
    const int column = c + kFirstExtensionColumn;
    const char* header = cells_read.headers[c];
    const int term = extension_term(header);
    cells_read.term_of_column[c] = -1;
    char name[16];
    spreadsheet_cell_name(column, kHeaderRow, name, sizeof name);
    char shown[200];
    shown_cell_text(header, shown, sizeof shown);
    if (term < 0) {
      if (looks_like_extension_header(header)) {
        platform::report_problem(
            "\"%s\" cell %s (%d,%d) holds \"%s\", which is none of the headers K, A1 .. A16; its column is not read",
            file, name, column, kHeaderRow, shown);
      }
      continue;
    }
    // A repeated header leaves the column's term at -1, so its cells are never stored and cannot
    // overwrite those of the leftmost column.
    const int first = cells_read.column_of_term[term];
    if (first >= 0) {
      char first_name[16];
      spreadsheet_cell_name(first, kHeaderRow, first_name, sizeof first_name);
      platform::report_problem(
          "\"%s\" cell %s (%d,%d) gives the header \"%s\" again (first in %s); only %s's column is read", file, name,
          column, kHeaderRow, shown, first_name, first_name);
      continue;
    }
    cells_read.column_of_term[term] = column;
    cells_read.term_of_column[c] = term;
  }
}

// Reads the file's rows up to the last surface row: the header row first,
// which names the columns whose cells the surface rows then keep.
bool read_extension_cells(const char* file) {
  // The zero fill also terminates a last field that ends with the file, since the loop writes a
  // terminator only at a tab or newline.
  std::memset(&cells_read, 0, sizeof cells_read);
  for (int c = 0; c < kExtensionColumns; ++c) cells_read.term_of_column[c] = -1;
  const char* reason = "";
  std::FILE* handle = platform::open_for_reading(file, &reason);
  if (handle == nullptr) return false;  // the grid's reader has said so
  int column = 0;
  int row = 0;
  int position = 0;
  bool failed = false;
  bool done = false;
  unsigned char buffer[65536];
  while (!done) {
    const std::size_t count = platform::read_bytes(handle, buffer, sizeof buffer, failed);
    for (std::size_t b = 0; b < count && !done; ++b) {
      const unsigned char byte = buffer[b];
      if (byte == '\n' || byte == '\t') {
        char* text = field_target(column, row);
        // Must come before name_the_columns, which reads the last header of the row as a finished
        // string.
        if (text != nullptr) text[position] = '\0';
        position = 0;
        if (byte == '\t') {
          ++column;
          continue;
        }
        if (row == kHeaderRow) name_the_columns(file);
        column = 0;
        ++row;
        done = row > kLastRowRead;
      } else if (byte != '\r') {
        char* text = field_target(column, row);
        // Text beyond 79 bytes is dropped, which keeps the last byte of the cell free for the
        // terminator.
        if (text != nullptr && position < kWidth - 1) text[position++] = static_cast<char>(byte);
      }
    }
    if (count < sizeof buffer || failed) break;
  }
  platform::close_file(handle);
  // After a read error the cells may be incomplete, so the caller uses none of them.
  if (failed) return false;
  if (!done && row == kHeaderRow) name_the_columns(file);  // the file ends in the header row
  return true;
}

}  // namespace

// The digits are checked one by one: "a16" gives 10 * 1 + 6 = 16, while "A0", "A01" and "A123"
// give -1. The result indexes the term arrays, hence the upper bound at the end.
int extension_term(const char* header) {
  char text[kWidth];
  trimmed(header, text);
  if ((text[0] == 'K' || text[0] == 'k') && text[1] == '\0') return 0;
  if (text[0] != 'A' && text[0] != 'a') return -1;
  if (text[1] < '1' || text[1] > '9') return -1;
  int i = text[1] - '0';
  if (text[2] != '\0') {
    if (text[2] < '0' || text[2] > '9' || text[3] != '\0') return -1;
    i = 10 * i + (text[2] - '0');
  }
  return i <= optics::kAsphereTerms ? i : -1;
}

bool looks_like_extension_header(const char* header) {
  char text[kWidth];
  trimmed(header, text);
  if (text[0] == '\0' || extension_term(text) >= 0) return false;
  char lower[kWidth];
  std::size_t n = 0;
  for (; text[n] != '\0'; ++n) lower[n] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[n])));
  lower[n] = '\0';
  if (std::strstr(lower, "conic") != nullptr) return true;
  // "A" or "K" followed by digits, signs, points or spaces: A0, A17, A-2, K1.
  if (lower[0] != 'a' && lower[0] != 'k') return false;
  // A lone "A" skips this loop and counts as a likely header; "Kind" fails at its "i" and stays
  // unreported.
  for (std::size_t i = 1; i < n; ++i) {
    if (std::strchr("0123456789+-. ", lower[i]) == nullptr) return false;
  }
  return true;
}

void load_extension_columns(const char* name, NumberReader& cells) {
  using optics::model;
  // When this is false the term loop below does not run, and every surface gets zero terms.
  const bool read = read_extension_cells(name);
  int ignored = 0;
  char ignored_list[160] = "";
  for (int k = 0; k < model.NUMB; ++k) {
    optics::AsphereTerms terms{};
    for (int t = 0; read && t < kExtensionTerms; ++t) {
      const int column = cells_read.column_of_term[t];
      if (column < 0) continue;
      // Reading comes before the check of the surface kind, so a malformed cell is passed to the
      // reader even on a surface whose terms are then ignored.
      const double value = cells.real_of_text(cells_read.values[k][t], column, surface_row(k));
      if (t == 0) {
        terms.K = value;
      } else {
        terms.A[t - 1] = value;
      }
    }
    const optics::SurfaceKind kind = optics::surface_kind(model.KIND[k]);
    if (kind != optics::SurfaceKind::Sphere && optics::has_aspheric_terms(terms)) {
      // Only the first eight surface numbers are listed, while the count goes on; with ten such
      // surfaces the line says 10 and its list ends in ", ...".
      if (ignored < 8) {
        char piece[16];
        std::snprintf(piece, sizeof piece, "%s%d", ignored == 0 ? "" : ", ", k);
        std::strncat(ignored_list, piece, sizeof ignored_list - std::strlen(ignored_list) - 1);
      }
      ++ignored;
      terms = optics::AsphereTerms{};
    }
    // Written for every surface, with or without terms, so that nothing from an earlier load
    // remains.
    model.ASPH[k] = terms;
  }
  if (ignored > 0) {
    platform::report_problem(
        "\"%s\": %d ideal lens or tilted plane surface%s (%s%s) carr%s K or A values, which are ignored", name, ignored,
        ignored == 1 ? "" : "s", ignored_list, ignored > 8 ? ", ..." : "", ignored == 1 ? "ies" : "y");
  }
}

}  // namespace input
