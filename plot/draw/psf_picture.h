// The PSF samples of lens-image --grid-out: one map per wavelength (and
// field), intensity on a grey scale from 0 to the map's peak, positions in mm
// on the image surface about the chief image point.
#pragma once

#include <string>
#include <vector>

#include "plot/read/image_tables.h"

namespace plot {

// The most cells a map draws across; a finer grid is drawn every k-th sample.
constexpr int kPsfCellsAcross = 81;

// Elements: one group of class "psf-map" per map (data-wavelength, data-field,
// data-peak) holding its cells as rects of class "psf-cell".
std::string draw_psf(const std::vector<PsfMap>& maps, const std::string& title);

}  // namespace plot
