// lens-plot's pictures of lens-image's analyses, in the current folder:
// "mtf.svg" from an MTF table and "psf.svg" from a PSF grid, read from the
// files lens-image wrote (`lens-image DIR mtf --tsv > FILE`, `--grid-out
// FILE`) or, for a file not given, from lens-image's analyses run here on
// the prescription "IN_FM.txt". Nothing is written unless both pictures
// could be drawn.
#pragma once

#include <string>

#include "plot/plot_tool.h"

namespace plot {

// Empty names: run the analysis.
PlotOutcome plot_image_quality(const std::string& mtf_table_file, const std::string& psf_grid_file);

}  // namespace plot
