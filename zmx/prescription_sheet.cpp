#include "zmx/prescription_sheet.h"

#include <algorithm>
#include <vector>

#include "input/field_rows.h"
#include "paraxial/number_text.h"
#include "paraxial/prescription_notes.h"
#include "platform/file_access.h"

namespace zmx {

namespace {

using paraxial::shortest_text;

class SheetCells {
 public:
  void set(int column, int row, const std::string& text) {
    if (static_cast<int>(rows_.size()) <= row) rows_.resize(static_cast<std::size_t>(row) + 1);
    std::vector<std::string>& cells = rows_[static_cast<std::size_t>(row)];
    if (static_cast<int>(cells.size()) <= column) cells.resize(static_cast<std::size_t>(column) + 1);
    cells[static_cast<std::size_t>(column)] = text;
  }
  void set(int column, int row, double value) { set(column, row, shortest_text(value)); }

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

}  // namespace

std::string prescription_sheet(const Prescription& p, const std::string& source_name) {
  SheetCells sheet;
  const int numb = static_cast<int>(p.surfaces.size());
  const int nwave = static_cast<int>(p.wavelengths_nm.size());
  sheet.set(0, 0, "1");
  sheet.set(1, 0, "job: 1 ray trace and spots, 4 aberration fans");
  sheet.set(0, 1, p.title.empty() ? std::string("imported lens") : p.title);
  sheet.set(1, 2, "scan mode (1 position, 2 angle)");
  sheet.set(2, 2, std::to_string(p.scan_mode));
  sheet.set(1, 3, "scan half-count");
  sheet.set(2, 3, std::to_string(kScanHalfCount));
  sheet.set(1, 4, "position half-width (mm)");
  sheet.set(2, 4, p.scan_x);
  sheet.set(1, 5, "angle half-width (rad)");
  sheet.set(2, 5, p.scan_u);
  sheet.set(1, 6, "U0 (rad)");
  sheet.set(2, 6, p.u0);
  sheet.set(1, 7, "V0 (rad)");
  sheet.set(2, 7, p.v0);
  sheet.set(1, 8, "X0 (mm)");
  sheet.set(2, 8, p.x0);
  sheet.set(1, 9, "Y0 (mm)");
  sheet.set(2, 9, p.y0);
  sheet.set(0, 10, "imported from");
  std::string source;
  for (const char c : source_name) source += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  sheet.set(1, 10, source.size() > 79 ? source.substr(0, 79) : source);
  sheet.set(0, 12, "surfaces");
  sheet.set(1, 12, std::to_string(numb));
  sheet.set(0, 13, "wavelengths");
  sheet.set(1, 13, std::to_string(nwave));
  sheet.set(2, 13, "searched spacings");
  sheet.set(3, 13, "0");
  sheet.set(4, 13, "0");
  const char* header[] = {"No", "kind", "1/R (1/mm)", "D (mm)", "SX", "SY", "tag", "link", "index"};
  for (int c = 0; c < 9; ++c) sheet.set(c, 14, header[c]);
  sheet.set(paraxial::kGlassColumn, 14, "glass");
  sheet.set(7, 15, "wavelength (nm)");
  sheet.set(7, 16, "weight");
  for (int j = 0; j < nwave; ++j) {
    sheet.set(8 + j, 15, p.wavelengths_nm[static_cast<std::size_t>(j)]);
    sheet.set(8 + j, 16, p.weights[static_cast<std::size_t>(j)]);
  }
  for (int k = 0; k < numb; ++k) {
    const SheetSurface& s = p.surfaces[static_cast<std::size_t>(k)];
    const int row = 17 + k;
    sheet.set(0, row, std::to_string(k));
    sheet.set(1, row, "0");
    sheet.set(2, row, s.curvature);
    sheet.set(3, row, s.spacing);
    sheet.set(4, row, "0");
    sheet.set(5, row, "0");
    sheet.set(6, row, s.tag);
    sheet.set(7, row, "0");
    for (int j = 0; j < nwave; ++j) sheet.set(8 + j, row, s.indices[static_cast<std::size_t>(j)]);
    sheet.set(paraxial::kGlassColumn, row, s.glass);
  }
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
    for (int c = 0; c < 4; ++c) sheet.set(1 + c, row, values[c] == 0 ? 0.0 : values[c]);
    sheet.set(5, row, "1");
  }
  return sheet.text();
}

bool write_file_atomically(const std::string& path, const std::string& bytes, std::string& problem) {
  const char* reason = "";
  if (platform::write_whole_file(path.c_str(), bytes.data(), bytes.size(), &reason)) return true;
  problem = "cannot write \"" + path + "\": " + reason;
  return false;
}

}  // namespace zmx
