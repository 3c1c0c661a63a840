// lens-image as a program: its bad calls, the folder it leaves alone, the
// rays it leaves out, the PSF grid file and its tables.
#include <gtest/gtest.h>

#include <cmath>
#include <dirent.h>
#include <map>
#include <string>
#include <vector>

#include "image/image_test_support.h"
#include "support/lens_fixture.h"

namespace {

using image_test::run_lens_image;

// Every file of a folder with its bytes.
std::map<std::string, std::string> folder_contents(const std::string& path) {
  std::map<std::string, std::string> contents;
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return contents;
  // readdir promises no order; the map sorts by name, so two listings of the same files compare
  // equal.
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    contents[name] = test_support::read_file(path + "/" + name);
  }
  closedir(dir);
  return contents;
}

TEST(LensImageCalls, BadCallsExitNonZeroNameTheProblemAndLeaveTheFolder) {
  struct BadCall {
    const char* arguments;
    // False leaves the folder without IN_FM.txt, so that the missing prescription is the problem
    // to be named.
    bool with_prescription;
    // Text that standard error must contain.
    const char* named;
  };
  // Besides missing and malformed values, such as the trailing letter in "12x" and the empty item
  // in "10,,20", the table has options given to the wrong analysis: --freq belongs to mtf and
  // --grid-out to psf. The last call names no analysis at all.
  const BadCall calls[] = {
      {"mtf", false, "IN_FM.txt"},         {"sharpness", true, "sharpness"},
      {"mtf --grid 0", true, "grid"},      {"mtf --grid 12x", true, "grid"},
      {"mtf --grid", true, "grid"},        {"mtf --freq abc", true, "freq"},
      {"mtf --freq 10,,20", true, "freq"}, {"mtf --freq -5", true, "freq"},
      {"psf --freq 10", true, "freq"},     {"ee --grid-out psf.tsv", true, "grid-out"},
      {"mtf --sharp", true, "--sharp"},    {"", true, "analysis"},
  };
  for (const BadCall& call : calls) {
    SCOPED_TRACE(call.arguments);
    test_support::ScratchDir dir;
    if (call.with_prescription) image_test::copy_reference_case("triplet_axis", dir);
    // A report already in the folder shows whether a refused call overwrites or removes it.
    test_support::write_file(dir.file("OUT_M.xls"), "an earlier report\r\n");
    const auto before = folder_contents(dir.path());
    const auto result = run_lens_image(dir.path(), call.arguments);
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.err.find(call.named), std::string::npos) << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_EQ(folder_contents(dir.path()), before);
  }
}

TEST(LensImageCalls, AnalysesLeaveTheFolderAsItWas) {
  test_support::ScratchDir dir;
  image_test::copy_reference_case("triplet_axis", dir);
  const auto before = folder_contents(dir.path());
  // All four runs share one folder, so the single comparison after the loop covers each of them,
  // in the readable form as well as the TSV one.
  for (const char* call : {"mtf", "mtf --geometric --tsv", "psf", "ee --tsv"}) {
    const auto result = run_lens_image(dir.path(), call);
    EXPECT_EQ(result.status, 0) << call << result.err;
    EXPECT_FALSE(result.out.empty());
  }
  EXPECT_EQ(folder_contents(dir.path()), before);
}

TEST(LensImageCalls, PrescriptionsWithoutABundleToAnalyseAreRefused) {
  const struct {
    const char* cells;  // as the reference sheet has them
    const char* changed;
    const char* named;
  } cases[] = {
      {"scan mode\t1", "scan mode\t3", "SCANMODE 3"},
      {"wavelength (nm)\t480.0", "wavelength (nm)\t0", "wavelength 1 is 0 nm"},
      {"weight\t1.0\t2.0\t1.0", "weight\t0\t0\t0", "add up to 0"},
      {"weight\t1.0\t2.0", "weight\t1.0\t-2.0", "weight of wavelength 2"},
  };
  // Each case changes one entry of a working prescription, so the refusal can only come from that
  // entry.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.changed);
    test_support::ScratchDir dir;
    std::string sheet = test_support::read_file(image_test::reference_folder("triplet_axis") + "/IN_FM.txt");
    const std::size_t at = sheet.find(c.cells);
    // If the reference sheet no longer has these cells, the test stops here; replace would throw
    // on npos.
    ASSERT_NE(at, std::string::npos);
    sheet.replace(at, std::string(c.cells).size(), c.changed);
    test_support::write_file(dir.file("IN_FM.txt"), sheet);
    const auto result = run_lens_image(dir.path(), "mtf");
    // The status must be exactly 1 here, where the bad calls above only need a non-zero one.
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
    EXPECT_TRUE(result.out.empty());
  }
}

TEST(LensImageCalls, TsvFormsHaveTheirHeadersAndPolyRows) {
  // The tool runs in the source folder itself, without a copy, which relies on the analyses
  // writing nothing there.
  const std::string folder = image_test::reference_folder("triplet_axis");
  const struct {
    const char* call;
    const char* header;
    // Four groups, three wavelengths and "poly", times the frequencies: 11 by default, 2 for
    // "0,50", and a single row per group for psf and ee.
    std::size_t rows;
  } forms[] = {
      {"mtf --tsv", "wavelength_nm\tfrequency_per_mm\ttangential\tsagittal\tdiffraction_limit", 4 * 11},
      {"mtf --tsv --freq 0,50", "wavelength_nm\tfrequency_per_mm\ttangential\tsagittal\tdiffraction_limit", 4 * 2},
      {"psf --tsv", "wavelength_nm\tstrehl", 4},
      {"ee --tsv", "wavelength_nm\tr50_mm\tr80_mm\tr90_mm", 4},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.call);
    const auto result = run_lens_image(folder, form.call);
    ASSERT_EQ(result.status, 0) << result.err;
    const image_test::Table table = image_test::parse_table(result.out);
    // Comparing the raw first line checks the tabs and the line end too, which the parsed cells
    // would not show.
    EXPECT_EQ(result.out.substr(0, result.out.find('\n')), form.header);
    ASSERT_EQ(table.rows.size(), form.rows);
    EXPECT_EQ(table.rows.front()[0], "480");
    EXPECT_EQ(table.rows.back()[0], "poly");
    // 17 significant digits survive the trip.
    for (const auto& row : table.rows) {
      // Column 0 is skipped because it may hold "poly", which stod cannot convert.
      for (std::size_t c = 1; c < row.size(); ++c) EXPECT_TRUE(std::isfinite(std::stod(row[c]))) << row[c];
    }
  }
}

TEST(LensImageRays, FailingRaysAreLeftOutAndCountedWithTheirSurface) {
  // A sphere of radius 4 mm before a beam of radius 5: the rays beyond 4 mm
  // miss it.
  test_support::Lens lens;
  lens.scan_mode = 1;
  lens.scanx = 5;
  lens.waves = {550};
  lens.weights = {1};
  lens.surfaces = {test_support::LensSurface{optics::kSphere, 0, 5, "start", 0, {1}},
                   test_support::LensSurface{optics::kSphere, 0.25, 2, "small sphere", 0, {1.5}},
                   test_support::LensSurface{optics::kIdealLens, 0, 0, "ideal lens", 0, {1}},
                   test_support::LensSurface{optics::kSphere, 0, 0, "image", 0, {1}}};
  lens.surfaces[1].d = 50;  // the back of the sphere is the ideal lens' front focal plane
  test_support::ScratchDir dir;
  test_support::save_prescription(dir, lens);
  // Must equal the --grid value passed below, or the count made here describes other rays.
  const int grid = 32;
  long long missing = 0;
  for (int j = 0; j < grid; ++j) {
    for (int i = 0; i < grid; ++i) {
      // Samples sit at cell centres: with 32 across, i = 0 gives xi = -0.96875 and i = 31 gives
      // +0.96875, so none lies on the pupil's edge or centre.
      const double xi = -1 + (2.0 * i + 1) / grid, eta = -1 + (2.0 * j + 1) / grid;
      const double r2 = xi * xi + eta * eta;
      // The beam radius is 5, so a ray's squared height is 25 * r2, and it misses the sphere above
      // 4 * 4 = 16. For i = 29, j = 16, xi = 0.84375 and eta = 0.03125 give r2 = 0.713 and 17.8 >
      // 16: counted. Samples with r2 above 1 are outside the pupil and were never rays.
      if (r2 <= 1 && 25 * r2 > 16) ++missing;
    }
  }
  // Without a missing ray the checks on standard error would prove nothing.
  ASSERT_GT(missing, 0);
  const auto result = run_lens_image(dir.path(), "psf --tsv --grid 32");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find(std::to_string(missing) + " of "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("fail at surface 1"), std::string::npos) << result.err;
}

TEST(LensImageGrid, GridOutWritesThePsfSamples) {
  test_support::ScratchDir dir;
  image_test::copy_reference_case("ideal_na010_field", dir);
  test_support::ScratchDir elsewhere;
  const auto result = run_lens_image(dir.path(), "psf --grid-out \"" + elsewhere.file("psf.tsv") + "\"");
  ASSERT_EQ(result.status, 0) << result.err;
  const image_test::Table table = image_test::parse_table(test_support::read_file(elsewhere.file("psf.tsv")));
  ASSERT_EQ(table.header.size(), 7u);
  EXPECT_EQ(table.header[1], "wavelength_nm");
  EXPECT_EQ(table.header[6], "intensity");
  // The aberration-free PSF peaks at 1 on the chief point (0, -50 sin 0.2).
  double peak = 0;
  // Only the sample with both indices "0" is the chief point. Its coordinate in column 5 is about
  // -9.933. If no row matches, `peak` stays 0 and the last check fails.
  for (const auto& row : table.rows) {
    if (row[2] == "0" && row[3] == "0") {
      peak = std::stod(row[6]);
      EXPECT_NEAR(std::stod(row[5]), -50 * std::sin(0.2), 1e-9);
    }
  }
  EXPECT_NEAR(peak, 1.0, 1e-9);
}

}  // namespace

namespace {

// The text of each block of a TSV output: blocks are separated by an empty line.
std::vector<std::string> blocks_of(const std::string& text) {
  std::vector<std::string> blocks;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t gap = text.find("\n\n", start);
    // A block keeps its own final newline, so it can equal the whole output of a single run.
    // "a\n\nb\n" has its gap at 1 and gives "a\n", then starts again at 3 and gives "b\n".
    const std::size_t end = gap == std::string::npos ? text.size() : gap + 1;
    blocks.push_back(text.substr(start, end - start));
    start = gap == std::string::npos ? text.size() : gap + 2;
  }
  return blocks;
}

TEST(LensImageFields, EachFieldRowIsAnalysedInABlockOfItsOwn) {
  // The triplet with two field rows below its 120 rows: each block is what
  // the same prescription gives with that field's values in the central
  // ray's cells.
  const std::string sheet = test_support::read_file(image_test::reference_folder("triplet_axis") + "/IN_FM.txt");
  test_support::ScratchDir fielded;
  test_support::write_file(fielded.file("IN_FM.txt"),
                           sheet + "field\t0\t-0.06\t0\t0\t1\r\n  Field \t0.03\t0\t0\t0\t2\r\n");
  // Entry 0 is the sheet's own central ray, entries 1 and 2 the added rows, whose first two
  // numbers are U0 and V0. The second row's label has spaces and a capital, and must still be read
  // as a field.
  const double v0[] = {0.0, -0.06, 0.0};
  const double u0[] = {0.0, 0.0, 0.03};
  for (const char* analysis : {"mtf --tsv", "psf --tsv", "ee --tsv --grid 96"}) {
    SCOPED_TRACE(analysis);
    const auto result = run_lens_image(fielded.path(), analysis);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> blocks = blocks_of(result.out);
    ASSERT_EQ(blocks.size(), 3u) << result.out;
    for (int f = 0; f < 3; ++f) {
      std::string single = sheet;
      const std::size_t u_at = single.find("\tU0\t-0.0");
      const std::size_t v_at = single.find("\tV0\t-0.0");
      ASSERT_NE(u_at, std::string::npos);
      ASSERT_NE(v_at, std::string::npos);
      // Both positions were found before either edit. V0 is replaced first, so a change in length
      // there does not shift a U0 that stands earlier in the sheet. The 8 characters are the whole
      // search text, "\tV0\t-0.0".
      single.replace(v_at, 8, "\tV0\t" + test_support::exact(v0[f]));
      single.replace(u_at, 8, "\tU0\t" + test_support::exact(u0[f]));
      test_support::ScratchDir dir;
      test_support::write_file(dir.file("IN_FM.txt"), single);
      const auto alone = run_lens_image(dir.path(), analysis);
      ASSERT_EQ(alone.status, 0) << alone.err;
      // The texts are compared as they are, so every printed digit must agree, and nothing may
      // carry over from one field to the next.
      EXPECT_EQ(blocks[static_cast<std::size_t>(f)], alone.out) << "field " << f + 1;
    }
  }
}

}  // namespace
