// The PSF samples of a bundle as a TSV grid for a plot: the zero-padded
// pupil's FFT, |F|^2 / n^2, so that 1 is the peak of the aberration-free
// PSF of the same pupil (and the value at the chief point's sample is
// nearly the Strehl ratio).
//
// Sample (i, j) sits at c + lambda / (M * 2/N) * A^-T (i, j) on the image
// surface (c the chief image point, M the FFT size); the rows cover the
// central part of the period that holds the spot, i and j from -h to h.
#pragma once

#include <string>

#include "image/pupil_bundle.h"

namespace image {

// "field\twavelength_nm\ti\tj\tx_mm\ty_mm\tintensity\n".
std::string psf_grid_header();

// Appends the rows of one bundle (values %.17g).
void append_psf_grid(const PupilBundle& bundle, int field, std::string& text);

}  // namespace image
