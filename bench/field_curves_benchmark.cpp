// lens-info on every field of a 20-field lens: the Cooke triplet of the
// field figures (tests/data/fields/cooke-triplet-stop-at-start) with 20
// fields from the axis to 20 degrees in its field rows, three wavelengths.
// Times, in this process, the first-order table (--tsv, which reads the
// fields and traces field 1's marginal and chief rays), the field curves at
// the 20 fields' fractions (--fields --steps 19: per wavelength and point a
// chief ray and four neighbours, by the textbook trace) and the same table on
// the sheet with its field rows removed, as the baseline of the ratios.
//
//   bench_field_curves_benchmark [--repeats N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "paraxial/info_tool.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFields = 20;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The sheet's first 120 rows, then `fields` field rows (field 1 is the
// central ray on the axis, so kFields - 1 rows make kFields fields).
std::string sheet_with_fields(const std::string& sheet, int rows) {
  std::string head;
  std::size_t at = 0;
  for (int line = 0; line < 120 && at < sheet.size(); ++line) {
    const std::size_t end = sheet.find('\n', at);
    head += sheet.substr(at, end - at + 1);
    at = end + 1;
  }
  for (int f = 1; f <= rows; ++f) {
    char row[128];
    const double angle = 20.0 * f / rows * 3.14159265358979323846 / 180;
    std::snprintf(row, sizeof row, "field\t0\t%.17g\t0\t0\t1\n", -angle);
    head += row;
  }
  return head;
}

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

}  // namespace

int main(int argc, char** argv) {
  int repeats = 21;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--repeats") == 0) repeats = std::max(1, std::atoi(argv[i + 1]));
  }
  const std::string sheet = read_file(std::string(LENS_SOURCE_DIR) +
                                      "/tests/data/fields/cooke-triplet-stop-at-start/IN_FM.txt");
  if (sheet.empty()) {
    std::fprintf(stderr, "the Cooke triplet's sheet is missing\n");
    return 1;
  }
  const fs::path root = fs::temp_directory_path() / ("lens-field-bench-" + std::to_string(std::rand()));
  fs::create_directories(root / "many");
  fs::create_directories(root / "one");
  write_file((root / "many" / "IN_FM.txt").string(), sheet_with_fields(sheet, kFields - 1));
  write_file((root / "one" / "IN_FM.txt").string(), sheet_with_fields(sheet, 0));
  const std::string many = (root / "many").string();
  const std::string one = (root / "one").string();

  const double first_one = median_seconds({"lens-info", "--tsv", one}, repeats);
  const double first_many = median_seconds({"lens-info", "--tsv", many}, repeats);
  const double curves_many = median_seconds({"lens-info", "--fields", "--steps", std::to_string(kFields - 1), "--tsv",
                                             many},
                                            repeats);
  const double readable_many = median_seconds({"lens-info", "--fields", "--steps", std::to_string(kFields - 1), many},
                                              repeats);

  std::printf("lens-info on a %d-field Cooke triplet, 3 wavelengths, median of %d runs\n", kFields, repeats);
  std::printf("%-52s %12s %8s\n", "", "seconds", "ratio");
  std::printf("%-52s %12.6f %8.2f\n", "--tsv, no field rows (baseline)", first_one, 1.0);
  std::printf("%-52s %12.6f %8.2f\n", "--tsv, 20 fields", first_many, first_many / first_one);
  std::printf("%-52s %12.6f %8.2f\n", "--fields --steps 19 --tsv, 20 field points", curves_many,
              curves_many / first_one);
  std::printf("%-52s %12.6f %8.2f\n", "--fields --steps 19 (readable), 20 field points", readable_many,
              readable_many / first_one);
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return 0;
}
