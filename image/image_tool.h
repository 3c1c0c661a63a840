// lens-image DIR mtf|psf|ee [options]: the MTF, the Strehl ratio and the
// encircled energy of the bundle that job 1 traces, for every wavelength of
// the prescription in DIR and polychromatic by the weights.
#pragma once

#include <cstdio>
#include <string>

namespace image {

// Exit statuses.
constexpr int kImagePrinted = 0;
constexpr int kImageRefused = 1;    // no prescription, or one whose bundle cannot be analysed
constexpr int kImageWrongCall = 2;  // unknown analysis or option, a bad value, DIR cannot be entered

// The whole tool: arguments as main gets them; tables to `out`, messages
// (each prefixed "lens-image: ") to `err`. Nothing is written into DIR.
int run_lens_image(int argc, char** argv, std::FILE* out, std::FILE* err);

// lens-image's TSV table of mtf (psf false) or psf for the prescription in
// the current folder, with psf its PSF grid as --grid-out gives it, for a
// program that draws them. Returns the exit status; messages on `err`.
int image_tables(bool psf, std::string& table, std::string& grid, std::FILE* err);

}  // namespace image
