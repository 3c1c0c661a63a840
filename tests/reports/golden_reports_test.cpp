// Every reference case beside the project: the report that one command "1"
// on a fresh engine writes must equal the expected report byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace test_support;

std::vector<std::string> single_cases() {
  std::vector<std::string> names;
  if (!fs::exists(LENS_GOLDEN_DIR)) return names;
  for (const auto& entry : fs::directory_iterator(LENS_GOLDEN_DIR)) {
    if (entry.is_directory() && fs::exists(entry.path() / "IN_FM.txt"))
      names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class GoldenReport : public ::testing::TestWithParam<std::string> {};

// Every path of lens-run: all cores with every speed-up, one thread with
// every speed-up, and the reference path.
TEST_P(GoldenReport, MatchesByteForByteOnEveryPath) {
  const fs::path source = fs::path(LENS_GOLDEN_DIR) / GetParam();
  // An optimisation also leaves "OUT_FM.txt", the same on every path.
  const int job = std::atoi(read_file((source / "IN_FM.txt").string()).c_str());
  const bool optimises = job == 2 || job == 3 || job == 5 || job == 6;
  std::string first_optimised;
  for (const char* option : {"", "--threads 1", "--plain"}) {
    SCOPED_TRACE(std::string("lens-run ") + option);
    ScratchDir dir;
    copy_file((source / "IN_FM.txt").string(), dir.file("IN_FM.txt"));
    if (fs::exists(source / "IN_FM2.txt")) copy_file((source / "IN_FM2.txt").string(), dir.file("IN_FM2.txt"));
    const bool no_report = fs::exists(source / "expected_NO_REPORT");
    // lens-run says by its status whether it wrote a report (4: none).
    ASSERT_EQ(run_lens_run(dir.path(), option), no_report ? 4 : 0);
    if (no_report) {
      EXPECT_FALSE(file_exists(dir.file("OUT_M.xls")));
      continue;
    }
    EXPECT_EQ(file_exists(dir.file("OUT_FM.txt")), optimises);
    if (optimises) {
      const std::string optimised = read_file(dir.file("OUT_FM.txt"));
      if (first_optimised.empty()) first_optimised = optimised;
      EXPECT_EQ(optimised, first_optimised) << "OUT_FM.txt differs between the paths";
    }
    const std::string expected = read_file((source / "expected_OUT_M.xls").string());
    const std::string actual = read_file(dir.file("OUT_M.xls"));
    if (expected == actual) continue;
    const auto expected_lines = report_lines(expected);
    const auto actual_lines = report_lines(actual);
    bool told = false;
    for (std::size_t i = 0; i < std::max(expected_lines.size(), actual_lines.size()) && !told; ++i) {
      const std::string e = i < expected_lines.size() ? expected_lines[i] : "<none>";
      const std::string a = i < actual_lines.size() ? actual_lines[i] : "<none>";
      if (e != a) {
        ADD_FAILURE() << "first difference at line " << i + 1 << "\nexpected: " << e << "\nactual:   " << a;
        told = true;
      }
    }
    if (!told) ADD_FAILURE() << "reports differ in line ends";
  }
}

// The cases are part of the repository: an empty list is a broken checkout,
// not a pass.
TEST(GoldenReports, CasesArePresent) { EXPECT_GE(single_cases().size(), 20u); }

INSTANTIATE_TEST_SUITE_P(Cases, GoldenReport, ::testing::ValuesIn(single_cases()),
                         [](const ::testing::TestParamInfo<std::string>& param_info) { return param_info.param; });

}  // namespace
