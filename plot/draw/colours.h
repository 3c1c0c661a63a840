// Colours of the wavelengths: one per wavelength, the same in every picture.
#pragma once

#include <string>
#include <vector>

namespace plot {

// When every wavelength lies in the visible band (380 to 780 nm) and no two
// of their spectral colours look alike (two wavelengths beyond 645 nm are
// both pure red, for one), each gets a darkened version of its spectral
// colour, so that blue rays are blue and red rays red; otherwise a fixed
// palette of well-separated colours is used in order. Returns "#rrggbb".
std::vector<std::string> wavelength_colours(const std::vector<double>& wavelengths_nm);

// The fixed palette colour of entry `index` (cycles).
std::string palette_colour(int index);

}  // namespace plot
