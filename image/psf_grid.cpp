/*
 * Spreads the phases of one bundle over a zero-padded M by M array, transforms it in place and
 * writes the centre as text, one row per sample. Sample indices become millimetres through the
 * inverse transpose of the bundle's A. The caller passes a bundle with map_found set and a
 * non-empty pupil, because det, the larger aperture and the ray count are divisors.
 */
#include "image/psf_grid.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "image/fft.h"

namespace image {

namespace {

constexpr int kLargestHalfWidth = 100;

}  // namespace

std::string psf_grid_header() { return "field\twavelength_nm\ti\tj\tx_mm\ty_mm\tintensity\n"; }

void append_psf_grid(const PupilBundle& bundle, int field, std::string& text) {
  const int N = bundle.grid;
  const int M = power_of_two_at_least(2 * N);
  std::vector<Complex> grid(static_cast<std::size_t>(M) * static_cast<std::size_t>(M));
  for (std::size_t k = 0; k < bundle.pupil.size(); ++k) {
    const int index = bundle.grid_index[k];
    // Row and column count from 0, not from the pupil centre; that offset only multiplies the
    // transform by a unit phase, which std::norm removes.
    grid[static_cast<std::size_t>(index / N) * M + static_cast<std::size_t>(index % N)] = bundle.phase[k];
  }
  FftPlan plan(M);
  std::vector<Complex> scratch;
  plan.transform_2d(grid.data(), +1, scratch);

  const double n = static_cast<double>(bundle.pupil.size());
  const double step = 2.0 / N;
  const double scale = bundle.wavelength_mm / (M * step);
  // A^-T: x = scale * A^-T m.
  const double det = bundle.A[0][0] * bundle.A[1][1] - bundle.A[0][1] * bundle.A[1][0];
  const double inv_t[2][2] = {{bundle.A[1][1] / det, -bundle.A[1][0] / det},
                              {-bundle.A[0][1] / det, bundle.A[0][0] / det}};
  const double a = bundle.a_t > bundle.a_s ? bundle.a_t : bundle.a_s;
  const double pixel = scale / a;
  const double extent = std::fmax(2 * bundle.spot_radius, 3 * bundle.wavelength_mm / a);
  int h = static_cast<int>(std::ceil(extent / pixel));
  // Keeps -h..h within one period, so no sample is written twice: M = 128 allows at most 63.
  if (h > M / 2 - 1) h = M / 2 - 1;
  if (h > kLargestHalfWidth) h = kLargestHalfWidth;
  char line[256];
  for (int j = -h; j <= h; ++j) {
    for (int i = -h; i <= h; ++i) {
      // Zero frequency is at index 0 and negative ones wrap to the end: i = -1 with M = 128 reads
      // column 127.
      const Complex value = grid[static_cast<std::size_t>((j + M) % M) * M + static_cast<std::size_t>((i + M) % M)];
      const double intensity = std::norm(value) / (n * n);
      const double x = bundle.chief_point.x + scale * (inv_t[0][0] * i + inv_t[0][1] * j);
      const double y = bundle.chief_point.y + scale * (inv_t[1][0] * i + inv_t[1][1] * j);
      std::snprintf(line, sizeof line, "%d\t%.17g\t%d\t%d\t%.17g\t%.17g\t%.17g\n", field, bundle.wavelength_nm, i, j, x,
                    y, intensity);
      text += line;
    }
  }
}

}  // namespace image
