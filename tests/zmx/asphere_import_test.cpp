// The sample lens files with conics and aspheres (tests/zmx/samples) import,
// and their real rays at the image and first-order data agree with an
// independent program's figures. Every glass is mapped to the index the
// program used at the primary wavelength, so that the check is the
// geometry's and not the glass table's.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "optics/optical_model.h"
#include "optics/ray_trace.h"
#include "optics/trace_failure.h"
#include "paraxial/number_text.h"
#include "zmx/json_value.h"
#include "zmx/tool_runs.h"

namespace {

using optics::model;
using test_support::ScratchDir;
using zmx_test::JsonValue;

struct AsphereSample {
  const char* file;
  // Text replaced in the file before the import: the two different model
  // glasses that share the name ___BLANK in one file get names of their own.
  const char* replace;
  const char* with;
  const char* glasses;  // the --glass options; nullptr: from the reference figures
};

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// --glass NAME=INDEX for every glass of the file, with the program's index
// after the surface at the primary wavelength.
std::string glass_options(const JsonValue& ref) {
  std::map<std::string, double> indices;
  const JsonValue& file_surfaces = ref["zmx_surfaces"];
  for (std::size_t k = 0; k < file_surfaces.items.size(); ++k) {
    const JsonValue& glass = file_surfaces[k]["glass"];
    if (glass.type != JsonValue::String || glass.text.empty() || glass.text == "MIRROR") continue;
    indices[glass.text] = ref["surfaces"][k]["n_after_primary"].as_number();
  }
  std::string options;
  for (const auto& [name, n] : indices) options += " --glass " + name + "=" + paraxial::shortest_text(n);
  return options;
}

TEST(AsphereImport, ConicAndAsphericSamplesMatchAnIndependentProgramAtTheImage) {
  const AsphereSample samples[] = {
      {"lens2.zmx", "", "", nullptr},
      {"US08427765-1.ZMX", "", "", nullptr},
      // The program's indices of its two model glasses (surfaces 1 and 2).
      {"HoO-V2C18Ex27.zmx", "GLAS ___BLANK 1 0 1.583 ", "GLAS ___BLANK2 1 0 1.583 ",
       " --glass ___BLANK=1.4906568016458746 --glass ___BLANK2=1.5869799003087017"},
  };
  for (const AsphereSample& sample : samples) {
    SCOPED_TRACE(sample.file);
    const std::string name = sample.file;
    const JsonValue ref = zmx_test::read_json_file(zmx_test::sample_path(name.substr(0, name.size() - 4) + ".json"));
    ScratchDir scratch;
    std::string lens = test_support::read_file(zmx_test::sample_path(sample.file));
    lens = replaced(lens, sample.replace, sample.with);
    test_support::write_file(scratch.file("lens.zmx"), lens);
    const zmx_test::ToolRun run = zmx_test::run_import(scratch, (sample.glasses != nullptr ? std::string(sample.glasses)
                                                                                           : glass_options(ref)) +
                                                                    " \"" + scratch.file("lens.zmx") + "\" \"" +
                                                                    scratch.path() + "\"");
    ASSERT_EQ(run.status, 0) << run.err;
    zmx_test::load_prescription_from(scratch.path());
    bool aspheric = false;
    for (int k = 0; k < model.NUMB; ++k) aspheric = aspheric || optics::has_aspheric_terms(model.ASPH[k]);
    EXPECT_TRUE(aspheric);

    const JsonValue& rays = ref["real_rays"]["rays"];
    optics::compute_vertex_positions();
    int primary = 0;
    for (int j = 0; j < model.NWAVE; ++j) {
      if (std::fabs(model.WAVE[j] - 1000 * ref["real_rays"]["wavelength_um"].as_number()) < 1e-9) primary = j;
    }
    optics::load_wavelength(primary);
    const int image = model.NUMB - 1;
    for (const auto& [ray_name, ray] : rays.members) {
      SCOPED_TRACE(ray_name);
      const JsonValue& start = ray["start"];
      ASSERT_EQ(start["z"].as_number(), -model.D[0]);
      model.ray.X[0] = start["x"].as_number();
      model.ray.Y[0] = start["y"].as_number();
      model.ray.U[0] = start["U"].as_number();
      model.ray.V[0] = start["V"].as_number();
      optics::trace_ray();
      const JsonValue& end = ray["image"];
      EXPECT_NEAR(model.ray.X[image], end["x"].as_number(), 1e-8);
      EXPECT_NEAR(model.ray.Y[image], end["y"].as_number(), 1e-8);
      EXPECT_NEAR(model.ray.U[image], end["U"].as_number(), 1e-9);
      EXPECT_NEAR(model.ray.V[image], end["V"].as_number(), 1e-9);
    }

    const zmx_test::ToolRun info = zmx_test::run_info(scratch, "--tsv \"" + scratch.path() + "\"");
    ASSERT_EQ(info.status, 0) << info.err;
    const double efl = ref["first_order"]["own_ynu_check"]["EFL"].as_number();
    EXPECT_NEAR(std::fabs(zmx_test::tsv_value(info.out, "efl", primary)), std::fabs(efl), 1e-9 * std::fabs(efl));
  }
}

// lens-info's first-order data of the reference prescriptions with
// extension columns (tests/data/aspheres) against the program's own y-nu
// trace with the paraxial curvature c + 2 a_2; and an r^2 term that takes
// the place of part of the curvature gives the same first-order data.
TEST(AsphereFirstOrder, ParaxialCurvatureIsCPlusTwiceA2) {
  struct Case {
    const char* lens;
    const char* from;  // text replaced in the sheet, "" for none
    const char* to;
  };
  const Case cases[] = {
      {"conic-parabola-singlet", "", ""},
      {"even-asphere-singlet", "", ""},
      {"cassegrain-asphere", "", ""},
      // CURV 0.025 as 0.015 plus a_2 = 0.005 in a new A2 column.
      {"conic-parabola-singlet", "0.025\t6.0", "0.015\t6.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lens) + " " + c.to);
    const std::string folder = std::string(LENS_SOURCE_DIR) + "/tests/data/aspheres/" + c.lens;
    const JsonValue ref = zmx_test::read_json_file(folder + "/expected.json");
    ScratchDir scratch;
    std::string sheet = test_support::read_file(folder + "/IN_FM.txt");
    if (*c.from != '\0') {
      sheet = replaced(sheet, c.from, c.to);
      // The A2 column right of K: header in row 15, a_2 on surface 1's row.
      std::vector<std::string> lines;
      std::size_t start = 0;
      while (start < sheet.size()) {
        const std::size_t end = sheet.find('\n', start);
        lines.push_back(sheet.substr(start, end - start));
        start = end == std::string::npos ? sheet.size() : end + 1;
      }
      for (std::size_t r : {std::size_t{14}, std::size_t{18}}) {
        std::string& line = lines[r];
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line += r == 14 ? "\tA2" : "\t0.005";
      }
      sheet.clear();
      for (const std::string& line : lines) sheet += line + "\n";
    }
    test_support::write_file(scratch.file("IN_FM.txt"), sheet);
    const zmx_test::ToolRun info = zmx_test::run_info(scratch, "--tsv \"" + scratch.path() + "\"");
    ASSERT_EQ(info.status, 0) << info.err;
    const JsonValue& first = ref["peer_first_order"];
    int primary = 0;
    for (std::size_t j = 0; j < ref["wavelengths_nm"].items.size(); ++j) {
      if (std::fabs(ref["wavelengths_nm"][j].as_number() - 1000 * first["primary_wavelength_um"].as_number()) < 1e-9) {
        primary = static_cast<int>(j);
      }
    }
    const double efl = first["ynu_efl_c_plus_2a2"].as_number();
    const double bfl = first["ynu_bfl_c_plus_2a2"].as_number();
    EXPECT_NEAR(zmx_test::tsv_value(info.out, "efl", primary), efl, 1e-9 * std::fabs(efl));
    EXPECT_NEAR(std::fabs(zmx_test::tsv_value(info.out, "bfl", primary)), std::fabs(bfl), 1e-9 * std::fabs(bfl));
  }
}

}  // namespace
