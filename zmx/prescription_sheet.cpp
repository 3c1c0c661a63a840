/*
 * Lays out a converted prescription as a grid of text cells and joins the grid into the sheet's
 * bytes; a separate function puts bytes on disk. Cells may be set in any order, because the grid
 * grows as needed, but the text must be taken last: its line width depends on every cell set
 * before. Job settings and counts go in first, then the header, wavelengths, surfaces, extension
 * columns and fields.
 */
#include "zmx/prescription_sheet.h"

#include <algorithm>
#include <vector>

#include "input/field_rows.h"
#include "input/prescription_cells.h"
#include "paraxial/number_text.h"
#include "paraxial/prescription_notes.h"
#include "platform/file_access.h"

namespace zmx {

namespace {

using paraxial::shortest_text;

// A grid that grows to hold whatever cell is set. Indices count from 0, column before row, and
// must not be negative. A cell never set reads as empty, and setting one again replaces its text.
class SheetCells {
 public:
  void set(int column, int row, const std::string& text) {
    if (static_cast<int>(rows_.size()) <= row) rows_.resize(static_cast<std::size_t>(row) + 1);
    std::vector<std::string>& cells = rows_[static_cast<std::size_t>(row)];
    if (static_cast<int>(cells.size()) <= column) cells.resize(static_cast<std::size_t>(column) + 1);
    cells[static_cast<std::size_t>(column)] = text;
  }
  // Physical quantities go through this overload; counts and modes are turned into text by the
  // caller.
  void set(int column, int row, double value) { set(column, row, shortest_text(value)); }

  // Finds the widest row first, then pads the others to it. With a width of 4, a row holding only
  // "a" and "b" comes out as a, tab, b, tab, tab; a row never touched is three tabs.
  std::string text() const {
    std::size_t width = 0;
    for (const auto& cells : rows_) width = std::max(width, cells.size());
    std::string out;
    for (const auto& cells : rows_) {
      for (std::size_t c = 0; c < width; ++c) {
        if (c > 0) out += '\t';
        if (c < cells.size()) out += cells[c];
      }
      out += "\r\n";
    }
    return out;
  }

 private:
  std::vector<std::vector<std::string>> rows_;
};

// The extension columns K, A1..A16 that some surface uses, from the first
// extension column on, each named in the header row.
void write_extension_columns(SheetCells& sheet, const Prescription& p) {
  // Moves on only after a term that is used, so the columns stay packed. If only K and A4 are
  // nonzero, K takes the first extension column and A4 the one right after it, and the header name
  // alone tells which term a column holds.
  int column = input::kFirstExtensionColumn;
  for (int t = 0; t <= optics::kAsphereTerms; ++t) {
    // t = 0 stands for the conic K and t from 1 for A[t - 1], hence the inclusive loop bound.
    auto value_of = [t](const SheetSurface& s) { return t == 0 ? s.terms.K : s.terms.A[t - 1]; };
    const bool used = std::any_of(p.surfaces.begin(), p.surfaces.end(),
                                  [&](const SheetSurface& s) { return value_of(s) != 0; });
    if (!used) continue;
    sheet.set(column, input::kHeaderRow, t == 0 ? std::string("K") : "A" + std::to_string(t));
    // Once one surface uses a term, every surface gets a value in its column, zeros included.
    for (std::size_t k = 0; k < p.surfaces.size(); ++k) {
      sheet.set(column, input::surface_row(static_cast<int>(k)), value_of(p.surfaces[k]));
    }
    ++column;
  }
}

}  // namespace

// The weights, and the indices of each surface, must hold at least as many entries as there are
// wavelengths, since the loops below read them by wavelength number without checking.
std::string prescription_sheet(const Prescription& p, const std::string& source_name) {
  SheetCells sheet;
  const int numb = static_cast<int>(p.surfaces.size());
  const int nwave = static_cast<int>(p.wavelengths_nm.size());
  sheet.set(input::kJobCell.column, input::kJobCell.row, "1");
  sheet.set(1, 0, "job: 1 ray trace and spots, 4 aberration fans");
  sheet.set(0, 1, p.title.empty() ? std::string("imported lens") : p.title);
  sheet.set(1, 2, "scan mode (1 position, 2 angle)");
  sheet.set(input::kScanModeCell.column, input::kScanModeCell.row, std::to_string(p.scan_mode));
  sheet.set(1, 3, "scan half-count");
  sheet.set(input::kScanHalfCountCell.column, input::kScanHalfCountCell.row, std::to_string(kScanHalfCount));
  sheet.set(1, 4, "position half-width (mm)");
  sheet.set(input::kPositionHalfWidthCell.column, input::kPositionHalfWidthCell.row, p.scan_x);
  sheet.set(1, 5, "angle half-width (rad)");
  sheet.set(input::kAngleHalfWidthCell.column, input::kAngleHalfWidthCell.row, p.scan_u);
  sheet.set(1, 6, "U0 (rad)");
  sheet.set(input::kStartU0Cell.column, input::kStartU0Cell.row, p.u0);
  sheet.set(1, 7, "V0 (rad)");
  sheet.set(input::kStartV0Cell.column, input::kStartV0Cell.row, p.v0);
  sheet.set(1, 8, "X0 (mm)");
  sheet.set(input::kStartX0Cell.column, input::kStartX0Cell.row, p.x0);
  sheet.set(1, 9, "Y0 (mm)");
  sheet.set(input::kStartY0Cell.column, input::kStartY0Cell.row, p.y0);
  sheet.set(0, 10, "imported from");
  std::string source;
  // A tab or line break in the name would split the cell or the row, so control characters become
  // spaces. The cast matters where char is signed: bytes from 0x80 up would be negative there, and
  // every non-ASCII character would be blanked too.
  for (const char c : source_name) source += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  // The limit counts bytes, not characters: an 85-byte name keeps its first 79.
  sheet.set(1, 10, source.size() > 79 ? source.substr(0, 79) : source);
  sheet.set(0, 12, "surfaces");
  sheet.set(input::kSurfaceCountCell.column, input::kSurfaceCountCell.row, std::to_string(numb));
  sheet.set(0, 13, "wavelengths");
  sheet.set(input::kWavelengthCountCell.column, input::kWavelengthCountCell.row, std::to_string(nwave));
  sheet.set(2, 13, "searched spacings");
  sheet.set(input::kSearchedSpacing1Cell.column, input::kSearchedSpacing1Cell.row, "0");
  sheet.set(input::kSearchedSpacing2Cell.column, input::kSearchedSpacing2Cell.row, "0");
  const char* header[] = {"No", "kind", "1/R (1/mm)", "D (mm)", "SX", "SY", "tag", "link", "index"};
  for (int c = 0; c < 9; ++c) sheet.set(c, input::kHeaderRow, header[c]);
  sheet.set(input::kGlassColumn, input::kHeaderRow, "glass");
  sheet.set(input::kLinkColumn, input::kWavelengthRow, "wavelength (nm)");
  sheet.set(input::kLinkColumn, input::kWeightRow, "weight");
  for (int j = 0; j < nwave; ++j) {
    sheet.set(input::index_column(j), input::kWavelengthRow, p.wavelengths_nm[static_cast<std::size_t>(j)]);
    sheet.set(input::index_column(j), input::kWeightRow, p.weights[static_cast<std::size_t>(j)]);
  }
  for (int k = 0; k < numb; ++k) {
    const SheetSurface& s = p.surfaces[static_cast<std::size_t>(k)];
    const int row = input::surface_row(k);
    sheet.set(input::kNumberColumn, row, std::to_string(k));
    sheet.set(input::kKindColumn, row, std::to_string(s.kind));
    sheet.set(input::kCurvatureColumn, row, s.curvature);
    sheet.set(input::kSpacingColumn, row, s.spacing);
    sheet.set(input::kDecentreXColumn, row, "0");
    sheet.set(input::kDecentreYColumn, row, "0");
    sheet.set(input::kTagColumn, row, s.tag);
    sheet.set(input::kLinkColumn, row, "0");
    // One index per wavelength, in the same columns as the wavelengths and weights above.
    for (int j = 0; j < nwave; ++j) sheet.set(input::index_column(j), row, s.indices[static_cast<std::size_t>(j)]);
    sheet.set(input::kGlassColumn, row, s.glass);
  }
  write_extension_columns(sheet, p);
  // Without fields, neither the naming row nor a field row is written, and the sheet ends earlier.
  if (!p.fields.empty()) {
    // Row 119 names the columns; it starts with no field label, so it is no field.
    const char* names[] = {"fields (each row below)", "U0 (rad)", "V0 (rad)", "X0 (mm)", "Y0 (mm)", "weight"};
    for (int c = 0; c < 6; ++c) sheet.set(c, input::kFirstFieldRow - 1, names[c]);
  }
  for (std::size_t f = 0; f < p.fields.size(); ++f) {
    const int row = input::kFirstFieldRow + static_cast<int>(f);
    sheet.set(0, row, input::kFieldLabel);
    // A field on an axis is written 0, not -0.
    const double values[] = {p.fields[f].u0, p.fields[f].v0, p.fields[f].x0, p.fields[f].y0};
    // Negative zero compares equal to 0, so the test catches it and writes a plain 0.0 in its
    // place.
    for (int c = 0; c < 4; ++c) sheet.set(1 + c, row, values[c] == 0 ? 0.0 : values[c]);
    sheet.set(5, row, "1");
  }
  return sheet.text();
}

// `problem` is set only on failure and otherwise keeps what it held. The reason starts as an empty
// string so that the message can be built even if none is supplied.
bool write_file_atomically(const std::string& path, const std::string& bytes, std::string& problem) {
  const char* reason = "";
  if (platform::write_whole_file(path.c_str(), bytes.data(), bytes.size(), &reason)) return true;
  problem = "cannot write \"" + path + "\": " + reason;
  return false;
}

}  // namespace zmx
