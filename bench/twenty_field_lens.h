// The 20-field lens of the field benchmarks: the Cooke triplet of the field
// figures (tests/data/fields/cooke-triplet-stop-at-start), three
// wavelengths, with 19 field rows below its 120 rows from the axis to 20
// degrees, so that with field 1 (the central ray on the axis) it has 20
// fields. Written into a scratch folder beside the same sheet without field
// rows.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace bench {

constexpr int kLensFields = 20;

inline std::string read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void write_whole_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The sheet's first 120 rows, then `rows` field rows at equal steps of
// angle up to 20 degrees in V0.
inline std::string sheet_with_fields(const std::string& sheet, int rows) {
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

// A scratch folder with the folders "many" (20 fields) and "one" (no field
// rows), removed with the object.
class TwentyFieldLens {
 public:
  TwentyFieldLens() {
    const std::string sheet = read_whole_file(std::string(LENS_SOURCE_DIR) +
                                              "/tests/data/fields/cooke-triplet-stop-at-start/IN_FM.txt");
    if (sheet.empty()) {
      std::fprintf(stderr, "the Cooke triplet's sheet is missing\n");
      std::exit(1);
    }
    root_ = std::filesystem::temp_directory_path() / ("lens-field-bench-" + std::to_string(std::rand()));
    std::filesystem::create_directories(root_ / "many");
    std::filesystem::create_directories(root_ / "one");
    write_whole_file((root_ / "many" / "IN_FM.txt").string(), sheet_with_fields(sheet, kLensFields - 1));
    write_whole_file((root_ / "one" / "IN_FM.txt").string(), sheet_with_fields(sheet, 0));
  }
  ~TwentyFieldLens() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TwentyFieldLens(const TwentyFieldLens&) = delete;
  TwentyFieldLens& operator=(const TwentyFieldLens&) = delete;

  std::string many() const { return (root_ / "many").string(); }
  std::string one() const { return (root_ / "one").string(); }

 private:
  std::filesystem::path root_;
};

}  // namespace bench
