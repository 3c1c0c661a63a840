// The encircled energy of a bundle's PSF about a point, and the radii that
// enclose 50, 80 and 90 % of it.
//
// The PSF of the sampled pupil is a trigonometric sum whose coefficients are
// the OTF on the lattice of pupil shifts k * 2/N:
//   PSF(x) = scale * sum_k C(k) exp(2 pi i f_k . (x - c)),  f_k = A (2k/N) / lambda,
// one period holding energy 1 (scale = |det A| (2/N)^2 / lambda^2). C comes
// from the zero-padded pupil by two FFTs. The energy in a disc of radius r
// about e is then exact for that PSF:
//   EE(r) = scale * sum_k Re[C(k) exp(2 pi i f_k . (e - c))] r J1(2 pi r |f_k|) / |f_k|,
// so the radii need no pixels and no interpolation of the PSF. The period
// (the PSF's field of view, lambda N / (2 NA)) must hold the spot.
#pragma once

#include <array>
#include <complex>
#include <vector>

#include "image/pupil_bundle.h"

namespace image {

// The terms of one wavelength's EE sum about one point.
struct EnergyTerms {
  double scale = 0;
  std::vector<double> amplitude;  // 2 Re[C(k) exp(...)], one per pair k, -k
  std::vector<double> radius;     // |f_k|, cycles/mm
  double half_period = 0;         // mm: the largest radius the sum means anything for
  // Per term: 0, or how many terms back its twin is, a term of the same row
  // (its mirror image -kx) with the same radius to the bit, whose Bessel
  // value it reuses. Twins are less than `window` terms apart.
  std::vector<int> twin_back;
  int window = 1;  // a power of two
};

// The OTF on the lattice of pupil shifts, C(k) * M^2 * (pupil samples), from
// the zero-padded pupil (M x M, M the power of two at least 2N, row-major,
// kx and ky modulo M): what the terms about any point are made from.
std::vector<std::complex<double>> otf_lattice(const PupilBundle& bundle);

// The terms of `bundle` about `centre` (mm on the image surface), from its
// lattice.
EnergyTerms energy_terms(const PupilBundle& bundle, const std::vector<std::complex<double>>& lattice, Vec2 centre);
EnergyTerms energy_terms(const PupilBundle& bundle, Vec2 centre);

// The Bessel function J1 (rational approximations, absolute error below 1e-8).
double bessel_j1(double x);

// The energy within radius r of the weighted sum of the given wavelengths'
// PSFs (weights normalised by their sum).
double encircled_energy(const std::vector<const EnergyTerms*>& terms, const std::vector<double>& weights, double r);

// The radii (mm) that enclose 50, 80 and 90 % of the energy; not-a-number
// for a fraction not reached within the smallest half period.
std::array<double, 3> energy_radii(const std::vector<const EnergyTerms*>& terms, const std::vector<double>& weights);

// The PSF's field of view across the narrower direction (mm): lambda N / (2 max(a_t, a_s)).
double field_of_view(const PupilBundle& bundle);

}  // namespace image
