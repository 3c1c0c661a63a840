// The optimisation jobs' charts: E per row on a logarithmic axis, one chart
// per searched spacing and per variable, one point per row in each.
#include <gtest/gtest.h>

#include "plot/plot_test_support.h"

namespace {

using namespace plot_test;
using test_support::ScratchDir;
using test_support::split_cells;

struct MeritCase {
  const char* example;
  // Their number also tells the test how many D columns stand before E in the report.
  std::vector<std::string> first_columns;  // the charts before the variables'
};

const MeritCase kCases[] = {
    {"triplet-curvatures", {"E"}},
    {"triplet-spacings", {"E"}},
    {"triplet-search1", {"E", "D1"}},
    {"triplet-search2", {"E", "D1", "D2"}},
};

// GoogleTest finds this overload by argument lookup and prints the example's name instead of the
// bytes of the struct.
void PrintTo(const MeritCase& c, std::ostream* os) { *os << c.example; }

class MeritPicture : public ::testing::TestWithParam<MeritCase> {};

TEST_P(MeritPicture, OneChartPerColumnAndOnePointPerRow) {
  ScratchDir dir;
  ASSERT_EQ(prepare_example(GetParam().example, dir), 0);
  const auto lines = report_lines_of(dir.path());
  // One line above the column headings, the headings themselves in lines[1], and at least one row.
  ASSERT_GE(lines.size(), 3u);
  const auto header = split_cells(lines[1]);
  std::vector<std::string> expected = GetParam().first_columns;
  // The index of the first variable's column. For triplet-search2 it is 1 + 2 + 5 = 8: No is 0, D1
  // and D2 are 1 and 2, and E to Ys are 3 to 7. Without D columns it is 6.
  const std::size_t first_variable = 1 + (expected.size() - 1) + 5;  // No, D1/D2, E Xa Xs Ya Ys
  // Stops one short of the end, so the last heading cell gets no chart.
  for (std::size_t c = first_variable; c + 1 < header.size(); ++c) expected.push_back(header[c]);
  const std::size_t rows = lines.size() - 2;

  ASSERT_EQ(run_lens_plot(dir.path()).status, 0);
  const XmlDocument doc = read_svg(dir.file("merit.svg"));
  ASSERT_TRUE(doc.ok());
  const auto panels = doc.root->find_all("g", "merit-panel");
  ASSERT_EQ(panels.size(), expected.size());
  for (std::size_t i = 0; i < panels.size(); ++i) {
    EXPECT_EQ(*panels[i]->attribute("data-column"), expected[i]);
    EXPECT_EQ(*panels[i]->attribute("data-scale"), i == 0 ? "log" : "linear");
    EXPECT_EQ(panels[i]->find_all("circle", "merit-point").size(), rows) << expected[i];
    // A single row gives a point but no line, as a line needs two.
    EXPECT_EQ(panels[i]->find_all("polyline", "merit-line").size(), rows >= 2 ? 1u : 0u) << expected[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Jobs, MeritPicture, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MeritCase>& param_info) {
                           std::string name = param_info.param.example;
                           for (char& ch : name) {
                             // GoogleTest accepts only letters, digits and underscores in the
                             // names of parameterised tests, so "triplet-search1" becomes
                             // "triplet_search1".
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

TEST(MeritPictureValues, NonFiniteAndNonPositiveMeritsAreLeftOutAndCounted) {
  ScratchDir dir;
  ASSERT_EQ(prepare_example("triplet-curvatures", dir), 0);
  const std::size_t rows = report_lines_of(dir.path()).size() - 2;
  // Three rows are spoilt below, so at least one stays whole.
  ASSERT_GE(rows, 4u);
  // Row 1: E infinite; row 2: E zero; row 3: the first variable not a number.
  edit_report(dir.path(), [](int number, const std::string& line) {
    auto cells = split_cells(line);
    if (number == 3) cells[1] = "INF";
    else if (number == 4) cells[1] = "0.000000E+00";
    else if (number == 5) cells[6] = "NAN";
    else return line;
    std::string out;
    for (std::size_t c = 0; c < cells.size(); ++c) out += (c ? "\t" : "") + cells[c];
    return out;
  });
  ASSERT_EQ(run_lens_plot(dir.path()).status, 0);
  const XmlDocument doc = read_svg(dir.file("merit.svg"));
  ASSERT_TRUE(doc.ok());
  const auto panels = doc.root->find_all("g", "merit-panel");
  ASSERT_GE(panels.size(), 2u);
  // E loses the infinite value and the zero, which a logarithmic axis cannot show. The variable's
  // chart loses only its NAN: a row left out of one chart keeps its point in the other.
  EXPECT_EQ(panels[0]->find_all("circle", "merit-point").size(), rows - 2);
  EXPECT_EQ(panels[1]->find_all("circle", "merit-point").size(), rows - 1);
  EXPECT_TRUE(scan_coordinates(*doc.root).bad.empty());
  const auto captions = doc.root->find_all("text", "caption");
  ASSERT_FALSE(captions.empty());
  // The total over all charts: INF and NAN are the 2 non-finite values, and the zero is the 1 not
  // above 0.
  EXPECT_EQ(*captions.back()->attribute("data-left-out"), "3");
  const std::string text = captions.back()->all_text();
  EXPECT_NE(text.find("2 non-finite values left out"), std::string::npos) << text;
  EXPECT_NE(text.find("1 value of E not above 0"), std::string::npos) << text;
}

}  // namespace
