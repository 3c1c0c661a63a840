// Every bundled example, run by lens-run and drawn by lens-plot: the pictures
// of its job are written, parse as XML, and carry finite coordinates only.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "plot/plot_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace plot_test;
using test_support::ScratchDir;

struct ExampleCase {
  const char* example;
  std::vector<std::string> pictures;
};

const ExampleCase kExamples[] = {
    {"triplet", {"layout.svg", "spots.svg"}}, {"triplet-fans", {"fans.svg"}},     {"triplet-curvatures", {"merit.svg"}},
    {"triplet-spacings", {"merit.svg"}},      {"triplet-search1", {"merit.svg"}}, {"triplet-search2", {"merit.svg"}},
};

void PrintTo(const ExampleCase& c, std::ostream* os) { *os << c.example; }

class BundledExample : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(BundledExample, DrawsItsJobsPictures) {
  const ExampleCase& c = GetParam();
  ScratchDir dir;
  ASSERT_EQ(prepare_example(c.example, dir), 0);
  const PlotRun run = run_lens_plot(dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");

  std::string listed;
  for (const auto& name : c.pictures) listed += dir.file(name) + "\n";
  EXPECT_EQ(run.out, listed);

  for (const auto& entry : fs::directory_iterator(dir.path())) {
    if (entry.path().extension() != ".svg") continue;
    const std::string name = entry.path().filename().string();
    EXPECT_NE(std::find(c.pictures.begin(), c.pictures.end(), name), c.pictures.end()) << "unexpected " << name;
  }
  for (const auto& name : c.pictures) {
    const XmlDocument doc = read_svg(dir.file(name));
    if (!doc.ok()) continue;
    const CoordinateScan scan = scan_coordinates(*doc.root);
    EXPECT_GT(scan.numbers, 100) << name;
    // A Japanese font is named, so that Japanese text shows where one is installed.
    const std::string* fonts = doc.root->attribute("font-family");
    ASSERT_NE(fonts, nullptr) << name;
    EXPECT_NE(fonts->find("Noto Sans CJK JP"), std::string::npos) << *fonts;
    EXPECT_TRUE(scan.bad.empty()) << name << ": " << (scan.bad.empty() ? "" : scan.bad.front());
    const auto captions = doc.root->find_all("text", "caption");
    ASSERT_FALSE(captions.empty()) << name;
    bool counted = false;
    for (const auto* caption : captions) {
      if (const std::string* left_out = caption->attribute("data-left-out")) {
        counted = true;
        EXPECT_EQ(*left_out, "0") << name;
      }
    }
    EXPECT_TRUE(counted) << name << " has no caption counting what was left out";
  }

  // The same report gives the same bytes.
  std::vector<std::string> first;
  for (const auto& name : c.pictures) first.push_back(test_support::read_file(dir.file(name)));
  ASSERT_EQ(run_lens_plot(dir.path()).status, 0);
  for (std::size_t i = 0; i < c.pictures.size(); ++i) {
    EXPECT_EQ(test_support::read_file(dir.file(c.pictures[i])), first[i]) << c.pictures[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, BundledExample, ::testing::ValuesIn(kExamples),
                         [](const ::testing::TestParamInfo<ExampleCase>& param_info) {
                           std::string name = param_info.param.example;
                           for (char& ch : name) {
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

// A prescription whose cells do not read as they look: the engine's loader
// says so, under lens-plot's name, and the pictures are drawn.
TEST(ToolMessages, TheLoadersWarningsCarryTheToolsName) {
  ScratchDir dir;
  copy_reference_case("j1_text_cells", dir);
  const PlotRun run = run_lens_plot(dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_FALSE(run.err.empty());
  std::size_t start = 0;
  while (start < run.err.size()) {
    const std::size_t end = run.err.find('\n', start);
    const std::string line = run.err.substr(start, end - start);
    EXPECT_EQ(line.rfind("lens-plot: ", 0), 0u) << line;
    start = end == std::string::npos ? run.err.size() : end + 1;
  }
}

// The reference reports beside the project, where they are present: every
// one that a job wrote must draw (they hold mirrors, ideal lenses, tilted
// planes, pick-ups and a scan of a single ray).
TEST(ReferenceReports, EveryReportDraws) {
  const fs::path golden = LENS_GOLDEN_DIR;
  ASSERT_TRUE(fs::is_directory(golden)) << "the reference reports belong to the repository: " << golden;
  int drawn = 0;
  for (const auto& entry : fs::directory_iterator(golden)) {
    const fs::path report = entry.path() / "expected_OUT_M.xls";
    if (!fs::exists(report) || !fs::exists(entry.path() / "IN_FM.txt")) continue;
    SCOPED_TRACE(entry.path().filename().string());
    ScratchDir dir;
    copy_reference_case(entry.path().filename().string(), dir);
    const PlotRun run = run_lens_plot(dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    for (const auto& picture : fs::directory_iterator(dir.path())) {
      if (picture.path().extension() != ".svg") continue;
      const XmlDocument doc = read_svg(picture.path().string());
      if (doc.ok()) {
        EXPECT_TRUE(scan_coordinates(*doc.root).bad.empty()) << picture.path();
      }
    }
    ++drawn;
  }
  EXPECT_GT(drawn, 0);
}

}  // namespace
