// lens-image's TSV tables read back for the pictures: the MTF rows
// ("wavelength_nm frequency_per_mm tangential sagittal diffraction_limit",
// blocks of several fields one after another, each starting with the
// header) and the PSF grid of --grid-out
// ("field wavelength_nm i j x_mm y_mm intensity").
#pragma once

#include <string>
#include <vector>

namespace plot {

struct MtfCurve {
  bool poly = false;
  double wavelength_nm = 0;  // when not poly
  std::vector<double> frequency;
  std::vector<double> tangential;
  std::vector<double> sagittal;
  std::vector<double> limit;
};

// The curves of one field, in the table's order.
struct MtfField {
  std::vector<MtfCurve> curves;
};

struct PsfMap {
  int field = 1;
  double wavelength_nm = 0;
  int half_width = 0;                   // samples from -h to h in i and j
  std::vector<double> x, y, intensity;  // row-major over j, then i
};

// Throws std::runtime_error naming the line when the text is not such a table.
std::vector<MtfField> read_mtf_table(const std::string& text);
std::vector<PsfMap> read_psf_grid(const std::string& text);

}  // namespace plot
