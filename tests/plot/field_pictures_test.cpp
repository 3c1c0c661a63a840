// lens-plot on a prescription with field rows: every field's spots side by
// side, the layout in the fields' section with each field in its colour, and
// the field curves; the job's own pictures stay as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "input/field_rows.h"
#include "input/prescription_loader.h"
#include "plot/plot_test_support.h"
#include "plot/read/field_bundles.h"
#include "plot/read/lens_sketch.h"
#include "plot/read/ray_trace_report.h"
#include "reports/number_format.h"
#include "support/test_support.h"

namespace {

using namespace plot_test;
using test_support::ScratchDir;

// The Cooke triplet of the field figures: three fields in y (0, 14 and 20
// degrees), three wavelengths, NSCAN 3 (29 spot rays a wavelength).
void prepare_triplet_with_fields(const ScratchDir& dir, const std::string& extra_rows = "") {
  std::string sheet = test_support::read_file(std::string(LENS_SOURCE_DIR) +
                                              "/tests/data/fields/cooke-triplet-stop-at-start/IN_FM.txt");
  test_support::write_file(dir.file("IN_FM.txt"), sheet + extra_rows);
  ASSERT_EQ(test_support::run_lens_run(dir.path()), 0);
}

TEST(FieldPictures, EveryFieldDrawnBesideTheJobsPictures) {
  ScratchDir dir;
  prepare_triplet_with_fields(dir);
  const PlotRun run = run_lens_plot(dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, dir.file("layout.svg") + "\n" + dir.file("spots.svg") + "\n" + dir.file("field-spots.svg") + "\n" +
                         dir.file("field-layout-yz.svg") + "\n" + dir.file("field-curves.svg") + "\n");

  const XmlDocument spots = read_svg(dir.file("field-spots.svg"));
  ASSERT_TRUE(spots.ok());
  const auto panels = spots.root->find_all("g", "field-spot-panel");
  ASSERT_EQ(panels.size(), 3u);
  std::set<std::string> rms;
  for (std::size_t f = 0; f < panels.size(); ++f) {
    EXPECT_EQ(*panels[f]->attribute("data-field"), std::to_string(f + 1));
    EXPECT_EQ(*panels[f]->attribute("data-rays"), "87");
    EXPECT_EQ(panels[f]->find_all("circle", "spot").size(), 87u);
    EXPECT_EQ(panels[f]->find_all("path", "centroid").size(), 1u);
    for (const auto* caption : panels[f]->find_all("text", "caption")) {
      if (const std::string* r = caption->attribute("data-rms-radius")) rms.insert(*r);
    }
  }
  EXPECT_EQ(rms.size(), 3u) << "each field has its own rms radius";

  const XmlDocument layout = read_svg(dir.file("field-layout-yz.svg"));
  ASSERT_TRUE(layout.ok());
  std::map<std::string, std::set<std::string>> colours;
  for (const auto* ray : layout.root->find_all("polyline", "ray")) {
    colours[*ray->attribute("data-field")].insert(*ray->attribute("stroke"));
  }
  ASSERT_EQ(colours.size(), 3u);
  std::set<std::string> all;
  for (const auto& [field, used] : colours) {
    EXPECT_EQ(used.size(), 1u) << field;
    all.insert(used.begin(), used.end());
  }
  EXPECT_EQ(all.size(), 3u) << "every field in its own colour";
  EXPECT_NE(layout.root->all_text().find("y-z section"), std::string::npos);
  // The largest field's rays climb in y: its fan ends far from the axis.
  double highest = 0;
  for (const auto* ray : layout.root->find_all("polyline", "ray")) {
    if (*ray->attribute("data-field") != "2") continue;
    const auto points = polyline_points(*ray);
    highest = std::max(highest, std::fabs(points.back().second - points.front().second));
  }
  EXPECT_GT(highest, 50.0);

  const XmlDocument curves = read_svg(dir.file("field-curves.svg"));
  ASSERT_TRUE(curves.ok());
  EXPECT_EQ(curves.root->find_all("polyline", "tangential-focus").size(), 3u);
  EXPECT_EQ(curves.root->find_all("polyline", "sagittal-focus").size(), 3u);
  EXPECT_EQ(curves.root->find_all("polyline", "distortion").size(), 3u);
  for (const char* name : {"field-spots.svg", "field-layout-yz.svg", "field-curves.svg"}) {
    const XmlDocument doc = read_svg(dir.file(name));
    ASSERT_TRUE(doc.ok());
    EXPECT_TRUE(scan_coordinates(*doc.root).bad.empty()) << name;
  }
}

// Field 1's bundle is job 1's: its spots are the report's spot rows, to the
// report's last digit, at every wavelength; the other fields have as many.
TEST(FieldPictures, FieldOnesSpotsAreTheReports) {
  ScratchDir dir;
  prepare_triplet_with_fields(dir);
  const plot::RayTraceReport report = plot::parse_ray_trace_report(report_lines_of(dir.path()));
  dir.enter();
  plot::LensSketch lens;
  std::string problem;
  ASSERT_TRUE(plot::load_lens_sketch(lens, problem)) << problem;
  input::FieldSet fields;
  input::read_fields(input::kPrescriptionFile, fields);
  const plot::FieldBundles bundles = plot::trace_field_bundles(fields);
  ASSERT_EQ(bundles.fields.size(), 3u);
  ASSERT_EQ(report.wavelengths.size(), 3u);
  const auto printed = [](double value) {
    std::string text;
    reports::append_number(text, reports::NumberFormat::FixedWidth10, value);
    return std::stod(text);
  };
  for (std::size_t w = 0; w < 3; ++w) {
    const std::vector<plot::SpotRow>& traced = bundles.fields[0].spots[w];
    const std::vector<plot::SpotRow>& written = report.wavelengths[w].spots;
    ASSERT_EQ(traced.size(), written.size());
    for (std::size_t r = 0; r < traced.size(); ++r) {
      EXPECT_EQ(printed(traced[r].x), written[r].x) << "wavelength " << w << ", row " << r;
      EXPECT_EQ(printed(traced[r].y), written[r].y) << "wavelength " << w << ", row " << r;
      EXPECT_EQ(printed(traced[r].u), written[r].u) << "wavelength " << w << ", row " << r;
      EXPECT_EQ(printed(traced[r].v), written[r].v) << "wavelength " << w << ", row " << r;
    }
    EXPECT_EQ(bundles.fields[1].spots[w].size(), written.size());
    EXPECT_EQ(bundles.fields[2].spots[w].size(), written.size());
  }
}

// A field off the axis in x beside those in y: both sections are drawn.
TEST(FieldPictures, FieldsInXAndYGiveBothSections) {
  ScratchDir dir;
  prepare_triplet_with_fields(dir, "field\t0.2\t0\t0\t0\t1\n");
  const PlotRun run = run_lens_plot(dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("field-layout-yz.svg"), std::string::npos);
  EXPECT_NE(run.out.find("field-layout-xz.svg"), std::string::npos);
  const XmlDocument xz = read_svg(dir.file("field-layout-xz.svg"));
  ASSERT_TRUE(xz.ok());
  EXPECT_NE(xz.root->all_text().find("x-z section"), std::string::npos);
  EXPECT_EQ(read_svg(dir.file("field-spots.svg")).root->find_all("g", "field-spot-panel").size(), 4u);
}

}  // namespace
