// lens-plot --image: the MTF curves and the PSF maps of lens-image's
// analyses, run in the tool or read from lens-image's files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "plot/plot_test_support.h"

namespace {

using namespace plot_test;
using test_support::ScratchDir;

std::string triplet_prescription() {
  return test_support::read_file(std::string(LENS_SOURCE_DIR) + "/tests/image/reference/triplet_axis/IN_FM.txt");
}

// The arguments reach the tool as given, so callers quote the paths themselves. Both output
// streams land in the logs folder, apart from the project folder the pictures go to.
int run_plot(const std::string& arguments, const ScratchDir& logs) {
  return test_support::run_program(LENS_PLOT_PATH, arguments, logs.file("out"), logs.file("err"));
}

// Checks the curves by their SVG classes and attributes, not their values, so the same check
// serves a picture computed in the tool and one drawn from a table. The caller gives the number of
// frequencies, as it differs between the two.
void expect_mtf_picture(const std::string& svg, std::size_t points_per_curve) {
  const XmlDocument doc = parse_xml(svg);
  ASSERT_TRUE(doc.ok()) << doc.error;
  ASSERT_EQ(doc.root->find_all("g", "mtf-panel").size(), 1u);
  // Three wavelengths and poly, each with its tangential, sagittal and limit.
  for (const char* kind : {"mtf-tangential", "mtf-sagittal", "mtf-limit"}) {
    const auto lines = doc.root->find_all("polyline", kind);
    ASSERT_EQ(lines.size(), 4u) << kind;
    // The poly curve must come last of the four, after the single wavelengths.
    EXPECT_EQ(*lines.back()->attribute("data-wavelength"), "poly");
    for (const XmlElement* line : lines) {
      const std::string& points = *line->attribute("points");
      // Each point is written as "x,y" with a single comma, so counting commas counts points: 11
      // commas mean 11 frequencies.
      EXPECT_EQ(static_cast<std::size_t>(std::count(points.begin(), points.end(), ',')), points_per_curve) << kind;
      const bool dashed = line->attribute("stroke-dasharray") != nullptr;
      // Only the tangential curves are solid; the sagittal and limit curves must both carry a dash
      // pattern.
      EXPECT_EQ(dashed, std::string(kind) != "mtf-tangential") << kind;
    }
  }
}

TEST(ImagePictures, RunsTheAnalysesAndDrawsMtfAndPsf) {
  ScratchDir dir, logs;
  test_support::write_file(dir.file("IN_FM.txt"), triplet_prescription());
  ASSERT_EQ(run_plot("--image \"" + dir.path() + "\"", logs), 0) << test_support::read_file(logs.file("err"));
  expect_mtf_picture(test_support::read_file(dir.file("mtf.svg")), 11);
  const XmlDocument psf = parse_xml(test_support::read_file(dir.file("psf.svg")));
  ASSERT_TRUE(psf.ok()) << psf.error;
  const auto maps = psf.root->find_all("g", "psf-map");
  ASSERT_EQ(maps.size(), 3u);
  // The brightest sample is at least the Strehl ratio (the chief point's
  // value) the triplet's reference figures give: 0.233, 0.309, 0.113.
  const double strehl[3] = {0.233, 0.309, 0.113};
  for (std::size_t m = 0; m < 3; ++m) {
    // The peak may lie off the chief point, so the Strehl ratio is only a lower bound. The 0.005
    // leaves room for rounding and sampling: the first map must reach 0.228.
    EXPECT_GE(std::stod(*maps[m]->attribute("data-peak")), strehl[m] - 0.005);
    EXPECT_GT(maps[m]->find_all("rect", "psf-cell").size(), 100u);
  }
}

TEST(ImagePictures, DrawsLensImagesFilesAndRefusesBrokenOnes) {
  ScratchDir dir, logs;
  test_support::write_file(dir.file("IN_FM.txt"), triplet_prescription());
  // The table goes to standard output, so the captured stream itself becomes the file handed to
  // lens-plot below.
  ASSERT_EQ(test_support::run_program(LENS_IMAGE_PATH, "\"" + dir.path() + "\" mtf --tsv --freq 0,20,40,80",
                                      logs.file("mtf.tsv"), logs.file("err")),
            0);
  ASSERT_EQ(test_support::run_program(LENS_IMAGE_PATH,
                                      "\"" + dir.path() + "\" psf --grid 64 --grid-out \"" + logs.file("psf.tsv") +
                                          "\"",
                                      logs.file("psf.out"), logs.file("err")),
            0);
  ASSERT_EQ(run_plot("--image --mtf \"" + logs.file("mtf.tsv") + "\" --psf \"" + logs.file("psf.tsv") + "\" \"" +
                         dir.path() + "\"",
                     logs),
            0)
      << test_support::read_file(logs.file("err"));
  // Four points match the four values given to --freq; the 11 of the in-tool analysis would show
  // that the table had been ignored.
  expect_mtf_picture(test_support::read_file(dir.file("mtf.svg")), 4);

  // A fresh folder is needed because the first one already holds both pictures, which would defeat
  // the checks that none is written.
  ScratchDir other;
  test_support::write_file(other.file("IN_FM.txt"), triplet_prescription());
  test_support::write_file(logs.file("broken.tsv"), "wavelength_nm\tstrehl\n480\t0.2\n");
  EXPECT_EQ(run_plot("--image --mtf \"" + logs.file("broken.tsv") + "\" \"" + other.path() + "\"", logs), 1);
  EXPECT_FALSE(test_support::file_exists(other.file("mtf.svg")));
  EXPECT_FALSE(test_support::file_exists(other.file("psf.svg")));
  // Without --image the --mtf option is a usage error, status 2, while unusable data gives 1.
  EXPECT_EQ(run_plot("--mtf \"" + logs.file("mtf.tsv") + "\" \"" + other.path() + "\"", logs), 2);

  // Damaged PSF grids: numbers that are not whole, or too large for a
  // sample index, are refused before any conversion.
  const char* header = "field\twavelength_nm\ti\tj\tx_mm\ty_mm\tintensity\n";
  // The last two rows hold small whole indices, (1, 0) and (-1, -1), so there the refusal rests on
  // which samples the grid holds, not on how its numbers read.
  const char* damaged[] = {"1\t550\t-1e300\t0\t0\t0\t1\n", "1.5\t550\t0\t0\t0\t0\t1\n", "1\t550\tnan\t0\t0\t0\t1\n",
                           "1e12\t550\t0\t0\t0\t0\t1\n",   "1\t550\t1\t0\t0\t0\t1\n",   "1\t550\t-1\t-1\t0\t0\t1\n"};
  for (const char* rows : damaged) {
    SCOPED_TRACE(rows);
    test_support::write_file(logs.file("damaged.tsv"), std::string(header) + rows);
    // The MTF table is the one drawn successfully above, so status 1 can be put down to the PSF
    // grid.
    EXPECT_EQ(run_plot("--image --mtf \"" + logs.file("mtf.tsv") + "\" --psf \"" + logs.file("damaged.tsv") + "\" \"" +
                           other.path() + "\"",
                       logs),
              1);
    EXPECT_FALSE(test_support::file_exists(other.file("psf.svg")));
  }
}

}  // namespace
