// Job 1's layout and spot diagrams hold what the report holds: one spot
// marker per spot row, four rays per wavelength drawn to scale, mirrors and
// ideal lenses told apart, and non-finite values left out and counted.
#include <gtest/gtest.h>

#include <cmath>

#include "optics/surface_kinds.h"
#include "plot/plot_test_support.h"
#include "reports/report_headings.h"
#include "support/lens_fixture.h"

namespace {

using namespace plot_test;
using test_support::ScratchDir;
using test_support::split_cells;

// The spot count of each wavelength's heading, in report order.
std::vector<int> spot_counts(const std::vector<std::string>& lines) {
  std::vector<int> counts;
  for (const auto& line : lines) {
    if (line.find(reports::kSpotDiagramSuffix) != std::string::npos)
      counts.push_back(std::stoi(split_cells(line).back()));
  }
  return counts;
}

// Lines that are ray table rows (seven cells, an integer first), by table.
std::vector<std::vector<std::vector<std::string>>> ray_tables(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::vector<std::string>>> tables;
  for (const auto& line : lines) {
    if (line.rfind("i\t1/R(i)", 0) == 0) {
      tables.emplace_back();
      continue;
    }
    const auto cells = split_cells(line);
    if (!tables.empty() && cells.size() == 7 && cells[0] == std::to_string(tables.back().size())) {
      tables.back().push_back(cells);
    }
  }
  return tables;
}

const XmlElement* panel_of(const XmlElement& root, int wavelength) {
  for (const auto* panel : root.find_all("g", "spot-panel")) {
    if (*panel->attribute("data-wavelength") == std::to_string(wavelength)) return panel;
  }
  return nullptr;
}

TEST(SpotPicture, OneMarkerPerSpotRowOfEveryWavelength) {
  ScratchDir dir;
  ASSERT_EQ(prepare_example("triplet", dir), 0);
  ASSERT_EQ(run_lens_plot(dir.path()).status, 0);
  const std::vector<int> counts = spot_counts(report_lines_of(dir.path()));
  ASSERT_EQ(counts.size(), 3u);
  const XmlDocument doc = read_svg(dir.file("spots.svg"));
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ(doc.root->find_all("g", "spot-panel").size(), counts.size());
  for (std::size_t w = 0; w < counts.size(); ++w) {
    const XmlElement* panel = panel_of(*doc.root, static_cast<int>(w) + 1);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(static_cast<int>(panel->find_all("circle", "spot").size()), counts[w]);
    EXPECT_EQ(*panel->attribute("data-rows"), std::to_string(counts[w]));
    EXPECT_EQ(panel->find_all("path", "centroid").size(), 1u);
    EXPECT_EQ(panel->find_all("circle", "rms-circle").size(), 1u);
    EXPECT_EQ(panel->find_all("g", "scale-bar").size(), 1u);
    EXPECT_NE(panel->all_text().find("rms radius"), std::string::npos);
  }
}

TEST(SpotPicture, EqualScalesOnBothAxes) {
  // Markers sit at cx = c0 + s X and cy = c1 - s Y with one s for both axes.
  ScratchDir dir;
  ASSERT_EQ(prepare_example("triplet", dir), 0);
  ASSERT_EQ(run_lens_plot(dir.path()).status, 0);
  const std::vector<std::string> lines = report_lines_of(dir.path());
  std::size_t first = 0;
  while (first < lines.size() && lines[first].find(reports::kSpotDiagramSuffix) == std::string::npos) ++first;
  std::vector<std::pair<double, double>> xy;  // the rows of wavelength 1
  for (std::size_t i = first + 2; i < lines.size() && split_cells(lines[i]).size() == 5; ++i) {
    const auto cells = split_cells(lines[i]);
    xy.emplace_back(std::stod(cells[3]), std::stod(cells[4]));
  }
  const XmlDocument doc = read_svg(dir.file("spots.svg"));
  ASSERT_TRUE(doc.ok());
  const auto spots = panel_of(*doc.root, 1)->find_all("circle", "spot");
  ASSERT_EQ(spots.size(), xy.size());
  ASSERT_GT(xy.size(), 2u);
  std::size_t ix = 1, iy = 1;  // the rows farthest from row 1 in X and in Y
  for (std::size_t i = 1; i < xy.size(); ++i) {
    if (std::fabs(xy[i].first - xy[0].first) > std::fabs(xy[ix].first - xy[0].first)) ix = i;
    if (std::fabs(xy[i].second - xy[0].second) > std::fabs(xy[iy].second - xy[0].second)) iy = i;
  }
  auto pixel = [&](std::size_t i, const char* name) { return std::stod(*spots[i]->attribute(name)); };
  const double sx = (pixel(ix, "cx") - pixel(0, "cx")) / (xy[ix].first - xy[0].first);
  const double sy = -(pixel(iy, "cy") - pixel(0, "cy")) / (xy[iy].second - xy[0].second);
  EXPECT_GT(sx, 0.0);
  EXPECT_NEAR(sx / sy, 1.0, 0.05);
}

TEST(LayoutPicture, FourRaysPerWavelengthToScale) {
  ScratchDir dir;
  ASSERT_EQ(prepare_example("triplet", dir), 0);
  ASSERT_EQ(run_lens_plot(dir.path()).status, 0);
  const auto tables = ray_tables(report_lines_of(dir.path()));
  ASSERT_EQ(tables.size(), 12u);
  const XmlDocument doc = read_svg(dir.file("layout.svg"));
  ASSERT_TRUE(doc.ok());
  const auto rays = doc.root->find_all("polyline", "ray");
  ASSERT_EQ(rays.size(), tables.size());
  for (std::size_t r = 0; r < rays.size(); ++r) {
    EXPECT_EQ(*rays[r]->attribute("data-wavelength"), std::to_string(r / 4 + 1));
    EXPECT_EQ(*rays[r]->attribute("data-ray"), std::to_string(r % 4 + 1));
    const auto points = polyline_points(*rays[r]);
    const auto& rows = tables[r];
    ASSERT_EQ(points.size(), rows.size());
    // One scale for z (rightwards) and x (upwards): every point's offset
    // from the first one, divided by the data offset, gives the same factor.
    const double z0 = std::stod(rows[0][2]);
    const double x0 = std::stod(rows[0][3]);
    const double zn = std::stod(rows.back()[2]);
    const double scale = (points.back().first - points[0].first) / (zn - z0);
    ASSERT_GT(scale, 0.0);
    for (std::size_t k = 1; k < rows.size(); ++k) {
      EXPECT_NEAR(points[k].first - points[0].first, scale * (std::stod(rows[k][2]) - z0), 0.05);
      EXPECT_NEAR(points[0].second - points[k].second, scale * (std::stod(rows[k][3]) - x0), 0.05);
    }
  }
  // Surface 0 is the start plane, surfaces 1 to 7 are drawn as spheres.
  EXPECT_EQ(doc.root->find_all("polyline", "start-plane").size(), 1u);
  EXPECT_EQ(doc.root->find_all("polyline", "surface").size(), 7u);
  EXPECT_EQ(doc.root->find_all("polyline", "mirror").size(), 0u);
  EXPECT_EQ(doc.root->find_all("g", "ideal-lens").size(), 0u);
  EXPECT_EQ(doc.root->find_all("polygon", "glass").size(), 3u);
}

// Start plane, an ideal lens of focal length 40, a concave mirror, the image.
test_support::Lens mirror_and_ideal_lens() {
  test_support::Lens lens;
  lens.scan_mode = 1;
  lens.nscan = 2;
  lens.scanx = 3;
  lens.waves = {587.6};
  lens.weights = {1};
  lens.surfaces = {{optics::kSphere, 0.0, 40.0, "", 0, {1.0}},
                   {optics::kIdealLens, 0.0, 30.0, "", 0, {1.0}},
                   {optics::kSphere, -0.01, 50.0, "", 0, {-1.0}},
                   {optics::kSphere, 0.0, 0.0, "", 0, {1.0}}};
  return lens;
}

TEST(LayoutPicture, MirrorsAndIdealLensesAreToldApart) {
  ScratchDir dir;
  test_support::save_prescription(dir, mirror_and_ideal_lens());
  ASSERT_EQ(test_support::run_lens_run(dir.path()), 0);
  const PlotRun run = run_lens_plot(dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const XmlDocument doc = read_svg(dir.file("layout.svg"));
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ(doc.root->find_all("g", "ideal-lens").size(), 1u);
  EXPECT_EQ(doc.root->find_all("polyline", "mirror").size(), 1u);
  EXPECT_EQ(doc.root->find_all("polyline", "mirror-image").size(), 1u);
  EXPECT_EQ(doc.root->find_all("polyline", "surface").size(), 1u);  // the image surface
  EXPECT_NE(doc.root->all_text().find("ideal lens"), std::string::npos);
  EXPECT_NE(doc.root->all_text().find("mirror"), std::string::npos);
  // At the mirror a ray meets the true arc and goes on from its mirrored hit
  // point: one point more than the table's rows.
  const auto rays = doc.root->find_all("polyline", "ray");
  ASSERT_EQ(rays.size(), 4u);
  for (const auto* ray : rays) EXPECT_EQ(polyline_points(*ray).size(), 5u);
  EXPECT_TRUE(scan_coordinates(*doc.root).bad.empty());
}

TEST(RayTracePictures, NonFiniteValuesAreLeftOutAndCounted) {
  ScratchDir dir;
  ASSERT_EQ(prepare_example("triplet", dir), 0);
  // Spot rows 3 and 5 of wavelength 1 lose their X and Y; ray table row 4 of
  // the first table its Z.
  int spot_heading = 0;
  int table_header = 0;
  edit_report(dir.path(), [&](int number, const std::string& line) {
    if (line.find(reports::kSpotDiagramSuffix) != std::string::npos && spot_heading == 0) spot_heading = number;
    if (line.rfind("i\t1/R(i)", 0) == 0 && table_header == 0) table_header = number;
    auto cells = split_cells(line);
    std::string out = line;
    if (spot_heading > 0 && number == spot_heading + 4) {
      cells[3] = "       nan";
    } else if (spot_heading > 0 && number == spot_heading + 6) {
      cells[4] = "      -inf";
    } else if (table_header > 0 && number == table_header + 5) {
      cells[2] = "inf";
    } else {
      return out;
    }
    out.clear();
    for (std::size_t c = 0; c < cells.size(); ++c) out += (c ? "\t" : "") + cells[c];
    return out;
  });
  const std::vector<int> counts = spot_counts(report_lines_of(dir.path()));
  const PlotRun run = run_lens_plot(dir.path());
  ASSERT_EQ(run.status, 0) << run.err;

  const XmlDocument spots = read_svg(dir.file("spots.svg"));
  ASSERT_TRUE(spots.ok());
  EXPECT_EQ(static_cast<int>(panel_of(*spots.root, 1)->find_all("circle", "spot").size()), counts[0] - 2);
  EXPECT_EQ(static_cast<int>(panel_of(*spots.root, 2)->find_all("circle", "spot").size()), counts[1]);
  EXPECT_TRUE(scan_coordinates(*spots.root).bad.empty());
  const auto spot_captions = spots.root->find_all("text", "caption");
  EXPECT_EQ(*spot_captions.back()->attribute("data-left-out"), "2");
  EXPECT_NE(spot_captions.back()->all_text().find("2 rows with a non-finite X or Y left out"), std::string::npos);

  const XmlDocument layout = read_svg(dir.file("layout.svg"));
  ASSERT_TRUE(layout.ok());
  EXPECT_TRUE(scan_coordinates(*layout.root).bad.empty());
  // The first ray is broken where its Z is missing: two pieces.
  const auto rays = layout.root->find_all("polyline", "ray");
  EXPECT_EQ(rays.size(), 13u);
  bool counted = false;
  for (const auto* caption : layout.root->find_all("text", "caption")) {
    if (const std::string* n = caption->attribute("data-left-out")) {
      counted = true;
      EXPECT_EQ(*n, "1");
      EXPECT_NE(caption->all_text().find("1 non-finite value"), std::string::npos);
    }
  }
  EXPECT_TRUE(counted);
}

}  // namespace
