// lens-info's pupils, F-number, image height and field curves against an
// independent open-source program's figures (tests/data/fields/*/
// expected.json; note.txt beside each says how the sheet was made): a Cooke
// triplet with the stop on the start plane (object at infinity) and a Tessar
// with a finite object, three wavelengths and eleven field points each.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "zmx/json_value.h"
#include "zmx/tool_runs.h"

namespace {

using test_support::ScratchDir;

// What each figure must reach: first-order data relative, heights in mm,
// distortion in percent, foci in mm.
constexpr double kFirstOrderRelative = 1e-9;
constexpr double kHeightMm = 1e-9;
constexpr double kDistortionPercent = 1e-7;
constexpr double kFocusMm = 1e-5;

std::string lens_dir(const std::string& name) { return std::string(LENS_SOURCE_DIR) + "/tests/data/fields/" + name; }

std::vector<std::vector<std::string>> tsv_rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) rows.push_back(test_support::split_cells(line));
  return rows;
}

struct ReferenceLens {
  const char* name;
  const char* field_column;  // field_angle_rad or object_height_mm
  bool finite_object;
};

class FieldFigures : public testing::TestWithParam<ReferenceLens> {};

TEST_P(FieldFigures, FirstOrderRowsAgreePerWavelength) {
  const ReferenceLens& lens = GetParam();
  const zmx_test::JsonValue expected = zmx_test::read_json_file(lens_dir(lens.name) + "/expected.json");
  ScratchDir scratch;
  const zmx_test::ToolRun run = zmx_test::run_info(scratch, "--tsv \"" + lens_dir(lens.name) + "\"");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  for (const auto& [quantity, values] : expected["first_order"].members) {
    SCOPED_TRACE(quantity);
    for (std::size_t w = 0; w < values.items.size(); ++w) {
      const double want = values[w].as_number();
      const double got = zmx_test::tsv_value(run.out, quantity, static_cast<int>(w));
      EXPECT_LE(std::fabs(got - want), kFirstOrderRelative * std::fabs(want) + 1e-12) << "wavelength " << w;
    }
  }
  // An object at infinity has no finite image of the start plane.
  EXPECT_EQ(run.out.find("\nimage\t") != std::string::npos, lens.finite_object);
  EXPECT_EQ(run.out.find("\nmagnification\t") != std::string::npos, lens.finite_object);
}

TEST_P(FieldFigures, FieldCurvesAgreeAtEveryPointAndWavelength) {
  const ReferenceLens& lens = GetParam();
  const zmx_test::JsonValue expected = zmx_test::read_json_file(lens_dir(lens.name) + "/expected.json");
  ScratchDir scratch;
  const zmx_test::ToolRun run = zmx_test::run_info(scratch, "--fields --tsv \"" + lens_dir(lens.name) + "\"");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = tsv_rows(run.out);
  const std::vector<std::string> header = {"wavelength_nm",         "field_fraction",           lens.field_column,
                                           "chief_image_height_mm", "paraxial_image_height_mm", "distortion_percent",
                                           "tangential_focus_mm",   "sagittal_focus_mm",        "lateral_colour_mm"};
  ASSERT_FALSE(rows.empty());
  ASSERT_EQ(rows[0], header);
  const zmx_test::JsonValue& fields = expected["fields"];
  const std::size_t points = fields["field_fraction"].items.size();
  const auto& waves = expected["wavelengths_nm"].items;
  ASSERT_EQ(rows.size(), 1 + points * waves.size());
  const struct {
    const char* column;
    double tolerance;
  } checks[] = {{"chief_image_height_mm", kHeightMm},
                {"paraxial_image_height_mm", kHeightMm},
                {"distortion_percent", kDistortionPercent},
                {"tangential_focus_mm", kFocusMm},
                {"sagittal_focus_mm", kFocusMm}};
  for (std::size_t w = 0; w < waves.size(); ++w) {
    // The figures are keyed by the wavelength's text in nm ("480.0", "486.1327").
    std::string wave_key;
    for (const auto& [key, value] : fields["per_wavelength"].members) {
      if (std::stod(key) == waves[w].as_number()) wave_key = key;
    }
    ASSERT_NE(wave_key, "");
    const zmx_test::JsonValue& per_wave = fields["per_wavelength"][wave_key];
    for (std::size_t i = 0; i < points; ++i) {
      SCOPED_TRACE("wavelength " + wave_key + ", point " + std::to_string(i));
      const std::vector<std::string>& row = rows[1 + w * points + i];
      ASSERT_EQ(row.size(), header.size());
      EXPECT_DOUBLE_EQ(std::stod(row[0]), waves[w].as_number());
      EXPECT_NEAR(std::stod(row[1]), fields["field_fraction"][i].as_number(), 1e-15);
      EXPECT_NEAR(std::stod(row[2]), fields[lens.field_column][i].as_number(), 1e-12);
      for (const auto& check : checks) {
        const std::size_t column = static_cast<std::size_t>(std::find(header.begin(), header.end(), check.column) -
                                                            header.begin());
        EXPECT_NEAR(std::stod(row[column]), per_wave[check.column][i].as_number(), check.tolerance) << check.column;
      }
      EXPECT_NEAR(std::stod(row[8]), fields["lateral_colour_mm"][i].as_number(), kHeightMm);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ReferenceLenses, FieldFigures,
                         testing::Values(ReferenceLens{"cooke-triplet-stop-at-start", "field_angle_rad", false},
                                         ReferenceLens{"tessar-finite-object", "object_height_mm", true}),
                         [](const testing::TestParamInfo<ReferenceLens>& param) {
                           std::string name = param.param.name;
                           for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// The imported sample lenses with fields off the axis (tests/zmx/samples; a
// Cooke triplet and a symmetric patent lens) with the reference
// program's chief rays at 0.7 and 1.0 of the largest field angle, through the
// paraxial entrance-pupil centre: lens-import writes the file's fields, and
// lens-info's chief rays at those fractions meet the image surface where the
// reference's do.
TEST(ImportedFieldFigures, ChiefRaysMeetTheReferenceRays) {
  const struct {
    const char* file;
    const char* options;
  } samples[] = {{"lens1", ""}, {"US00583336-2-scaled", ""}};
  for (const auto& sample : samples) {
    SCOPED_TRACE(sample.file);
    ScratchDir scratch;
    const std::string lens = zmx_test::sample_path(std::string(sample.file) + ".zmx");
    ASSERT_EQ(zmx_test::run_import(scratch, sample.options + ("\"" + lens + "\" \"" + scratch.path() + "\"")).status,
              0);
    const zmx_test::JsonValue ref = zmx_test::read_json_file(zmx_test::sample_path(std::string(sample.file) + ".json"));
    const zmx_test::ToolRun run = zmx_test::run_info(scratch, "--fields --tsv \"" + scratch.path() + "\"");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto rows = tsv_rows(run.out);
    const double primary_nm = ref["primary_wavelength_um"].as_number() * 1000;
    const struct {
      const char* ray;
      const char* fraction;
    } chiefs[] = {{"E2_chief_a1", "0.7"}, {"E3_chief_a2", "1"}};
    for (const auto& chief : chiefs) {
      SCOPED_TRACE(chief.ray);
      const double want = ref["explicit_rays"][chief.ray]["per_surface"].items.back()["y"].as_number();
      int found = 0;
      for (const auto& row : rows) {
        if (row.size() < 4 || row[1] != chief.fraction || std::fabs(std::stod(row[0]) - primary_nm) > 1e-6) continue;
        EXPECT_NEAR(std::stod(row[3]), want, kHeightMm);
        ++found;
      }
      EXPECT_EQ(found, 1);
    }
  }
}

// Aspheric lenses (tests/data/aspheres: a parabolic singlet, an even
// asphere singlet, a Cassegrain of two aspheric mirrors) with field 1 off the
// axis and its start point on it: the chief ray of the largest field is then
// the central ray, and lens-info's chief-ray height is the reference
// program's central ray on the image surface, along the field direction, at
// every wavelength.
TEST(AsphericFieldFigures, ChiefRayOfTheLargestFieldIsTheReferenceCentralRay) {
  for (const char* name : {"conic-parabola-singlet", "even-asphere-singlet", "cassegrain-asphere"}) {
    SCOPED_TRACE(name);
    const std::string folder = std::string(LENS_SOURCE_DIR) + "/tests/data/aspheres/" + name;
    const zmx_test::JsonValue ref = zmx_test::read_json_file(folder + "/expected.json");
    const double u0 = ref["central_ray"]["U0"].as_number();
    const double v0 = ref["central_ray"]["V0"].as_number();
    ASSERT_EQ(ref["central_ray"]["X0"].as_number(), 0.0);
    ASSERT_EQ(ref["central_ray"]["Y0"].as_number(), 0.0);
    const double length = std::hypot(std::tan(u0), std::tan(v0));
    const double ex = -std::tan(u0) / length;
    const double ey = -std::tan(v0) / length;
    ScratchDir scratch;
    const zmx_test::ToolRun run = zmx_test::run_info(scratch, "--fields --steps 1 --tsv \"" + folder + "\"");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto rows = tsv_rows(run.out);
    int checked = 0;
    for (const zmx_test::JsonValue& block : ref["blocks"].items) {
      for (const zmx_test::JsonValue& ray : block["rays"].items) {
        if (ray["i"].as_number() != 0 || ray["j"].as_number() != 0) continue;
        const double want = ex * ray["X"].as_number() + ey * ray["Y"].as_number();
        for (const auto& row : rows) {
          if (row.size() < 4 || row[1] != "1" || std::stod(row[0]) != block["wavelength_nm"].as_number()) continue;
          EXPECT_NEAR(std::stod(row[3]), want, kHeightMm) << "wavelength " << row[0];
          ++checked;
        }
      }
    }
    EXPECT_EQ(checked, static_cast<int>(ref["blocks"].items.size()));
  }
}

}  // namespace
