// The layout's labels never overlap, however many surfaces the lens has: the
// text boxes of every label are measured in the SVG and compared pairwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "optics/surface_kinds.h"
#include "plot/plot_test_support.h"
#include "support/lens_fixture.h"

namespace {

using namespace plot_test;
using test_support::ScratchDir;

struct Box {
  double left, top, right, bottom;
  std::string text;
};

// DejaVu Sans, the pictures' first font: its digits and most letters are at
// most 0.64 em wide (bold 0.71); a character outside ASCII is taken as one em.
double text_width(const std::string& text, double size, bool bold) {
  double ems = 0.0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) ems += bold ? 0.71 : 0.64;
    else if (byte >= 0xC0) ems += 1.0;
  }
  return ems * size;
}

double number_attribute(const XmlElement& e, const char* name, double otherwise) {
  const std::string* value = e.attribute(name);
  return value == nullptr ? otherwise : std::stod(*value);
}

std::vector<Box> text_boxes(const XmlElement& root) {
  std::vector<Box> boxes;
  for (const auto* text : root.find_all("text", "")) {
    const std::string content = text->all_text();
    if (content.empty()) continue;
    const double size = number_attribute(*text, "font-size", 12.0);
    const std::string* weight = text->attribute("font-weight");
    const double width = text_width(content, size, weight != nullptr && *weight == "bold");
    double left = number_attribute(*text, "x", 0.0);
    const double y = number_attribute(*text, "y", 0.0);
    const std::string* anchor = text->attribute("text-anchor");
    if (anchor != nullptr && *anchor == "middle") left -= width / 2.0;
    if (anchor != nullptr && *anchor == "end") left -= width;
    // From the ascender, 0.8 em above the baseline, to the descender.
    boxes.push_back({left, y - 0.8 * size, left + width, y + 0.25 * size, content});
  }
  return boxes;
}

void expect_no_overlap(const std::vector<Box>& boxes) {
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      const Box& a = boxes[i];
      const Box& b = boxes[j];
      const bool overlap = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
      EXPECT_FALSE(overlap) << "\"" << a.text << "\" and \"" << b.text << "\"";
    }
  }
}

// The legend of wavelengths ends above every surface and ray.
void expect_legend_above_the_lens(const XmlElement& root) {
  double legend_bottom = 0.0;
  for (const Box& box : text_boxes(root)) {
    if (box.text.rfind("wavelength ", 0) == 0) legend_bottom = std::max(legend_bottom, box.bottom);
  }
  ASSERT_GT(legend_bottom, 0.0);
  for (const char* name : {"surface", "ray", "start-plane"}) {
    for (const auto* line : root.find_all("polyline", name)) {
      for (const auto& [x, y] : polyline_points(*line)) EXPECT_GT(y, legend_bottom) << name;
    }
  }
}

// NUMB thin surfaces 1 mm apart, alternately glass and air, at `nwave`
// wavelengths; `ideal_every` makes every such surface an ideal lens of focal
// length 1 mm (its spacing before it), so that their "f = 1" labels crowd
// together.
test_support::Lens crowded_lens(int numb, int ideal_every, int nwave) {
  test_support::Lens lens;
  lens.scan_mode = 1;
  lens.nscan = 2;
  lens.scanx = 1;
  for (int w = 0; w < nwave; ++w) {
    lens.waves.push_back(400.0 + 20.0 * w);
    lens.weights.push_back(1);
  }
  for (int k = 0; k < numb; ++k) {
    const bool ideal = ideal_every > 0 && k > 0 && k + 1 < numb && k % ideal_every == 0;
    const bool glass = !ideal && k % 2 == 1 && k + 2 < numb;
    test_support::LensSurface s;
    s.kind = ideal ? optics::kIdealLens : optics::kSphere;
    s.curv = ideal || k == 0 ? 0.0 : (k % 2 == 1 ? 0.0005 : -0.0005);
    s.d = k + 1 < numb ? 1.0 : 0.0;
    for (int w = 0; w < nwave; ++w) s.index.push_back(glass ? 1.5 + 0.001 * w : 1.0);
    lens.surfaces.push_back(s);
  }
  return lens;
}

TEST(LayoutLabels, NoTwoLabelsOverlap) {
  const struct {
    const char* name;
    int numb;
    int ideal_every;
    int nwave;
    int least_numbers;  // surface numbers shown at the least
  } cases[] = {
      {"100 surfaces", 100, 0, 1, 90},
      {"100 surfaces, every third an ideal lens", 100, 3, 1, 90},
      {"8 surfaces", 8, 0, 1, 8},
      {"8 surfaces, 20 wavelengths", 8, 0, 20, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    test_support::save_prescription(dir, crowded_lens(c.numb, c.ideal_every, c.nwave));
    ASSERT_EQ(test_support::run_lens_run(dir.path()), 0);
    const PlotRun run = run_lens_plot(dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const XmlDocument doc = read_svg(dir.file("layout.svg"));
    ASSERT_TRUE(doc.ok());
    expect_no_overlap(text_boxes(*doc.root));
    expect_legend_above_the_lens(*doc.root);
    const auto numbers = doc.root->find_all("text", "surface-number");
    EXPECT_GE(static_cast<int>(numbers.size()), c.least_numbers);
    ASSERT_FALSE(numbers.empty());
    // The first and the image surface always show.
    bool first = false;
    bool image = false;
    for (const auto* n : numbers) {
      first = first || n->all_text() == "0";
      image = image || n->all_text() == std::to_string(c.numb - 1) + " image";
    }
    EXPECT_TRUE(first);
    EXPECT_TRUE(image);
  }
}

TEST(LayoutLabels, TheBundledTripletShowsEverySurfaceNumber) {
  ScratchDir dir;
  ASSERT_EQ(prepare_example("triplet", dir), 0);
  ASSERT_EQ(run_lens_plot(dir.path()).status, 0);
  const XmlDocument doc = read_svg(dir.file("layout.svg"));
  ASSERT_TRUE(doc.ok());
  expect_no_overlap(text_boxes(*doc.root));
  EXPECT_EQ(doc.root->find_all("text", "surface-number").size(), 8u);
}

}  // namespace
