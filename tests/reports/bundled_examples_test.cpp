// The bundled examples run as a designer runs them: lens-run in a copy of
// each example folder writes a complete report of the job it names.
#include <gtest/gtest.h>

#include <filesystem>

#include "reports/report_headings.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace test_support;

std::string run_example(const std::string& name, ScratchDir& dir) {
  const fs::path source = fs::path(LENS_SOURCE_DIR) / "examples" / name;
  for (const char* file : {"IN_FM.txt", "IN_FM2.txt"}) {
    if (fs::exists(source / file)) copy_file((source / file).string(), dir.file(file));
  }
  EXPECT_EQ(run_lens_run(dir.path()), 0);
  return read_file(dir.file("OUT_M.xls"));
}

// Job 1 on the Cooke triplet: per wavelength the heading, four ray tables of
// eight surfaces, the spot block of the 29 rays of a disc of half-count 3.
TEST(BundledExamples, TripletRayTraceReportIsComplete) {
  ScratchDir dir;
  const std::vector<std::string> lines = report_lines(run_example("triplet", dir));
  constexpr int kSurfaces = 8;
  constexpr int kSpots = 29;
  constexpr int kLinesPerWavelength = 1 + 4 * (1 + kSurfaces) + 1 + 1 + 1 + kSpots + 3;
  ASSERT_EQ(lines.size(), 3u * kLinesPerWavelength);
  for (int w = 0; w < 3; ++w) {
    const std::size_t first = static_cast<std::size_t>(w) * kLinesPerWavelength;
    EXPECT_EQ(lines[first], std::string(reports::kWavelength) + std::to_string(w + 1) + reports::kCentralBundleSuffix);
    const std::string spot_heading = std::string(reports::kWavelength) + std::to_string(w + 1) +
                                     reports::kSpotDiagramSuffix + "\t\t\t" + std::to_string(kSpots);
    EXPECT_EQ(lines[first + 1 + 4 * (1 + kSurfaces) + 1], spot_heading);
    for (int row = 0; row < kSpots; ++row) {
      const std::vector<std::string> cells = split_cells(lines[first + 1 + 4 * (1 + kSurfaces) + 3 + row]);
      ASSERT_EQ(cells.size(), 5u);
      EXPECT_EQ(cells[0], std::to_string(row + 1));
      for (int c = 1; c < 5; ++c) EXPECT_EQ(cells[c].find("nan"), std::string::npos) << "every ray reaches the image";
    }
  }
}

TEST(BundledExamples, EveryExampleWritesItsJobsReport) {
  const struct {
    const char* name;
    const char* heading;
  } examples[] = {
      {"triplet-curvatures", reports::kCurvatureJobHeading},
      {"triplet-spacings", reports::kSpacingJobHeading},
      {"triplet-fans", reports::kWavelength},
      {"triplet-search1", reports::kOneSpacingSearchHeading},
      {"triplet-search2", reports::kTwoSpacingSearchHeading},
  };
  for (const auto& example : examples) {
    SCOPED_TRACE(example.name);
    ScratchDir dir;
    const std::vector<std::string> lines = report_lines(run_example(example.name, dir));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind(example.heading, 0), 0u);
    for (const std::string& line : lines) {
      EXPECT_EQ(line.find("NAN"), std::string::npos) << line;
      EXPECT_EQ(line.find("nan"), std::string::npos) << line;
    }
  }
}

}  // namespace
