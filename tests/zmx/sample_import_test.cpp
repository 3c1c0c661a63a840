// Every sample lens file imports, or is refused with the right line; the
// imported prescriptions carry the table's indices, and their first-order
// data and real rays agree with the reference figures of an independent
// program (tests/zmx/samples/*.json) where the same glass data is used.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "optics/optical_model.h"
#include "optics/ray_trace.h"
#include "paraxial/number_text.h"
#include "paraxial/prescription_notes.h"
#include "zmx/conversion.h"
#include "zmx/json_value.h"
#include "zmx/tool_runs.h"

namespace {

using optics::model;
using test_support::ScratchDir;
using zmx_test::JsonValue;

// The options are pasted unquoted in front of the sample's path, so several of them split as on a
// command line. For a refusal the line is searched for anywhere in standard error; for an import
// it must equal the whole of it, so one extra warning fails the test.
struct SampleCase {
  const char* file;
  const char* options;
  int status;
  // For a refusal: a line that standard error must hold; for an import, all
  // that standard error holds (the warnings about lost rays).
  const char* line;
};

// lens_floa's scan covers the entrance pupil of its floating stop, wider than
// its first surfaces take: 60 of 81 spot rays of each field miss a surface or
// are totally reflected, and the import says where.
#define FLOA_LOST(n)                                                                                    \
  "lens-import: warning: field " #n                                                                     \
  ": 60 of 81 spot rays (74%) lost at 587.6 nm: 12 at surface 1 (misses the surface), 32 at surface 2 " \
  "(misses the surface), 16 at surface 2 (totally reflected)\n"

// The same file stands here with and without its two glass mappings: with them it imports, without
// them it must stop at surface 2. A sample with status 0 also needs a .json file of reference
// figures beside it; a refused one is not compared with any.
const SampleCase kSamples[] = {
    {"lens1.zmx", "", 0, ""},
    {"lens_floa.zmx", "", 0, FLOA_LOST(1) FLOA_LOST(2) FLOA_LOST(3) FLOA_LOST(4)},
    {"US00583336-2-scaled.zmx", "", 0, ""},
    // The peer read BK7 and SF5 as SCHOTT N-BK7 and N-SF5; so does the user here.
    {"zmax_55278.zmx", "--glass BK7=SCHOTT:N-BK7 --glass SF5=SCHOTT:N-SF5", 0, ""},
    {"zmax_55278.zmx", "", 1, "zmax_55278.zmx: surface 2: BK7 is not in the table; nearest: N-BK7 (SCHOTT), "},
    {"one_mirror_up_45deg.zmx", "", 1,
     "one_mirror_up_45deg.zmx: surface 3: coordinate break (COORDBRK) is not supported\n"},
};

std::string json_name(const std::string& file) { return file.substr(0, file.size() - 4) + ".json"; }

// The tolerance is relative for expected values larger than 1 and absolute below that, so a value
// near zero is not held to an impossible match. With 1e-9, an expected 50 allows 5e-8 and an
// expected 0.02 allows 1e-9.
void expect_relative(double actual, double expected, double tolerance, const std::string& what) {
  EXPECT_NEAR(actual, expected, tolerance * std::max(1.0, std::fabs(expected))) << what;
}

int primary_index(const JsonValue& ref) {
  for (std::size_t j = 0; j < ref["wavelengths_um"].items.size(); ++j) {
    // Exact comparison of doubles works here because both numbers are read from the same reference
    // file.
    if (ref["wavelengths_um"][j].as_number() == ref["primary_wavelength_um"].as_number()) return static_cast<int>(j);
  }
  return -1;
}

void expect_table_indices(const JsonValue& ref, const std::string& dir) {
  // The notes are read without a path, from the working directory, so the process moves into the
  // output directory for the read and back again before anything else runs. The checks are EXPECT
  // and not ASSERT because the lambda returns a value, and ASSERT only compiles where the function
  // returns void.
  const paraxial::PrescriptionNotes notes = [&] {
    char previous[4096];
    EXPECT_NE(getcwd(previous, sizeof previous), nullptr);
    EXPECT_EQ(chdir(dir.c_str()), 0);
    paraxial::PrescriptionNotes read = paraxial::read_prescription_notes();
    EXPECT_EQ(chdir(previous), 0);
    return read;
  }();
  int checked = 0;
  for (int k = 0; k < model.NUMB; ++k) {
    const std::string& label = notes.glasses[static_cast<std::size_t>(k)];
    const std::size_t colon = label.find(':');
    // Only labels with a colon name a glass behind it; the rest have no index in the reference
    // file to compare with.
    if (colon == std::string::npos) continue;
    const std::string glass = label.substr(colon + 1);
    for (const auto& used : ref["glass_used"].members) {
      const std::string peer = used.second["peer_used"].text;
      // The peer's name is compared up to its first blank, or whole if it has none.
      if (peer.substr(0, peer.find(' ')) != glass) continue;
      for (int j = 0; j < model.NWAVE; ++j) {
        // The index table of the reference is keyed by text, so its keys must be spelled as
        // shortest_text spells the number, without trailing zeros.
        const std::string key = paraxial::shortest_text(ref["wavelengths_um"][static_cast<std::size_t>(j)].as_number());
        expect_relative(model.NTAB[j][k], used.second["n"][key].as_number(), 1e-9,
                        "index of " + glass + " at " + key + " um, surface " + std::to_string(k));
        ++checked;
      }
    }
  }
  // Without this, labels that match no peer glass would let the test pass with nothing compared.
  EXPECT_GT(checked, 0);
}

void expect_first_order(const JsonValue& ref, const ScratchDir& scratch, const std::string& dir) {
  const zmx_test::ToolRun info = zmx_test::run_info(scratch, "--tsv \"" + dir + "\"");
  // A failed ASSERT leaves only this helper; the calling test goes on with its next step.
  ASSERT_EQ(info.status, 0) << info.err;
  const int p = primary_index(ref);
  const JsonValue& first = ref["first_order"];
  const struct {
    const char* quantity;
    const char* key;
  } rows[] = {{"efl", "EFL"},
              {"bfl", "BFL"},
              {"ffl", "FFL"},
              {"pp1", "front_principal_plane_from_first_surface"},
              {"pp2", "back_principal_plane_from_last_surface"}};
  for (const auto& row : rows) {
    expect_relative(zmx_test::tsv_value(info.out, row.quantity, p), first[row.key].as_number(), 1e-9, row.quantity);
  }
  expect_relative(zmx_test::tsv_value(info.out, "petzval", p), ref["petzval_sum"].as_number(), 1e-9, "petzval");
}

// The reference rays start 10 units in front of surface 1, on the start plane.
void expect_real_rays(const JsonValue& ref) {
  const JsonValue& rays = ref["explicit_rays"];
  // Both sides must start on the same plane, or the start coordinates below would belong to
  // different rays.
  ASSERT_EQ(rays["definition"]["start_plane_z"].as_number(), -zmx::kInfinityStartDistance);
  ASSERT_EQ(model.D[0], zmx::kInfinityStartDistance);
  optics::compute_vertex_positions();
  optics::load_wavelength(primary_index(ref));
  for (const auto& entry : rays.members) {
    if (entry.first == "definition") continue;
    SCOPED_TRACE(entry.first);
    const JsonValue& start = entry.second["start"];
    model.ray.X[0] = start["x"].as_number();
    model.ray.Y[0] = start["y"].as_number();
    // The engine's angles have the opposite sign to the slopes of the direction cosines: L/N = 0.1
    // becomes U = -0.0997 rad. The slope check at the end of the loop turns the sign back.
    model.ray.U[0] = -std::atan(start["L"].as_number() / start["N"].as_number());
    model.ray.V[0] = -std::atan(start["M"].as_number() / start["N"].as_number());
    optics::trace_ray();
    const JsonValue& image = entry.second["per_surface"].items.back();
    const int last = model.NUMB - 1;
    EXPECT_NEAR(model.ray.X[last], image["x"].as_number(), 1e-9);
    EXPECT_NEAR(model.ray.Y[last], image["y"].as_number(), 1e-9);
    // The engine counts Z from the start plane and the reference from surface 1, so the start
    // distance is taken off.
    EXPECT_NEAR(model.ray.Z[last] - zmx::kInfinityStartDistance, image["z"].as_number(), 1e-9);
    EXPECT_NEAR(-std::tan(model.ray.V[last]), image["M"].as_number() / image["N"].as_number(), 1e-9);
  }
}

TEST(SampleImport, EverySampleImportsOrIsRefusedWithTheRightLine) {
  for (const SampleCase& sample : kSamples) {
    SCOPED_TRACE(std::string(sample.file) + " " + sample.options);
    ScratchDir scratch;
    const zmx_test::ToolRun run = zmx_test::run_import(scratch, std::string(sample.options) + " \"" +
                                                                    zmx_test::sample_path(sample.file) + "\" \"" +
                                                                    scratch.path() + "\"");
    // A wrong status ends the whole test, since the remaining checks depend on which way the run
    // went.
    ASSERT_EQ(run.status, sample.status) << run.err;
    if (sample.status != 0) {
      EXPECT_NE(run.err.find(sample.line), std::string::npos) << run.err;
      EXPECT_NE(run.err.find("cannot be imported; nothing written"), std::string::npos);
      EXPECT_FALSE(test_support::file_exists(scratch.file("IN_FM.txt")));
      continue;
    }
    EXPECT_EQ(run.err, sample.line);
    EXPECT_FALSE(test_support::temporary_exists(scratch.file("IN_FM.txt")));
    const JsonValue ref = zmx_test::read_json_file(zmx_test::sample_path(json_name(sample.file)));
    // This fills the engine's global model, which the checks below and the three helpers read, so
    // it must come before them and be repeated for each sample.
    zmx_test::load_prescription_from(scratch.path());
    ASSERT_EQ(model.NWAVE, static_cast<int>(ref["wavelengths_um"].items.size()));
    for (int j = 0; j < model.NWAVE; ++j) {
      EXPECT_EQ(model.WAVE[j],
                zmx::micrometres_to_nanometres(ref["wavelengths_um"][static_cast<std::size_t>(j)].as_number()));
    }
    expect_table_indices(ref, scratch.path());
    expect_first_order(ref, scratch, scratch.path());
    expect_real_rays(ref);
  }
}

// The chief ray of the file's last field, aimed at the paraxial pupil's
// centre, is the reference's chief ray at that angle.
TEST(SampleImport, FieldSetsTheCentralRayThroughThePupilCentre) {
  ScratchDir scratch;
  // The output directory is given with a trailing slash here; the path in the report must still
  // hold a single one.
  const zmx_test::ToolRun run = zmx_test::run_import(scratch, "--field 3 \"" + zmx_test::sample_path("lens1.zmx") +
                                                                  "\" \"" + scratch.path() + "/\"");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("-> " + scratch.path() + "/IN_FM.txt\n"), std::string::npos) << run.out;
  zmx_test::load_prescription_from(scratch.path());
  const JsonValue ref = zmx_test::read_json_file(zmx_test::sample_path("lens1.json"));
  const JsonValue& start = ref["explicit_rays"]["E3_chief_a2"]["start"];
  // A zero x field gives negative zeros for X0 and U0, which compare equal to 0.0, so exact checks
  // are right here.
  EXPECT_EQ(model.X0[0], 0.0);
  EXPECT_NEAR(model.Y0[0], start["y"].as_number(), 1e-12);
  EXPECT_NEAR(-std::tan(model.V0[0]), start["dy_dz"].as_number(), 1e-15);
  EXPECT_EQ(model.U0[0], 0.0);
  EXPECT_NE(run.out.find("central ray: field 3, 0, 12.000000333930423 degrees"), std::string::npos) << run.out;
}

}  // namespace
