// lens-image's analyses on the Cooke triplet of tests/image/reference (three
// wavelengths, a 128 x 128 pupil, the default 11 frequencies), each on one
// core and on every core, with the speed-up:
//   mtf         the diffraction MTF (the rays at every shift traced again)
//   geometric   the geometric MTF (the diffraction limit still traced)
//   strehl      the grid alone and the Strehl ratios
//   ee          the encircled energy (two 256 x 256 FFTs per wavelength and
//               the radii from the OTF lattice)
//   fft         one 256 x 256 complex FFT
// Every analysis gives the same numbers on one core and on all (checked).
//
// Usage: bench_image_quality_benchmark [--quick]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "image/encircled_energy.h"
#include "image/fft.h"
#include "image/image_analyses.h"
#include "image/pupil_bundle.h"
#include "input/prescription_loader.h"
#include "optics/optical_model.h"
#include "platform/worker_pool.h"

namespace {

std::vector<image::PupilBundle> trace_bundles(int grid) {
  std::vector<image::PupilBundle> bundles;
  bundles.reserve(static_cast<std::size_t>(optics::model.NWAVE));
  for (int w = 0; w < optics::model.NWAVE; ++w) {
    bundles.emplace_back(optics::model, w, image::central_field_of(optics::model), grid);
  }
  return bundles;
}

// The fastest of `repetitions` runs, in seconds, and the numbers of the last.
double fastest(int repetitions, const std::function<std::vector<double>()>& run, std::vector<double>& numbers) {
  double best = 1e300;
  for (int i = 0; i < repetitions; ++i) {
    const auto start = std::chrono::steady_clock::now();
    numbers = run();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (seconds < best) best = seconds;
  }
  return best;
}

std::vector<double> mtf_numbers(bool geometric) {
  const std::vector<image::PupilBundle> bundles = trace_bundles(128);
  std::vector<double> numbers;
  for (const image::MtfRow& row : image::mtf_rows(bundles, image::default_frequencies(bundles), geometric)) {
    numbers.push_back(row.tangential);
    numbers.push_back(row.sagittal);
    numbers.push_back(row.limit);
  }
  return numbers;
}

std::vector<double> strehl_numbers() {
  std::vector<double> numbers;
  for (const image::StrehlRow& row : image::strehl_rows(trace_bundles(128))) numbers.push_back(row.strehl);
  return numbers;
}

std::vector<double> energy_numbers() {
  std::vector<double> numbers;
  for (const image::EnergyRow& row : image::energy_rows(trace_bundles(128))) {
    numbers.push_back(row.r50);
    numbers.push_back(row.r80);
    numbers.push_back(row.r90);
  }
  return numbers;
}

std::vector<double> fft_numbers() {
  const int n = 256;
  std::vector<image::Complex> grid(static_cast<std::size_t>(n) * n, image::Complex(0, 0));
  for (int j = 0; j < n / 2; ++j) {
    for (int i = 0; i < n / 2; ++i) grid[static_cast<std::size_t>(j) * n + i] = image::Complex(1.0 / (1 + i + j), 0);
  }
  const image::FftPlan plan(n);
  std::vector<image::Complex> scratch;
  plan.transform_2d(grid.data(), -1, scratch);
  return {grid[1].real(), grid[static_cast<std::size_t>(n) + 3].imag()};
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const int repetitions = quick ? 1 : 5;
  const std::string folder = std::string(LENS_SOURCE_DIR) + "/tests/image/reference/triplet_axis";
  if (chdir(folder.c_str()) != 0) {
    std::fprintf(stderr, "cannot enter %s\n", folder.c_str());
    return 1;
  }
  input::load_prescription();
  platform::worker_threads = 0;
  const int cores = platform::available_workers();
  std::printf("Cooke triplet, %d wavelengths, 128 x 128 pupil, 11 frequencies; best of %d runs\n", optics::model.NWAVE,
              repetitions);
  std::printf("%-10s %12s %12s %10s   (%d cores)\n", "analysis", "1 core (s)", "all (s)", "speed-up", cores);
  const struct {
    const char* name;
    std::function<std::vector<double>()> run;
  } analyses[] = {
      {"mtf", [] { return mtf_numbers(false); }},
      {"geometric", [] { return mtf_numbers(true); }},
      {"strehl", strehl_numbers},
      {"ee", energy_numbers},
      {"fft", fft_numbers},
  };
  int status = 0;
  for (const auto& analysis : analyses) {
    std::vector<double> one, all;
    platform::worker_threads = 1;
    const double single = fastest(repetitions, analysis.run, one);
    platform::worker_threads = 0;
    const double every = fastest(repetitions, analysis.run, all);
    const bool same = one == all;
    if (!same) status = 1;
    std::printf("%-10s %12.4f %12.4f %10.2f%s\n", analysis.name, single, every, single / every,
                same ? "" : "   DIFFERENT NUMBERS");
  }
  return status;
}
