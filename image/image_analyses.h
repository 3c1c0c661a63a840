// The rows of lens-image's three analyses for one field: the MTF (diffraction
// or geometric) per wavelength and polychromatic, the Strehl ratios, and the
// encircled-energy radii, from the pupil bundles of every wavelength.
//
// Polychromatic: each wavelength's PSF has energy 1, is weighted by WGT and
// sits at its own chief image point c_j; the MTF is that of the sum,
//   OTF_poly(nu) = sum_j w_j OTF_j(nu) exp(-2 pi i nu . (c_j - c)) / sum_j w_j,
// about the weighted mean chief point c, tangential along c. The diffraction
// limit is the larger of the aberration-free tangential and sagittal values
// (poly: the weighted mean), the Strehl ratio poly the weighted mean.
#pragma once

#include <vector>

#include "image/pupil_bundle.h"

namespace image {

// One row; `poly` marks the polychromatic rows.
struct MtfRow {
  bool poly;
  double wavelength_nm;
  double frequency;  // cycles/mm
  double tangential;
  double sagittal;
  double limit;
};

struct StrehlRow {
  bool poly;
  double wavelength_nm;
  double strehl;
};

struct EnergyRow {
  bool poly;
  double wavelength_nm;
  double r50;  // mm
  double r80;
  double r90;
};

// 0 and 10 equal steps up to the cutoff of the shortest wavelength,
// 2 max(a_t, a_s) / lambda_min.
std::vector<double> default_frequencies(const std::vector<PupilBundle>& bundles);

// The weighted mean chief image point.
Vec2 mean_chief_point(const std::vector<PupilBundle>& bundles);

std::vector<MtfRow> mtf_rows(const std::vector<PupilBundle>& bundles, const std::vector<double>& frequencies,
                             bool geometric);
std::vector<StrehlRow> strehl_rows(const std::vector<PupilBundle>& bundles);
std::vector<EnergyRow> energy_rows(const std::vector<PupilBundle>& bundles);

}  // namespace image
