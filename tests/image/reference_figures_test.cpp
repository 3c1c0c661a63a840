// lens-image against figures from outside this program: the formulas of a
// perfect lens, and an independent open-source program's FFT PSF (512
// pupil samples across, a 1024 grid) on a Cooke triplet on axis and a double
// Gauss at 5 degrees. lens-image runs at its default 128 samples across
// (the ideal lens also at 256, where the disc's sampling is finer than 1e-3).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "image/image_test_support.h"

namespace {

using image_test::parse_table;
using image_test::Table;

// Rows keyed by their wavelength label (to 0.1 nm) and first number.
std::map<std::string, std::vector<double>> keyed_rows(const Table& table, bool keyed_by_frequency) {
  std::map<std::string, std::vector<double>> rows;
  for (const std::vector<std::string>& row : table.rows) {
    char key[96];
    const std::string label = row[0] == "poly" ? "poly" : std::to_string(std::lround(std::stod(row[0]) * 10));
    std::snprintf(key, sizeof key, "%s/%.6f", label.c_str(), keyed_by_frequency ? std::stod(row[1]) : 0.0);
    std::vector<double> values;
    for (std::size_t c = keyed_by_frequency ? 2 : 1; c < row.size(); ++c) values.push_back(std::stod(row[c]));
    rows[key] = values;
  }
  return rows;
}

struct Tolerances {
  double mtf;        // absolute
  double strehl;     // absolute
  double energy;     // relative
  const char* grid;  // extra arguments
};

void expect_table(const std::string& what, const Table& got, const std::string& expected_file, bool by_frequency,
                  double tolerance, bool relative) {
  const Table expected = parse_table(test_support::read_file(expected_file));
  ASSERT_EQ(got.header, expected.header) << what;
  ASSERT_EQ(got.rows.size(), expected.rows.size()) << what;
  const auto got_rows = keyed_rows(got, by_frequency);
  for (const auto& [key, values] : keyed_rows(expected, by_frequency)) {
    const auto found = got_rows.find(key);
    ASSERT_NE(found, got_rows.end()) << what << " row " << key;
    ASSERT_EQ(found->second.size(), values.size());
    for (std::size_t c = 0; c < values.size(); ++c) {
      const double difference = relative ? found->second[c] / values[c] - 1 : found->second[c] - values[c];
      EXPECT_LE(std::fabs(difference), tolerance)
          << what << " row " << key << " column " << c << ": " << found->second[c] << " against " << values[c];
    }
  }
}

void check_case(const std::string& name, const Tolerances& tolerance) {
  const std::string folder = image_test::reference_folder(name);
  const std::string frequencies = test_support::read_file(folder + "/frequencies.txt");
  const std::string freq = "--freq " + frequencies.substr(0, frequencies.find('\n'));
  const std::string grid = tolerance.grid;
  const auto mtf = image_test::run_lens_image(folder, "mtf --tsv " + freq + grid);
  ASSERT_EQ(mtf.status, 0) << mtf.err;
  expect_table(name + " mtf", parse_table(mtf.out), folder + "/expected_mtf.tsv", true, tolerance.mtf, false);
  const auto geometric = image_test::run_lens_image(folder, "mtf --geometric --tsv " + freq + grid);
  ASSERT_EQ(geometric.status, 0) << geometric.err;
  expect_table(name + " geometric", parse_table(geometric.out), folder + "/expected_geometric.tsv", true, tolerance.mtf,
               false);
  const auto psf = image_test::run_lens_image(folder, "psf --tsv" + grid);
  ASSERT_EQ(psf.status, 0) << psf.err;
  expect_table(name + " strehl", parse_table(psf.out), folder + "/expected_strehl.tsv", false, tolerance.strehl, false);
  const auto ee = image_test::run_lens_image(folder, "ee --tsv" + grid);
  ASSERT_EQ(ee.status, 0) << ee.err;
  expect_table(name + " ee", parse_table(ee.out), folder + "/expected_ee.tsv", false, tolerance.energy, true);
}

TEST(ReferenceFigures, IdealLensOffAxisAtTheDefaultGrid) {
  // 128 samples across leave the disc's overlap up to 1.9e-3 off the circle
  // formula (a count of the grid alone shows it).
  check_case("ideal_na010_field", Tolerances{2e-3, 1e-4, 0.01, ""});
}

TEST(ReferenceFigures, IdealLensOffAxisAt256Samples) {
  check_case("ideal_na010_field", Tolerances{1e-3, 1e-4, 0.01, " --grid 256"});
}

TEST(ReferenceFigures, IdealLensDefaultFrequenciesReachTheCutoff) {
  const std::string folder = image_test::reference_folder("ideal_na010_field");
  const auto mtf = image_test::run_lens_image(folder, "mtf --tsv --grid 256");
  ASSERT_EQ(mtf.status, 0) << mtf.err;
  expect_table("default mtf", parse_table(mtf.out), folder + "/expected_mtf_default.tsv", true, 1e-3, false);
}

TEST(ReferenceFigures, CookeTripletOnAxis) { check_case("triplet_axis", Tolerances{0.01, 0.005, 0.03, ""}); }

TEST(ReferenceFigures, DoubleGaussAtFiveDegrees) { check_case("dgauss_5", Tolerances{0.01, 0.005, 0.03, ""}); }

}  // namespace
