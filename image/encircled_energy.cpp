/*
 * Turns the sampled pupil of a wavelength into the radii that hold given fractions of its light.
 * otf_lattice makes the pupil's autocorrelation with two FFTs, energy_terms reduces it to
 * amplitudes and spatial frequencies about a chosen centre, and encircled_energy sums these for
 * one radius. energy_radii searches for the radius of each fraction and has the sums for many
 * radii done in parallel. The lattice does not depend on the centre, so a caller with several
 * centres can build it once and pass it in.
 */
#include "image/encircled_energy.h"

#include <algorithm>
#include <cmath>

#include "image/fft.h"
#include "platform/worker_pool.h"

namespace image {

namespace {

const double kPi = std::acos(-1.0);

}  // namespace

// Below 8 a ratio of two polynomials in x*x, with the factor x giving the odd sign; from 8 on the
// decaying cosine form in 8/|x|, which is computed for |x| and negated at the end for negative x.
double bessel_j1(double x) {
  const double ax = std::fabs(x);
  if (ax < 8.0) {
    const double y = x * x;
    const double p = x * (72362614232.0 +
                          y * (-7895059235.0 +
                               y * (242396853.1 + y * (-2972611.439 + y * (15704.48260 + y * -30.16036606)))));
    const double q = 144725228442.0 +
                     y * (2300535178.0 + y * (18583304.74 + y * (99447.43394 + y * (376.9991397 + y * 1.0))));
    return p / q;
  }
  const double z = 8.0 / ax;
  const double y = z * z;
  const double xx = ax - 2.356194491;
  const double p = 1.0 + y * (0.183105e-2 + y * (-0.3516396496e-4 + y * (0.2457520174e-5 + y * -0.240337019e-6)));
  const double q = 0.04687499995 +
                   y * (-0.2002690873e-3 + y * (0.8449199096e-5 + y * (-0.88228987e-6 + y * 0.105787412e-6)));
  const double value = std::sqrt(0.636619772 / ax) * (std::cos(xx) * p - z * std::sin(xx) * q);
  return x < 0.0 ? -value : value;
}

// The larger half-aperture gives the smaller view. With a wavelength of 0.0005 mm, 128 samples and
// a = 0.1 the result is 0.0005 * 128 / 0.2 = 0.32 mm.
double field_of_view(const PupilBundle& bundle) {
  const double a = bundle.a_t > bundle.a_s ? bundle.a_t : bundle.a_s;
  return bundle.wavelength_mm * bundle.grid / (2 * a);
}

std::vector<Complex> otf_lattice(const PupilBundle& bundle) {
  const int N = bundle.grid;
  // Shifts run up to N-1 either way, so the padding to at least 2N keeps positive and negative
  // shifts from wrapping onto each other. N = 128 gives M = 256.
  const int M = power_of_two_at_least(2 * N);
  std::vector<Complex> grid(static_cast<std::size_t>(M) * static_cast<std::size_t>(M));
  for (std::size_t k = 0; k < bundle.pupil.size(); ++k) {
    const int index = bundle.grid_index[k];
    const int i = index % N;
    const int j = index / N;
    grid[static_cast<std::size_t>(j) * M + i] = bundle.phase[k];
  }
  FftPlan plan(M);
  std::vector<Complex> scratch;
  plan.transform_2d(grid.data(), -1, scratch);
  // Squared moduli between a forward and an unscaled inverse transform give the autocorrelation
  // times M * M; energy_terms divides that factor out again.
  for (Complex& value : grid) value = Complex(std::norm(value), 0.0);
  plan.transform_2d(grid.data(), +1, scratch);
  return grid;
}

EnergyTerms energy_terms(const PupilBundle& bundle, Vec2 centre) {
  return energy_terms(bundle, otf_lattice(bundle), centre);
}

EnergyTerms energy_terms(const PupilBundle& bundle, const std::vector<Complex>& lattice, Vec2 centre) {
  EnergyTerms terms;
  const int N = bundle.grid;
  const int M = power_of_two_at_least(2 * N);
  const double n = static_cast<double>(bundle.pupil.size());
  // Removes the M * M of the two unscaled transforms and the number of pupil samples, which makes
  // C(0) equal 1.
  const double norm = 1.0 / (static_cast<double>(M) * static_cast<double>(M) * n);
  const double step = 2.0 / N;  // pupil spacing, pupil radii
  const double det = bundle.A[0][0] * bundle.A[1][1] - bundle.A[0][1] * bundle.A[1][0];
  terms.scale = std::fabs(det) * step * step / (bundle.wavelength_mm * bundle.wavelength_mm);
  terms.half_period = field_of_view(bundle) / 2;
  terms.window = M;
  const Vec2 offset{centre.x - bundle.chief_point.x, centre.y - bundle.chief_point.y};
  // An upper bound for the half plane of shifts, so the three vectors do not grow while they are
  // filled.
  const std::size_t most = static_cast<std::size_t>(2 * N) * static_cast<std::size_t>(N);
  terms.amplitude.reserve(most);
  terms.radius.reserve(most);
  terms.twin_back.reserve(most);
  // Where in the terms each kx of the current row went (-1: left out).
  std::vector<long long> row_term(static_cast<std::size_t>(2 * N), -1);
  // One of each pair k, -k: ky > 0, or ky = 0 and kx > 0. C(-k) = conj(C(k))
  // and the phase factor is conjugated with it, so the pair adds 2 Re[...].
  for (int ky = 0; ky < N; ++ky) {
    std::fill(row_term.begin(), row_term.end(), -1);
    for (int kx = -(N - 1); kx < N; ++kx) {
      if (ky == 0 && kx <= 0) continue;
      // Negative kx sits at the end of the row: with M = 256, kx = -1 is read from column 255.
      const Complex c = lattice[static_cast<std::size_t>(ky) * M + static_cast<std::size_t>((kx + M) % M)] * norm;
      // Measured against C(0) = 1 such a term adds nothing that counts. Its slot in row_term stays
      // -1, so its mirror image computes its own Bessel value.
      if (modulus(c) < 1e-15) continue;
      const Vec2 f = bundle.map(Vec2{kx * step, ky * step});
      const double fx = f.x / bundle.wavelength_mm;
      const double fy = f.y / bundle.wavelength_mm;
      const double cycles = fx * offset.x + fy * offset.y;
      // Whole turns are dropped before the multiplication by 2 pi, so the angle stays within half
      // a turn even for a centre far from the chief point: 1000.25 cycles become 0.25.
      const double angle = 2 * kPi * (cycles - std::round(cycles));
      const double amplitude = 2 * (c.real() * std::cos(angle) - c.imag() * std::sin(angle));
      const double radius = length_of(fx, fy);
      // The mirror image -kx of the row came earlier; where the map keeps
      // the mirror symmetry its radius is the same to the bit.
      const long long here = static_cast<long long>(terms.radius.size());
      // Term kx was filed in slot kx + N, so its mirror -kx is in slot N - kx. With N = 4 and a
      // full row, kx = 2 is the sixth term and -2 the second, which gives a twin_back of 4.
      const long long mirror = kx > 0 ? row_term[static_cast<std::size_t>(N - kx)] : -1;
      const bool twin = mirror >= 0 && terms.radius[static_cast<std::size_t>(mirror)] == radius;
      terms.twin_back.push_back(twin ? static_cast<int>(here - mirror) : 0);
      const int slot = kx + N;  // kx runs from -N
      row_term[static_cast<std::size_t>(slot)] = here;
      terms.amplitude.push_back(amplitude);
      terms.radius.push_back(radius);
    }
  }
  return terms;
}

double encircled_energy(const std::vector<const EnergyTerms*>& terms, const std::vector<double>& weights, double r) {
  double weight_sum = 0;
  for (double w : weights) weight_sum += w;
  double total = 0;
  for (std::size_t j = 0; j < terms.size(); ++j) {
    const EnergyTerms& t = *terms[j];
    // The Bessel values of the row so far, by term index modulo the window:
    // a twin takes its mirror's value, the same to the bit.
    const std::size_t mask = static_cast<std::size_t>(t.window) - 1;
    // A ring of `window` values is enough because twins lie in one row of at most 2N - 1 terms,
    // fewer than the window. The mask replaces a modulo and needs the window to be a power of two.
    std::vector<double> recent(static_cast<std::size_t>(t.window));
    // The general term divides by the radius, which is 0 here; its limit for a vanishing frequency
    // is the disc's area, pi r^2.
    double sum = kPi * r * r;  // k = 0, C(0) = 1
    for (std::size_t k = 0; k < t.amplitude.size(); ++k) {
      const int back = t.twin_back[k];
      const double j1 = back == 0 ? bessel_j1(2 * kPi * r * t.radius[k])
                                  : recent[(k - static_cast<std::size_t>(back)) & mask];
      recent[k & mask] = j1;
      sum += t.amplitude[k] * r * j1 / t.radius[k];
    }
    total += weights[j] * t.scale * sum;
  }
  return total / weight_sum;
}

namespace {

// The shared arguments of one parallel run, as pointers to vectors that must outlive it. Each item
// writes only its own element of energies, so no lock is needed.
struct RadiusPass {
  const std::vector<const EnergyTerms*>* terms;
  const std::vector<double>* weights;
  const std::vector<double>* radii;
  std::vector<double>* energies;
};

void energy_at(int item, int, void* raw) {
  const RadiusPass& pass = *static_cast<const RadiusPass*>(raw);
  const std::size_t k = static_cast<std::size_t>(item);
  (*pass.energies)[k] = encircled_energy(*pass.terms, *pass.weights, (*pass.radii)[k]);
}

void energies_at(const std::vector<const EnergyTerms*>& terms, const std::vector<double>& weights,
                 const std::vector<double>& radii, std::vector<double>& energies) {
  // The vector gets its full length before the workers start, since they write by index and must
  // not resize it.
  energies.assign(radii.size(), 0.0);
  RadiusPass pass{&terms, &weights, &radii, &energies};
  long long work = 0;
  for (const EnergyTerms* t : terms) work += static_cast<long long>(t->amplitude.size());
  const int count = static_cast<int>(radii.size());
  platform::run_items_in_parallel(count, platform::workers_worth_waking(count, work / 8 + 1), energy_at, &pass);
}

}  // namespace

std::array<double, 3> energy_radii(const std::vector<const EnergyTerms*>& terms, const std::vector<double>& weights) {
  const double targets[3] = {0.5, 0.8, 0.9};
  std::array<double, 3> result{std::nan(""), std::nan(""), std::nan("")};
  if (terms.empty()) return result;
  double limit = terms[0]->half_period;
  // The wavelengths are summed at common radii, so the search must stop at the smallest half
  // period of them.
  for (const EnergyTerms* t : terms) limit = t->half_period < limit ? t->half_period : limit;

  // A first pass over the whole range, then each bracket narrowed in turn by
  // passes of a few radii each; the last bracket is interpolated linearly
  // (EE is smooth and rising there).
  constexpr int kFirst = 96;
  constexpr int kRefine = 12;
  std::vector<double> radii;
  std::vector<double> energies;
  // The first pass in chunks, in order: the radii beyond the first one at
  // 90 % are never looked at.
  constexpr int kChunk = 32;
  for (int i = 1; i <= kFirst; ++i) radii.push_back(limit * i / kFirst);
  energies.clear();
  std::vector<double> chunk_radii, chunk_energies;
  for (std::size_t from = 0; from < radii.size(); from += kChunk) {
    const std::size_t to = std::min(radii.size(), from + kChunk);
    chunk_radii.assign(radii.begin() + static_cast<std::ptrdiff_t>(from),
                       radii.begin() + static_cast<std::ptrdiff_t>(to));
    energies_at(terms, weights, chunk_radii, chunk_energies);
    energies.insert(energies.end(), chunk_energies.begin(), chunk_energies.end());
    bool all_reached = true;
    for (const double target : targets) {
      all_reached = all_reached && std::any_of(energies.begin(), energies.end(), [&](double e) { return e >= target; });
    }
    if (all_reached) break;
  }
  // The chunk loop may have stopped early; both vectors must have the same length for the bracket
  // search below.
  radii.resize(energies.size());
  double low[3], high[3], e_low[3], e_high[3];
  bool found[3] = {false, false, false};
  for (int t = 0; t < 3; ++t) {
    // The lower end starts at radius 0 with energy 0, so a target reached by the very first radius
    // still gets a bracket.
    double r0 = 0, e0 = 0;
    for (std::size_t i = 0; i < radii.size(); ++i) {
      if (energies[i] >= targets[t]) {
        low[t] = r0;
        e_low[t] = e0;
        high[t] = radii[i];
        e_high[t] = energies[i];
        found[t] = true;
        break;
      }
      r0 = radii[i];
      e0 = energies[i];
    }
  }
  // Each pass cuts a bracket to a twelfth. After four passes its width is limit / (96 * 12^4),
  // about half a millionth of the limit.
  for (int pass = 0; pass < 4; ++pass) {
    radii.clear();
    for (int t = 0; t < 3; ++t) {
      if (!found[t]) continue;
      for (int i = 1; i < kRefine; ++i) radii.push_back(low[t] + (high[t] - low[t]) * i / kRefine);
    }
    energies_at(terms, weights, radii, energies);
    // The energies come back in the order the radii were pushed, so this loop must skip the same
    // targets as the one above to stay in step.
    std::size_t at = 0;
    for (int t = 0; t < 3; ++t) {
      if (!found[t]) continue;
      for (int i = 1; i < kRefine; ++i, ++at) {
        // The low end climbs to the last radius below the target and the high end drops to the
        // first one that reaches it.
        if (energies[at] < targets[t]) {
          low[t] = radii[at];
          e_low[t] = energies[at];
        } else if (radii[at] < high[t]) {
          high[t] = radii[at];
          e_high[t] = energies[at];
        }
      }
    }
  }
  for (int t = 0; t < 3; ++t) {
    if (!found[t]) continue;
    // The energies at the two ends lie on either side of the target, so the divisor is not 0. Ends
    // of 0.010 and 0.012 mm with 0.49 and 0.51 give 0.011 mm for the target 0.5.
    result[static_cast<std::size_t>(t)] = low[t] +
                                          (high[t] - low[t]) * (targets[t] - e_low[t]) / (e_high[t] - e_low[t]);
  }
  return result;
}

}  // namespace image
