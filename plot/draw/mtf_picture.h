// The MTF curves of lens-image: one panel per field, modulation 0..1 against
// frequency in cycles/mm; per wavelength in its colour and polychromatic in
// black, tangential solid, sagittal dashed, the diffraction limit dotted.
#pragma once

#include <string>
#include <vector>

#include "plot/read/image_tables.h"

namespace plot {

// Elements: one group of class "mtf-panel" per field (data-field from 1),
// in it per curve polylines of class "mtf-tangential", "mtf-sagittal" and
// "mtf-limit" with data-wavelength (nm, or "poly").
std::string draw_mtf(const std::vector<MtfField>& fields, const std::string& title);

}  // namespace plot
