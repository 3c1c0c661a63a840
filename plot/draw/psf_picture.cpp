/*
 * Draws sampled PSF maps as grids of grey squares, up to three to a row, and returns the SVG text.
 * Each map is thinned to a bounded number of cells, scaled to its own peak and captioned with that
 * peak, its extent and its centre. Equal greys in two maps therefore need not mean equal
 * intensity.
 */
#include "plot/draw/psf_picture.h"

#include <cmath>
#include <cstdio>

#include "plot/draw/axes.h"
#include "plot/draw/svg_writer.h"

namespace plot {

namespace {

// White for 0, black for the peak, with a square root so that the rings show.
std::string grey(double fraction) {
  // The clamp keeps the root real and the level within 0..255, so the text fills the 8 bytes
  // exactly with its end mark. A fraction of 0.25 gives 255 * 0.5 = 127.5, rounded to 128:
  // #808080.
  const double f = fraction < 0 ? 0 : (fraction > 1 ? 1 : fraction);
  const int level = static_cast<int>(std::lround(255 * (1 - std::sqrt(f))));
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", level, level, level);
  return text;
}

}  // namespace

std::string draw_psf(const std::vector<PsfMap>& maps, const std::string& title) {
  const double side = 300, gap = 60;
  const int columns = maps.size() < 3 ? static_cast<int>(maps.size()) : 3;
  const int rows = static_cast<int>((maps.size() + 2) / 3);
  const double width = 60 + columns * (side + gap);
  const double height = 80 + rows * (side + 80) + 30;
  SvgWriter svg(width, height, title);
  TextStyle heading;
  heading.size = 17;
  heading.bold = true;
  svg.text({20, 30}, title, heading);
  TextStyle small;
  small.size = 12;

  for (std::size_t m = 0; m < maps.size(); ++m) {
    const PsfMap& map = maps[m];
    const double left = 60 + static_cast<double>(m % 3) * (side + gap);
    const double top = 80 + static_cast<double>(m / 3) * (side + 80);
    const int n = 2 * map.half_width + 1;
    // Both divisions round up. A half width of 64 gives n = 129, stride 209 / 81 = 2 and 130 / 2 =
    // 65 cells; the last cell reads sample 64 * 2 = 128, still inside the row.
    const int stride = (n + kPsfCellsAcross - 1) / kPsfCellsAcross;
    const int cells = (n + stride - 1) / stride;
    double peak = 0;
    // Taken over all samples, not just the drawn ones, so thinning does not change the caption or
    // the grey scale.
    for (double v : map.intensity) peak = std::isfinite(v) && v > peak ? v : peak;
    svg.open_group({{"class", "psf-map"},
                    {"data-wavelength", format_number("%.17g", map.wavelength_nm)},
                    {"data-field", std::to_string(map.field)},
                    {"data-peak", format_number("%.17g", peak)}});
    const double cell = side / cells;
    for (int cj = 0; cj < cells; ++cj) {
      for (int ci = 0; ci < cells; ++ci) {
        // Samples are stored row by row, n to a row.
        const std::size_t k = static_cast<std::size_t>(cj * stride) * static_cast<std::size_t>(n) +
                              static_cast<std::size_t>(ci * stride);
        const double value = map.intensity[k];
        // A peak of 0 would divide by zero below; such a map keeps only its frame and captions.
        if (!std::isfinite(value) || peak <= 0) continue;
        // Row j grows downwards in the picture as y falls.
        svg.rect(left + ci * cell, top + (cells - 1 - cj) * cell, cell + 0.05, cell + 0.05,
                 Paint{"none", grey(value / peak), 1.0, "", 1.0}, {{"class", "psf-cell"}});
      }
    }
    // Drawn after the cells, whose 0.05 px overlap would otherwise cover its edge.
    svg.rect(left, top, side, side, Paint{"#444", "none", 1.0, "", 1.0});
    svg.close_group();
    // The extent of the map about its centre.
    const std::size_t first = 0, last = map.x.size() - 1;
    const double span_x = std::fabs(map.x[last] - map.x[first]) * 1000;
    const double span_y = std::fabs(map.y[last] - map.y[first]) * 1000;
    svg.text({left, top - 24},
             (map.field > 1 || maps.back().field > 1 ? "field " + std::to_string(map.field) + ", " : std::string()) +
                 format_number("%.1f nm", map.wavelength_nm) + ", peak " + format_number("%.4f", peak),
             small);
    // For an odd number of positions, (last + 1) / 2 is the middle one: index 2 of 5.
    svg.text({left, top - 8},
             format_number("%.1f", span_x) + " x " + format_number("%.1f", span_y) + " \xC2\xB5m about " +
                 format_number("(%.4f, ", map.x[(last + 1) / 2]) + format_number("%.4f) mm", map.y[(last + 1) / 2]),
             small);
  }
  svg.text(
      {20, height - 12},
      "Grey: the square root of the intensity, black at each map's peak; 1 is the peak of the aberration-free PSF.",
      small);
  return svg.finish();
}

}  // namespace plot
