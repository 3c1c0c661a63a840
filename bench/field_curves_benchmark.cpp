// lens-info and lens-image on every field of a 20-field lens: the Cooke
// triplet of the field figures (tests/data/fields/cooke-triplet-stop-at-start)
// with 20 fields from the axis to 20 degrees in its field rows, three
// wavelengths (bench/twenty_field_lens.h). Times, in this process, the first-order table (--tsv, which reads the
// fields and traces field 1's marginal and chief rays), the field curves at
// the 20 fields' fractions (--fields --steps 19: per wavelength and point a
// chief ray and four neighbours, by the textbook trace) and the same table on
// the sheet with its field rows removed, as the baseline of the ratios; then
// lens-image's diffraction MTF, Strehl ratio and encircled energy (--tsv) of
// every field on one core and on every core, with the speed-up, and checks
// that both print the same table.
//
//   bench_field_curves_benchmark [--repeats N] [--image-repeats N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "bench/twenty_field_lens.h"
#include "image/image_tool.h"
#include "paraxial/info_tool.h"
#include "platform/worker_pool.h"

namespace {

using Clock = std::chrono::steady_clock;
using bench::kLensFields;

// The median seconds of `repeats` runs of lens-info with `arguments`.
double median_seconds(std::vector<std::string> arguments, int repeats) {
  std::FILE* sink = std::fopen("/dev/null", "wb");
  std::vector<double> times;
  for (int r = 0; r < repeats; ++r) {
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    const Clock::time_point start = Clock::now();
    const int status = paraxial::run_lens_info(static_cast<int>(argv.size()), argv.data(), sink, stderr);
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    if (status != 0) {
      std::fprintf(stderr, "lens-info exited %d\n", status);
      std::exit(1);
    }
  }
  std::fclose(sink);
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The fastest of `repeats` runs of lens-image DIR ANALYSIS --tsv, and its table.
double best_image_seconds(const std::string& folder, const std::string& analysis, int repeats, std::string& table) {
  double best = 1e300;
  for (int r = 0; r < repeats; ++r) {
    std::FILE* out = std::tmpfile();
    std::FILE* sink = std::fopen("/dev/null", "wb");
    std::vector<std::string> arguments = {"lens-image", folder, "--tsv"};
    std::istringstream words(analysis);
    for (std::string word; words >> word;) arguments.push_back(word);
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    const Clock::time_point start = Clock::now();
    const int status = image::run_lens_image(static_cast<int>(argv.size()), argv.data(), out, sink);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::fclose(sink);
    if (status != 0) {
      std::fprintf(stderr, "lens-image %s exited %d\n", analysis.c_str(), status);
      std::exit(1);
    }
    best = std::min(best, seconds);
    table.clear();
    std::rewind(out);
    char buffer[4096];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, out)) > 0) table.append(buffer, count);
    std::fclose(out);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  int repeats = 21;
  int image_repeats = 3;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--repeats") == 0) repeats = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--image-repeats") == 0) image_repeats = std::max(1, std::atoi(argv[i + 1]));
  }
  const bench::TwentyFieldLens lens;
  const std::string many = lens.many();
  const std::string one = lens.one();
  const std::string steps = std::to_string(kLensFields - 1);

  const double first_one = median_seconds({"lens-info", "--tsv", one}, repeats);
  const double first_many = median_seconds({"lens-info", "--tsv", many}, repeats);
  const double curves_many = median_seconds({"lens-info", "--fields", "--steps", steps, "--tsv", many}, repeats);
  const double readable_many = median_seconds({"lens-info", "--fields", "--steps", steps, many}, repeats);

  std::printf("lens-info on a %d-field Cooke triplet, 3 wavelengths, median of %d runs\n", kLensFields, repeats);
  std::printf("%-52s %12s %8s\n", "", "seconds", "ratio");
  std::printf("%-52s %12.6f %8.2f\n", "--tsv, no field rows (baseline)", first_one, 1.0);
  std::printf("%-52s %12.6f %8.2f\n", "--tsv, 20 fields", first_many, first_many / first_one);
  std::printf("%-52s %12.6f %8.2f\n", "--fields --steps 19 --tsv, 20 field points", curves_many,
              curves_many / first_one);
  std::printf("%-52s %12.6f %8.2f\n", "--fields --steps 19 (readable), 20 field points", readable_many,
              readable_many / first_one);

  // lens-image on every field, one core against every core: the same table.
  int status = 0;
  std::printf("\nlens-image --tsv on every field of the same lens, best of %d runs (%d cores)\n", image_repeats,
              platform::available_workers());
  std::printf("%-34s %12s %12s %10s\n", "", "1 core (s)", "all (s)", "speed-up");
  // ee at the pupil grid of the others: without --grid it chooses up to
  // 1024 samples for the outer fields' large spots (tens of seconds).
  const std::vector<std::vector<std::string>> analyses = {{"mtf", "diffraction MTF, 11 frequencies"},
                                                          {"psf", "Strehl ratio"},
                                                          {"ee --grid 128", "encircled energy, grid 128"}};
  for (const auto& analysis : analyses) {
    std::string table_one, table_all;
    platform::worker_threads = 1;
    const double single = best_image_seconds(many, analysis[0], image_repeats, table_one);
    platform::worker_threads = 0;
    const double every = best_image_seconds(many, analysis[0], image_repeats, table_all);
    std::fflush(stdout);
    const bool same = table_one == table_all;
    if (!same) status = 1;
    std::printf("%-34s %12.4f %12.4f %10.2f%s\n", analysis[1].c_str(), single, every, single / every,
                same ? "" : "   DIFFERENT NUMBERS");
  }
  return status;
}
