/*
 * Builds the result rows for the pupil bundles of one field, first for each wavelength and then
 * for the weighted mixture. MTF and energy rows of a single wavelength refer to its own chief
 * point, the mixed ones to the mean chief point, so a colour shift between wavelengths lowers the
 * mixed result. The mixed MTF adds complex values before taking the modulus, while the mixed
 * Strehl ratio is a plain weighted mean. The weights need a sum above 0, as it is the divisor
 * throughout.
 */
#include "image/image_analyses.h"

#include <cmath>
#include <complex>

#include "image/encircled_energy.h"
#include "image/transfer_function.h"

namespace image {

namespace {

const double kPi = std::acos(-1.0);

double weight_sum(const std::vector<PupilBundle>& bundles) {
  double sum = 0;
  for (const PupilBundle& b : bundles) sum += b.weight;
  return sum;
}

Vec2 scaled(Vec2 d, double factor) { return Vec2{d.x * factor, d.y * factor}; }

// Exact comparison is enough for its use here: a difference in the last bit only means that a
// value is computed afresh instead of reused.
bool same(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }

// The diffraction OTF of one bundle at frequency `nu` along `d`.
TransferValue otf_along(const PupilBundle& bundle, Vec2 d, double nu) {
  return diffraction_otf(bundle, bundle.shift_of(scaled(d, nu)));
}

}  // namespace

std::vector<double> default_frequencies(const std::vector<PupilBundle>& bundles) {
  double cutoff = 0;
  double shortest = 0;
  for (const PupilBundle& b : bundles) {
    // A bundle without a map is passed over; if none has one, the cutoff stays 0 and so do all
    // eleven frequencies.
    if (!b.map_found) continue;
    if (shortest == 0 || b.wavelength_mm < shortest) {
      shortest = b.wavelength_mm;
      // A wavelength of 0.0005 mm with a = 0.1 gives a cutoff of 400 cycles/mm and so steps of 40.
      cutoff = 2 * (b.a_t > b.a_s ? b.a_t : b.a_s) / b.wavelength_mm;
    }
  }
  std::vector<double> frequencies;
  for (int k = 0; k <= 10; ++k) frequencies.push_back(cutoff * k / 10);
  return frequencies;
}

Vec2 mean_chief_point(const std::vector<PupilBundle>& bundles) {
  Vec2 c{0, 0};
  for (const PupilBundle& b : bundles) {
    c.x += b.weight * b.chief_point.x;
    c.y += b.weight * b.chief_point.y;
  }
  const double w = weight_sum(bundles);
  return Vec2{c.x / w, c.y / w};
}

std::vector<MtfRow> mtf_rows(const std::vector<PupilBundle>& bundles, const std::vector<double>& frequencies,
                             bool geometric) {
  std::vector<MtfRow> rows;
  const std::size_t F = frequencies.size();
  // Per wavelength and frequency: the complex OTF along t_j and s_j, and the limit.
  std::vector<std::complex<double>> along_t(bundles.size() * F), along_s(bundles.size() * F);
  std::vector<double> limits(bundles.size() * F);
  for (std::size_t j = 0; j < bundles.size(); ++j) {
    const PupilBundle& b = bundles[j];
    for (std::size_t f = 0; f < F; ++f) {
      const double nu = frequencies[f];
      // The diffraction values are needed for a geometric MTF too, because the limit column comes
      // from them.
      const TransferValue T = otf_along(b, b.t, nu);
      const TransferValue S = otf_along(b, b.s, nu);
      const double limit = T.limit > S.limit ? T.limit : S.limit;
      std::complex<double> t = T.otf, s = S.otf;
      if (geometric) {
        t = geometric_otf(b, scaled(b.t, nu), b.chief_point);
        s = geometric_otf(b, scaled(b.s, nu), b.chief_point);
      }
      // Wavelength j at frequency f is stored at j * F + f, so that the mixed rows below can reuse
      // it.
      along_t[j * F + f] = t;
      along_s[j * F + f] = s;
      limits[j * F + f] = limit;
      rows.push_back(MtfRow{false, b.wavelength_nm, nu, modulus(t), modulus(s), limit});
    }
  }
  // Polychromatic, about the mean chief point and along its tangential.
  const Vec2 c = mean_chief_point(bundles);
  const Vec2 t = tangential_of(c);
  // The tangential direction turned by a right angle: t = (0, 1) gives s = (1, 0).
  const Vec2 s{t.y, -t.x};
  const double w = weight_sum(bundles);
  for (std::size_t f = 0; f < F; ++f) {
    const double nu = frequencies[f];
    std::complex<double> sum_t(0, 0), sum_s(0, 0);
    double limit = 0;
    for (std::size_t j = 0; j < bundles.size(); ++j) {
      const PupilBundle& b = bundles[j];
      limit += b.weight * limits[j * F + f];
      if (geometric) {
        // Every ray of every wavelength with weight w_j / n_j, about c.
        sum_t += b.weight * geometric_otf(b, scaled(t, nu), c);
        sum_s += b.weight * geometric_otf(b, scaled(s, nu), c);
        continue;
      }
      // A stored value fits only if this wavelength's own direction is the mean one; otherwise the
      // OTF is evaluated again along the common direction.
      const std::complex<double> ot = same(t, b.t) ? along_t[j * F + f] : otf_along(b, t, nu).otf;
      const std::complex<double> os = same(s, b.s) ? along_s[j * F + f] : otf_along(b, s, nu).otf;
      // exp(-2 pi i nu . (c_j - c)) moves wavelength j's PSF to its own chief point.
      const double cycles_t = nu * (t.x * (b.chief_point.x - c.x) + t.y * (b.chief_point.y - c.y));
      const double cycles_s = nu * (s.x * (b.chief_point.x - c.x) + s.y * (b.chief_point.y - c.y));
      // At 100 cycles/mm a chief point 0.0025 mm from c along t is 0.25 cycles away, which turns
      // the value by -pi/2. Dropping whole cycles first keeps the angle small.
      sum_t += b.weight * ot * std::polar(1.0, -2 * kPi * (cycles_t - std::round(cycles_t)));
      sum_s += b.weight * os * std::polar(1.0, -2 * kPi * (cycles_s - std::round(cycles_s)));
    }
    // The modulus comes after the sum, so wavelengths that are out of phase cancel.
    rows.push_back(MtfRow{true, 0, nu, modulus(sum_t) / w, modulus(sum_s) / w, limit / w});
  }
  return rows;
}

std::vector<StrehlRow> strehl_rows(const std::vector<PupilBundle>& bundles) {
  std::vector<StrehlRow> rows;
  double sum = 0;
  for (const PupilBundle& b : bundles) {
    const double strehl = strehl_ratio(b);
    rows.push_back(StrehlRow{false, b.wavelength_nm, strehl});
    sum += b.weight * strehl;
  }
  rows.push_back(StrehlRow{true, 0, sum / weight_sum(bundles)});
  return rows;
}

std::vector<EnergyRow> energy_rows(const std::vector<PupilBundle>& bundles) {
  std::vector<EnergyRow> rows;
  const Vec2 c = mean_chief_point(bundles);
  std::vector<EnergyTerms> own, about_mean;
  // Terms hold long vectors; reserving keeps them from being moved as the lists grow.
  own.reserve(bundles.size());
  about_mean.reserve(bundles.size());
  std::vector<const EnergyTerms*> poly_terms;
  std::vector<double> poly_weights;
  for (const PupilBundle& b : bundles) {
    // The lattice is the same about every point: two FFTs a wavelength.
    const std::vector<std::complex<double>> lattice = otf_lattice(b);
    own.push_back(energy_terms(b, lattice, b.chief_point));
    const std::array<double, 3> r = energy_radii({&own.back()}, {1.0});
    rows.push_back(EnergyRow{false, b.wavelength_nm, r[0], r[1], r[2]});
    // The same lattice serves both centres, and the terms are copied when the centres coincide.
    about_mean.push_back(same(c, b.chief_point) ? own.back() : energy_terms(b, lattice, c));
  }
  for (std::size_t j = 0; j < bundles.size(); ++j) {
    // The addresses are taken only now that about_mean is complete, since growth of the vector
    // could make earlier ones invalid.
    poly_terms.push_back(&about_mean[j]);
    poly_weights.push_back(bundles[j].weight);
  }
  // The mixture is searched only up to the smallest half period among the wavelengths, so its
  // radii can be not-a-number where a single wavelength has them.
  const std::array<double, 3> r = energy_radii(poly_terms, poly_weights);
  rows.push_back(EnergyRow{true, 0, r[0], r[1], r[2]});
  return rows;
}

}  // namespace image
