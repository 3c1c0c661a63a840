// Job 4's fans: one fitted curve per wavelength and fan, sampled from the
// report's seven coefficients, through points that are the report's rows.
#include <gtest/gtest.h>

#include <cmath>

#include "plot/plot_test_support.h"
#include "reports/report_headings.h"

namespace {

using namespace plot_test;
using test_support::ScratchDir;
using test_support::split_cells;

struct FanData {
  std::vector<double> ab;  // j = -NSCAN..NSCAN
  // In rising powers of t: entry m multiplies t to the power m, as polynomial() reads them.
  std::vector<double> coefficients;
};

// Per wavelength, the x-fan and the y-fan as the report lists them.
std::vector<std::pair<FanData, FanData>> read_fans(const std::vector<std::string>& lines) {
  std::vector<std::pair<FanData, FanData>> fans;
  // The fan that rows and coefficients are added to. It stays null until the first "U[0]" heading,
  // so lines above that are ignored. It points into the vector, which may move its elements when
  // it grows, so it is set again right after each emplace_back.
  FanData* current = nullptr;
  for (const auto& line : lines) {
    const auto cells = split_cells(line);
    if (line.rfind("U[0]\t", 0) == 0) {
      fans.emplace_back();
      current = &fans.back().first;
    } else if (line.rfind("V[0]\t", 0) == 0) {
      // The y-fan joins the wavelength opened last, so the report must list each x-fan before its
      // y-fan.
      current = &fans.back().second;
    } else if (current != nullptr && cells.size() == 4) {
      // A line of four cells is a row, with AB in the last one. Headings are tested first and so
      // are never read as rows.
      current->ab.push_back(std::stod(cells[3]));
    } else if (current != nullptr && cells.size() == 2 && cells[0].find(reports::kOrder) != std::string::npos) {
      current->coefficients.push_back(std::stod(cells[1]));
    }
  }
  return fans;
}

// The linear map of one panel from pixels back to (t, AB).
struct PanelMap {
  // Each pair holds the two ends of an axis. The first number of a domain belongs to the first of
  // its pixels, whichever way the axis runs.
  std::pair<double, double> t_domain, t_pixels, ab_domain, ab_pixels;
  explicit PanelMap(const XmlElement& panel)
      : t_domain(number_pair(panel, "data-t-domain")),
        t_pixels(number_pair(panel, "data-t-pixels")),
        ab_domain(number_pair(panel, "data-ab-domain")),
        ab_pixels(number_pair(panel, "data-ab-pixels")) {}
  // Linear interpolation from pixels to data. With the domain -1 to 1 on pixels 100 to 300, p =
  // 150 gives -1 + 50 / 200 * 2 = -0.5. A downward axis works too, since both pixel differences
  // then change sign.
  static double invert(double p, std::pair<double, double> domain, std::pair<double, double> pixels) {
    return domain.first + (p - pixels.first) / (pixels.second - pixels.first) * (domain.second - domain.first);
  }
  double t(double px) const { return invert(px, t_domain, t_pixels); }
  double ab(double py) const { return invert(py, ab_domain, ab_pixels); }
  // The data size of the rounding of a printed pixel coordinate.
  double ab_resolution() const {
    // Converts 0.002 pixel to units of AB: a domain 4 wide on 200 pixels gives 4 / 200 * 0.002 =
    // 0.00004. The absolute values keep the tolerance positive when the pixels run downwards.
    return std::fabs(ab_domain.second - ab_domain.first) / std::fabs(ab_pixels.second - ab_pixels.first) * 0.002;
  }
};

double polynomial(const std::vector<double>& c, double t) {
  double sum = 0.0;
  for (std::size_t m = 0; m < c.size(); ++m) sum += c[m] * std::pow(t, static_cast<double>(m));
  return sum;
}

// Returns null when no panel has this fan, so callers check before use. Each panel must carry
// data-fan, as it is dereferenced unchecked.
const XmlElement* fan_panel(const XmlElement& root, const std::string& fan) {
  for (const auto* panel : root.find_all("g", "fan-panel")) {
    if (*panel->attribute("data-fan") == fan) return panel;
  }
  return nullptr;
}

// Gives each test its own folder with a fresh report, and the fans parsed from it before the test
// can edit that report. The drawn picture is then compared with these numbers.
class FanPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(prepare_example("triplet-fans", dir), 0);
    fans = read_fans(report_lines_of(dir.path()));
    ASSERT_EQ(fans.size(), 3u);
  }
  // Draws the report as it stands in the folder now, so a test that edits it must do so before
  // this call. The status is checked with EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  XmlDocument draw() {
    const PlotRun run = run_lens_plot(dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    return read_svg(dir.file("fans.svg"));
  }
  ScratchDir dir;
  std::vector<std::pair<FanData, FanData>> fans;
};

TEST_F(FanPicture, CurvesFollowTheCoefficientsAndPointsTheRows) {
  const XmlDocument doc = draw();
  ASSERT_TRUE(doc.ok());
  for (const std::string fan : {"x", "y"}) {
    SCOPED_TRACE(fan + "-fan");
    const XmlElement* panel = fan_panel(*doc.root, fan);
    ASSERT_NE(panel, nullptr);
    const PanelMap map(*panel);
    const auto curves = panel->find_all("polyline", "fan-fit");
    ASSERT_EQ(curves.size(), fans.size());  // one per wavelength
    const auto points = panel->find_all("circle", "fan-point");
    for (std::size_t w = 0; w < fans.size(); ++w) {
      const FanData& data = fan == "x" ? fans[w].first : fans[w].second;
      ASSERT_EQ(data.coefficients.size(), 7u);
      // Curves are matched to the fans by their order in the picture; data-wavelength counts from
      // 1 while w counts from 0.
      EXPECT_EQ(*curves[w]->attribute("data-wavelength"), std::to_string(w + 1));
      const auto samples = polyline_points(*curves[w]);
      ASSERT_GE(samples.size(), 100u);
      EXPECT_NEAR(map.t(samples.front().first), -1.0, 1e-4);
      EXPECT_NEAR(map.t(samples.back().first), 1.0, 1e-4);
      for (const auto& [px, py] : samples) {
        const double t = map.t(px);
        const double expected = polynomial(data.coefficients, t);
        // Pixel rounding in t moves the curve by its slope times that step.
        const double slope = std::fabs(polynomial(data.coefficients, t + 1e-4) -
                                       polynomial(data.coefficients, t - 1e-4)) /
                             2e-4;
        // Where the curve is steep, a tiny error in t shifts AB noticeably, so the tolerance grows
        // with the slope, estimated by a central difference over 2e-4. The first term covers the
        // rounding of the AB pixel itself.
        EXPECT_NEAR(map.ab(py), expected, 2.0 * map.ab_resolution() + slope * 1e-5) << "t = " << t;
      }
      // The points are the rows, at t = j / NSCAN.
      const int nscan = static_cast<int>(data.ab.size() - 1) / 2;
      std::vector<const XmlElement*> mine;
      for (const auto* p : points) {
        if (*p->attribute("data-wavelength") == std::to_string(w + 1)) mine.push_back(p);
      }
      // Must hold before the loop below, which uses one index for both lists.
      ASSERT_EQ(mine.size(), data.ab.size());
      for (std::size_t i = 0; i < mine.size(); ++i) {
        const double t = static_cast<double>(static_cast<int>(i) - nscan) / nscan;
        EXPECT_NEAR(map.t(std::stod(*mine[i]->attribute("cx"))), t, 1e-5);
        EXPECT_NEAR(map.ab(std::stod(*mine[i]->attribute("cy"))), data.ab[i], map.ab_resolution());
      }
    }
  }
  EXPECT_TRUE(scan_coordinates(*doc.root).bad.empty());
}

TEST_F(FanPicture, NonFinitePointsAndCoefficientsAreLeftOut) {
  // The x-fan of wavelength 2 gets a NAN in one AB and an -INF coefficient.
  int x_headers = 0;
  int header_line = 0;
  edit_report(dir.path(), [&](int number, const std::string& line) {
    // Lines arrive in order, so the second "U[0]" heading is found before the lines counted from
    // it. The counter moves only on such headings, because the test before it must pass first.
    if (line.rfind("U[0]\t", 0) == 0 && ++x_headers == 2) header_line = number;
    if (header_line == 0) return line;
    auto cells = split_cells(line);
    if (number == header_line + 3) cells[3] = "NAN";
    else if (number == header_line + static_cast<int>(fans[1].first.ab.size()) + 4) cells[1] = "-INF";
    else return line;
    std::string out;
    for (std::size_t c = 0; c < cells.size(); ++c) out += (c ? "\t" : "") + cells[c];
    return out;
  });
  const XmlDocument doc = draw();
  ASSERT_TRUE(doc.ok());
  const XmlElement* x = fan_panel(*doc.root, "x");
  const XmlElement* y = fan_panel(*doc.root, "y");
  // Taken from the fans read before the edit, so it is the full number of rows.
  const std::size_t rows = fans[0].first.ab.size();
  // One bad coefficient costs wavelength 2 its whole curve, since no sample can be computed
  // without it, while the bad AB costs a single point. The y-fan keeps everything.
  EXPECT_EQ(x->find_all("polyline", "fan-fit").size(), 2u);
  EXPECT_EQ(y->find_all("polyline", "fan-fit").size(), 3u);
  EXPECT_EQ(x->find_all("circle", "fan-point").size(), 3 * rows - 1);
  EXPECT_EQ(y->find_all("circle", "fan-point").size(), 3 * rows);
  EXPECT_TRUE(scan_coordinates(*doc.root).bad.empty());
  const auto captions = doc.root->find_all("text", "caption");
  ASSERT_FALSE(captions.empty());
  // One point and one coefficient make 2; the curve that is missing as a result is not counted.
  EXPECT_EQ(*captions.back()->attribute("data-left-out"), "2");
  EXPECT_NE(captions.back()->all_text().find("1 point and 1 coefficient not finite"), std::string::npos);
}

}  // namespace
