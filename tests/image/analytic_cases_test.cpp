// lens-image's analyses against textbook results: the ideal lens (the circle
// MTF (2/pi)(phi - cos phi sin phi), phi = acos(nu/nu_c), nu_c = 2 NA/lambda;
// Strehl 1; the Airy radii), the ideal lens defocused (Hopkins' integral),
// the polychromatic MTF with and without lateral colour, the symmetry of an
// axial bundle and the energy of the PSF.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "image/encircled_energy.h"
#include "image/image_analyses.h"
#include "image/pupil_bundle.h"
#include "image/transfer_function.h"
#include "input/prescription_loader.h"
#include "optics/optical_model.h"
#include "optics/ray_trace.h"
#include "support/lens_fixture.h"

namespace {

using image::MtfRow;
using image::PupilBundle;
using test_support::Lens;
using test_support::LensSurface;

const double kPi = std::acos(-1.0);

double circle_mtf(double nu, double cutoff) {
  if (nu >= cutoff) return 0;
  const double phi = std::acos(nu / cutoff);
  return 2 / kPi * (phi - std::cos(phi) * std::sin(phi));
}

// The Airy pattern's v = 2 pi NA r / lambda enclosing `fraction`:
// EE(v) = 1 - J0(v)^2 - J1(v)^2, by bisection on the library's Bessel functions.
double airy_v(double fraction) {
  double low = 0, high = 12;
  for (int i = 0; i < 80; ++i) {
    const double v = (low + high) / 2;
    const double j0 = std::cyl_bessel_j(0.0, v), j1 = std::cyl_bessel_j(1.0, v);
    if (1 - j0 * j0 - j1 * j1 < fraction) {
      low = v;
    } else {
      high = v;
    }
  }
  return (low + high) / 2;
}

// The bundles of `lens`, with the conic constant `conic` on surface `conic_surface`
// (every other surface plain).
std::vector<PupilBundle> bundles_of(const Lens& lens, int grid, int conic_surface = -1, double conic = 0) {
  test_support::load_lens(lens);
  for (int k = 0; k < optics::kSurfaceCapacity; ++k) optics::model.ASPH[k] = optics::AsphereTerms{};
  if (conic_surface >= 0) optics::model.ASPH[conic_surface].K = conic;
  std::vector<PupilBundle> bundles;
  bundles.reserve(lens.waves.size());
  for (int w = 0; w < optics::model.NWAVE; ++w) {
    bundles.emplace_back(optics::model, w, image::central_field_of(optics::model), grid);
  }
  return bundles;
}

std::vector<double> unit_indices(std::size_t waves) { return std::vector<double>(waves, 1.0); }

// A collimated beam of radius f*NA at the front focal plane of an ideal lens
// of focal length f, the image on the back focal plane.
Lens ideal_lens(double na, std::vector<double> waves, double v0) {
  const double f = 50;
  Lens lens;
  lens.scan_mode = 1;
  lens.scanx = f * na;
  lens.v0 = v0;
  lens.waves = waves;
  lens.weights = std::vector<double>(waves.size(), 1.0);
  const std::vector<double> n = unit_indices(waves.size());
  lens.surfaces = {LensSurface{optics::kSphere, 0, f, "front focal plane", 0, n},
                   LensSurface{optics::kIdealLens, 0, 0, "ideal lens", 0, n},
                   LensSurface{optics::kSphere, 0, 0, "image", 0, n}};
  return lens;
}

// A point at the front focal plane of one ideal lens, imaged by a second of
// the same focal length onto its back focal plane.
Lens ideal_relay(double scanu, double x0, std::vector<double> waves) {
  const double f = 50;
  Lens lens;
  lens.scan_mode = 2;
  lens.scanu = scanu;
  lens.x0 = x0;
  lens.waves = waves;
  lens.weights = std::vector<double>(waves.size(), 1.0);
  const std::vector<double> n = unit_indices(waves.size());
  lens.surfaces = {LensSurface{optics::kSphere, 0, f, "object", 0, n},
                   LensSurface{optics::kIdealLens, 0, f, "first lens", 0, n},
                   LensSurface{optics::kIdealLens, 0, 0, "second lens", 0, n},
                   LensSurface{optics::kSphere, 0, 0, "image", 0, n}};
  return lens;
}

struct IdealCase {
  const char* name;
  Lens lens;
  double na;
  bool strehl_one;  // the relay off axis is not perfect (about x0 SCANU^3 / 2)
};

TEST(IdealLensImage, MtfStrehlAndAiryRadiiMatchTheFormulas) {
  const IdealCase cases[] = {
      {"NA 0.05 on axis", ideal_lens(0.05, {450, 550, 650}, 0), 0.05, true},
      {"NA 0.1 on axis", ideal_lens(0.1, {486.1327, 656.2725}, 0), 0.1, true},
      {"NA 0.2 on axis", ideal_lens(0.2, {450, 650}, 0), 0.2, true},
      {"NA 0.1 at V0 0.15", ideal_lens(0.1, {450, 550, 650}, 0.15), 0.1, true},
      {"NA 0.2 at U0 -0.1",
       [] {
         Lens lens = ideal_lens(0.2, {550}, 0);
         lens.u0 = -0.1;
         return lens;
       }(),
       0.2, true},
      {"relay on axis", ideal_relay(0.1, 0, {450, 650}), std::sin(0.1), true},
      {"relay 0.05 mm off axis", ideal_relay(0.05, 0.05, {550}), std::sin(0.05), false},
  };
  for (const IdealCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<PupilBundle> bundles = bundles_of(c.lens, 256);
    const std::vector<double> frequencies = image::default_frequencies(bundles);
    ASSERT_EQ(frequencies.size(), 11u);
    double shortest = bundles[0].wavelength_mm;
    for (const PupilBundle& b : bundles) shortest = b.wavelength_mm < shortest ? b.wavelength_mm : shortest;
    EXPECT_NEAR(frequencies.back(), 2 * c.na / shortest, 1e-9 * frequencies.back());
    for (const MtfRow& row : image::mtf_rows(bundles, frequencies, false)) {
      if (row.poly) continue;
      const double expected = circle_mtf(row.frequency, 2 * c.na / (row.wavelength_nm * 1e-6));
      EXPECT_NEAR(row.tangential, expected, 1e-3) << row.wavelength_nm << " nm at " << row.frequency;
      EXPECT_NEAR(row.sagittal, expected, 1e-3) << row.wavelength_nm << " nm at " << row.frequency;
      EXPECT_NEAR(row.limit, expected, 1e-3) << row.wavelength_nm << " nm at " << row.frequency;
    }
    if (c.strehl_one) {
      for (const image::StrehlRow& row : image::strehl_rows(bundles)) EXPECT_NEAR(row.strehl, 1.0, 1e-4);
    }
    const std::vector<PupilBundle> coarse = bundles_of(c.lens, 128);
    for (const image::EnergyRow& row : image::energy_rows(coarse)) {
      if (row.poly) continue;
      const double scale = row.wavelength_nm * 1e-6 / (2 * kPi * c.na);
      EXPECT_NEAR(row.r50 / (airy_v(0.5) * scale), 1.0, 0.01) << row.wavelength_nm;
      EXPECT_NEAR(row.r80 / (airy_v(0.8) * scale), 1.0, 0.01) << row.wavelength_nm;
      EXPECT_NEAR(row.r90 / (airy_v(0.9) * scale), 1.0, 0.01) << row.wavelength_nm;
    }
  }
}

// Hopkins' defocus OTF at a shift of delta pupil radii, W = W20 rho^2 (waves):
// (4 / (pi b)) int_0^sqrt(1 - delta^2/4) sin(b (sqrt(1 - y^2) - delta/2)) dy,
// b = 4 pi W20 delta; evaluated here by Simpson's rule.
double defocus_otf(double delta, double w20) {
  if (delta >= 2) return 0;
  const double b = 4 * kPi * w20 * delta;
  const double top = std::sqrt(1 - delta * delta / 4);
  const int n = 20000;
  double sum = 0;
  for (int i = 0; i <= n; ++i) {
    const double y = top * i / n;
    const double x = std::sqrt(1 - y * y) - delta / 2;
    const double value = b == 0 ? x : std::sin(b * x) / b;
    sum += (i == 0 || i == n ? 1 : (i % 2 == 1 ? 4 : 2)) * value;
  }
  return 4 / kPi * sum * top / n / 3;
}

TEST(IdealLensImage, DefocusGivesHopkinsDefocusMtf) {
  // The image plane dz beyond the focus, seen from a plane 1000 mm further
  // (the last leg runs back from there): W = -dz (1 - cos theta), nearly
  // W20 rho^2 with W20 = dz NA^2 / (2 lambda) at NA 0.05.
  const double na = 0.05, f = 50, far = 1000;
  for (double dz : {0.1, 0.25}) {
    Lens lens;
    lens.scan_mode = 1;
    lens.scanx = f * na;
    lens.waves = {550};
    lens.weights = {1};
    lens.surfaces = {LensSurface{optics::kSphere, 0, f, "front focal plane", 0, {1}},
                     LensSurface{optics::kIdealLens, 0, far, "ideal lens", 0, {1}},
                     LensSurface{optics::kSphere, 0, dz - far, "far plane", 0, {1}},
                     LensSurface{optics::kSphere, 0, 0, "image", 0, {1}}};
    const std::vector<PupilBundle> bundles = bundles_of(lens, 256);
    const double lambda = 550e-6;
    const double w20 = dz * na * na / (2 * lambda);
    SCOPED_TRACE("W20 " + std::to_string(w20));
    const std::vector<double> frequencies = image::default_frequencies(bundles);
    for (const MtfRow& row : image::mtf_rows(bundles, frequencies, false)) {
      const double delta = row.frequency * lambda / na;
      EXPECT_NEAR(row.tangential, std::fabs(defocus_otf(delta, w20)), 2e-3) << row.frequency;
      EXPECT_NEAR(row.sagittal, std::fabs(defocus_otf(delta, w20)), 2e-3) << row.frequency;
      EXPECT_NEAR(row.limit, circle_mtf(row.frequency, 2 * na / lambda), 1e-3) << row.frequency;
    }
  }
}

TEST(Polychromatic, WithoutLateralColourIsTheWeightedMeanOfTheMtfs) {
  Lens lens = ideal_lens(0.1, {450, 550, 650}, 0.1);
  lens.weights = {1, 2, 0.5};
  const std::vector<PupilBundle> bundles = bundles_of(lens, 128);
  const std::vector<double> frequencies = image::default_frequencies(bundles);
  const std::vector<MtfRow> rows = image::mtf_rows(bundles, frequencies, false);
  const std::size_t F = frequencies.size();
  for (std::size_t f = 0; f < F; ++f) {
    const double mean = (1 * rows[f].tangential + 2 * rows[F + f].tangential + 0.5 * rows[2 * F + f].tangential) / 3.5;
    EXPECT_TRUE(rows[3 * F + f].poly);
    EXPECT_NEAR(rows[3 * F + f].tangential, mean, 1e-12);
    EXPECT_NEAR(rows[3 * F + f].sagittal, mean, 1e-12);
  }
  const std::vector<image::StrehlRow> strehl = image::strehl_rows(bundles);
  EXPECT_NEAR(strehl.back().strehl, (strehl[0].strehl + 2 * strehl[1].strehl + 0.5 * strehl[2].strehl) / 3.5, 1e-12);
}

TEST(Polychromatic, LateralColourShiftsEachWavelengthsPsf) {
  // A thin prism before an ideal lens: each wavelength is deviated by its
  // own angle and focused at its own point in y, some 10 um apart. The
  // polychromatic MTF is then that of the sum of aberration-free PSFs at
  // those points: |sum_j w_j circle_j(nu) exp(-2 pi i nu (y_j - y))| / sum w.
  const double f = 50, na = 0.1;
  Lens lens;
  lens.scan_mode = 1;
  lens.scanx = f * na;
  lens.waves = {450, 550, 650};
  lens.weights = {1, 2, 1};
  const std::vector<double> air = {1, 1, 1};
  lens.surfaces = {LensSurface{optics::kSphere, 0, 5, "start", 0, air},
                   LensSurface{optics::kTiltedPlane, 0, 1, "prism face", 0, {1.52, 1.515, 1.51}, 0, 0.02},
                   LensSurface{optics::kSphere, 0, f, "prism back = front focal plane", 0, air},
                   LensSurface{optics::kIdealLens, 0, 0, "ideal lens", 0, air},
                   LensSurface{optics::kSphere, 0, 0, "image", 0, air}};
  const std::vector<PupilBundle> bundles = bundles_of(lens, 256);
  // The chief points from a trace of their own.
  std::vector<double> y(3);
  for (int w = 0; w < 3; ++w) {
    optics::compute_vertex_positions();
    optics::load_wavelength(w);
    optics::model.ray.X[0] = 0;
    optics::model.ray.Y[0] = 0;
    optics::model.ray.U[0] = 0;
    optics::model.ray.V[0] = 0;
    optics::model.ray.Z[0] = 0;
    optics::trace_ray();
    y[w] = optics::model.ray.Y[4];
  }
  ASSERT_GT(std::fabs(y[0] - y[2]), 0.005);
  const double mean_y = (y[0] + 2 * y[1] + y[2]) / 4;
  const std::vector<double> frequencies = {0, 10, 25, 50, 100, 200, 300};
  const std::vector<MtfRow> rows = image::mtf_rows(bundles, frequencies, false);
  bool differs_from_mean_of_moduli = false;
  for (const MtfRow& row : rows) {
    if (!row.poly) continue;
    std::complex<double> sum(0, 0);
    double mean_of_moduli = 0;
    for (int w = 0; w < 3; ++w) {
      const double m = circle_mtf(row.frequency, 2 * na / (lens.waves[w] * 1e-6));
      sum += lens.weights[w] * m * std::polar(1.0, -2 * kPi * row.frequency * (y[w] - mean_y));
      mean_of_moduli += lens.weights[w] * m / 4;
    }
    // Tangential is along y, where the PSFs lie apart; sagittal sees no shift.
    EXPECT_NEAR(row.tangential, std::abs(sum) / 4, 2e-3) << row.frequency;
    EXPECT_NEAR(row.sagittal, mean_of_moduli, 2e-3) << row.frequency;
    if (mean_of_moduli - row.tangential > 0.05) differs_from_mean_of_moduli = true;
  }
  EXPECT_TRUE(differs_from_mean_of_moduli);
}

TEST(Symmetry, AnAxialBundleHasEqualTangentialAndSagittalMtf) {
  test_support::ScratchDir dir;
  test_support::copy_file(std::string(LENS_SOURCE_DIR) + "/tests/image/reference/triplet_axis/IN_FM.txt",
                          dir.file("IN_FM.txt"));
  dir.enter();
  input::load_prescription();
  std::vector<PupilBundle> bundles;
  bundles.reserve(3);
  for (int w = 0; w < optics::model.NWAVE; ++w) {
    bundles.emplace_back(optics::model, w, image::central_field_of(optics::model), 96);
  }
  for (const MtfRow& row : image::mtf_rows(bundles, image::default_frequencies(bundles), false)) {
    EXPECT_NEAR(row.tangential, row.sagittal, 1e-9) << row.frequency;
  }
  for (const MtfRow& row : image::mtf_rows(bundles, {10, 40, 80}, true)) {
    EXPECT_NEAR(row.tangential, row.sagittal, 1e-9) << row.frequency;
  }
}

TEST(PsfEnergy, PeakOfTheEnergySumIsThatOfAUnitEnergyAiryPattern) {
  // Energy 1 in the PSF: near its centre EE(r) / (pi r^2) is the peak
  // intensity, pi NA^2 / lambda^2 for an aberration-free circular pupil,
  // the Strehl ratio times that for an aberrated one.
  const std::vector<PupilBundle> ideal = bundles_of(ideal_lens(0.1, {550}, 0.1), 128);
  const image::EnergyTerms terms = image::energy_terms(ideal[0], ideal[0].chief_point);
  const double r = 1e-5;
  const double lambda = 550e-6;
  const double peak = image::encircled_energy({&terms}, {1.0}, r) / (kPi * r * r);
  EXPECT_NEAR(peak / (kPi * 0.1 * 0.1 / (lambda * lambda)), 1.0, 2e-3);
  // The whole period holds energy 1: the disc inscribed in it nearly all.
  EXPECT_NEAR(image::encircled_energy({&terms}, {1.0}, terms.half_period), 1.0, 0.01);
}

// The double Gauss at 5 degrees (an aberrated off-axis bundle along y) at
// its second wavelength, loaded in `dir`.
PupilBundle double_gauss_bundle(test_support::ScratchDir& dir, int grid) {
  test_support::copy_file(std::string(LENS_SOURCE_DIR) + "/tests/image/reference/dgauss_5/IN_FM.txt",
                          dir.file("IN_FM.txt"));
  dir.enter();
  input::load_prescription();
  return PupilBundle(optics::model, 1, image::central_field_of(optics::model), grid);
}

TEST(PsfEnergy, LatticeOtfFromTheFftEqualsTheTracedOtf) {
  // The encircled energy's OTF lattice (two FFTs of the padded pupil) and
  // the OTF from rays traced at the shift agree where the shift is a
  // lattice point, on an aberrated off-axis bundle.
  test_support::ScratchDir dir;
  const PupilBundle bundle = double_gauss_bundle(dir, 32);
  // The terms about the chief point hold 2 Re C(k); compare the energy at
  // a small radius, which sums them all, with the traced C at every lattice
  // shift instead.
  const image::EnergyTerms terms = image::energy_terms(bundle, bundle.chief_point);
  const double r = 0.004;
  double traced = kPi * r * r;
  const double step = 2.0 / bundle.grid;
  for (int ky = 0; ky < bundle.grid; ++ky) {
    for (int kx = -(bundle.grid - 1); kx < bundle.grid; ++kx) {
      if (ky == 0 && kx <= 0) continue;
      const image::Vec2 shift{kx * step, ky * step};
      if (shift.x * shift.x + shift.y * shift.y > 4) continue;
      const std::complex<double> c = image::diffraction_otf(bundle, shift).otf;
      const image::Vec2 f = bundle.map(shift);
      const double rho = std::hypot(f.x, f.y) / bundle.wavelength_mm;
      traced += 2 * c.real() * r * image::bessel_j1(2 * kPi * r * rho) / rho;
    }
  }
  EXPECT_NEAR(image::encircled_energy({&terms}, {1.0}, r), traced * terms.scale, 1e-9);
}

TEST(PsfEnergy, MirrorTermsSharingABesselValueGiveTheSameEnergyToTheBit) {
  // An off-axis bundle along y: the map has no cross terms, so a term and
  // its mirror image -kx share their radius and the sum reuses the Bessel
  // value. The energy must be the one that evaluates every term, bit for bit.
  test_support::ScratchDir dir;
  const PupilBundle bundle = double_gauss_bundle(dir, 48);
  const image::EnergyTerms shared = image::energy_terms(bundle, image::Vec2{bundle.chief_point.x + 1e-3, 0});
  image::EnergyTerms alone = shared;
  long long twins = 0;
  for (std::size_t k = 0; k < shared.twin_back.size(); ++k) {
    if (shared.twin_back[k] == 0) continue;
    ++twins;
    ASSERT_LT(shared.twin_back[k], shared.window);
    ASSERT_EQ(shared.radius[k], shared.radius[k - static_cast<std::size_t>(shared.twin_back[k])]);
    alone.twin_back[k] = 0;
  }
  EXPECT_GT(twins, static_cast<long long>(shared.radius.size()) / 3);
  for (const double r : {1e-4, 2e-3, 0.01, shared.half_period}) {
    EXPECT_EQ(image::encircled_energy({&shared}, {1.0}, r), image::encircled_energy({&alone}, {1.0}, r)) << r;
  }
}

TEST(BesselJ1, AgreesWithTheLibrary) {
  for (double x = -30; x <= 30; x += 0.037) {
    EXPECT_NEAR(image::bessel_j1(x), x < 0 ? -std::cyl_bessel_j(1.0, -x) : std::cyl_bessel_j(1.0, x), 1e-7) << x;
  }
}

}  // namespace

namespace {

TEST(SphericalMirror, StrehlAtItsParaxialFocusIsThatOfPrimarySphericalAberration) {
  // A concave mirror of radius R = 200 mm on axis, the image at its
  // paraxial focus R/2: W = W040 rho^4 with W040 = h^4 / (4 R^3 lambda) to
  // leading order, whose Strehl ratio is |int_0^1 exp(2 pi i W040 t^2) dt|^2
  // (t = rho^2), summed here by the midpoint rule. The terms beyond h^4 add
  // a few tenths of a percent of W040 at h = 10.
  const double R = 200, lambda = 550e-6;
  const struct {
    double h;
    double tolerance;
  } cases[] = {{5, 1e-4}, {10, 2e-3}};
  for (const auto& c : cases) {
    Lens lens;
    lens.scan_mode = 1;
    lens.scanx = c.h;
    lens.waves = {550};
    lens.weights = {1};
    lens.surfaces = {LensSurface{optics::kSphere, 0, 10, "start", 0, {1}},
                     LensSurface{optics::kSphere, -1 / R, R / 2, "mirror", 0, {-1}},
                     LensSurface{optics::kSphere, 0, 0, "image", 0, {-1}}};
    const std::vector<PupilBundle> bundles = bundles_of(lens, 256);
    const double w040 = std::pow(c.h, 4) / (4 * std::pow(R, 3) * lambda);
    const int n = 100000;
    std::complex<double> sum(0, 0);
    for (int i = 0; i < n; ++i) {
      const double t = (i + 0.5) / n;
      sum += std::polar(1.0, 2 * kPi * w040 * t * t);
    }
    EXPECT_NEAR(image::strehl_rows(bundles)[0].strehl, std::norm(sum / static_cast<double>(n)), c.tolerance)
        << "h " << c.h << ", W040 " << w040;
  }
}

}  // namespace

namespace {

TEST(ParabolicMirror, OnAxisIsPerfectWithTheApertureOfItsGeometry) {
  // A paraboloid (K = -1) of vertex radius R on axis images a collimated
  // beam perfectly at its focus R/2, where the ray from height h arrives at
  // sin(theta) = h / (f + h^2 / (4 f)) (its distance to the focus is f plus
  // its sag): the MTF is the circle's with nu_c = 2 sin(theta) / lambda.
  const double R = 200, f = R / 2;
  for (double h : {10.0, 25.0}) {
    SCOPED_TRACE("h " + std::to_string(h));
    Lens lens;
    lens.scan_mode = 1;
    lens.scanx = h;
    lens.waves = {450, 650};
    lens.weights = {1, 1};
    lens.surfaces = {LensSurface{optics::kSphere, 0, 10, "start", 0, {1, 1}},
                     LensSurface{optics::kSphere, -1 / R, f, "paraboloid", 0, {-1, -1}},
                     LensSurface{optics::kSphere, 0, 0, "image", 0, {-1, -1}}};
    const std::vector<PupilBundle> bundles = bundles_of(lens, 256, 1, -1.0);
    const double na = h / (f + h * h / (4 * f));
    for (const image::StrehlRow& row : image::strehl_rows(bundles)) EXPECT_NEAR(row.strehl, 1.0, 1e-4);
    for (const MtfRow& row : image::mtf_rows(bundles, image::default_frequencies(bundles), false)) {
      if (row.poly) continue;
      const double expected = circle_mtf(row.frequency, 2 * na / (row.wavelength_nm * 1e-6));
      EXPECT_NEAR(row.tangential, expected, 1e-3) << row.wavelength_nm << " nm at " << row.frequency;
      EXPECT_NEAR(row.sagittal, expected, 1e-3) << row.wavelength_nm << " nm at " << row.frequency;
    }
    // The same mirror as a sphere is far from perfect at f/2.
    if (h == 25.0) {
      EXPECT_LT(image::strehl_rows(bundles_of(lens, 128))[0].strehl, 0.5);
    }
  }
}

}  // namespace

namespace {

TEST(Symmetry, ADiagonalFieldOfARoundLensMatchesTheSameFieldAlongY) {
  // The double Gauss at 5 degrees, once along y and once at 45 degrees
  // between x and y (tan U = tan V = tan 5 deg / sqrt 2): a lens of
  // rotational symmetry gives the same tangential and sagittal MTF and
  // Strehl ratio; only the square pupil grid is not turned with the field.
  test_support::ScratchDir dir;
  test_support::copy_file(std::string(LENS_SOURCE_DIR) + "/tests/image/reference/dgauss_5/IN_FM.txt",
                          dir.file("IN_FM.txt"));
  dir.enter();
  input::load_prescription();
  const double v0 = optics::model.V0[0];
  const double diagonal = std::atan(std::tan(v0) / std::sqrt(2.0));
  const image::FieldPoint along_y{0, 0, 0, v0};
  const image::FieldPoint at_45{0, 0, diagonal, diagonal};
  const std::vector<double> frequencies = {10, 20, 40, 80};
  std::vector<PupilBundle> y_bundles, d_bundles;
  y_bundles.reserve(3);
  d_bundles.reserve(3);
  for (int w = 0; w < optics::model.NWAVE; ++w) {
    y_bundles.emplace_back(optics::model, w, along_y, 128);
    d_bundles.emplace_back(optics::model, w, at_45, 128);
  }
  // The chief points lie on the same circle, the diagonal one at 45 degrees.
  const image::Vec2 c = d_bundles[0].chief_point;
  EXPECT_NEAR(c.x, c.y, 1e-9);
  EXPECT_NEAR(std::sqrt(c.x * c.x + c.y * c.y), std::fabs(y_bundles[0].chief_point.y), 1e-9);
  const std::vector<MtfRow> y_rows = image::mtf_rows(y_bundles, frequencies, false);
  const std::vector<MtfRow> d_rows = image::mtf_rows(d_bundles, frequencies, false);
  ASSERT_EQ(y_rows.size(), d_rows.size());
  for (std::size_t r = 0; r < y_rows.size(); ++r) {
    EXPECT_NEAR(d_rows[r].tangential, y_rows[r].tangential, 2e-3) << r;
    EXPECT_NEAR(d_rows[r].sagittal, y_rows[r].sagittal, 2e-3) << r;
  }
  const std::vector<image::StrehlRow> y_strehl = image::strehl_rows(y_bundles);
  const std::vector<image::StrehlRow> d_strehl = image::strehl_rows(d_bundles);
  for (std::size_t r = 0; r < y_strehl.size(); ++r) EXPECT_NEAR(d_strehl[r].strehl, y_strehl[r].strehl, 2e-4);
}

}  // namespace
