// What lens-import writes for conics, even and odd aspheres and paraxial
// surfaces: the extension columns with their headers, the units, the signs
// of the mirrored frame, and the ideal lens with its focal planes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "input/prescription_cells.h"
#include "optics/optical_model.h"
#include "optics/ray_trace.h"
#include "optics/surface_kinds.h"
#include "zmx/lens_text.h"
#include "zmx/tool_runs.h"

namespace {

using optics::model;
using test_support::ScratchDir;
using zmx_test::replaced;
using zmx_test::singlet_text;

// Runs the import once in its own scratch folder and keeps what came out: the run's status, the
// written sheet as lines, and the prescription loaded into the global optics::model. That model is
// shared, so a second Import replaces what the first one loaded.
struct Import {
  ScratchDir scratch;
  zmx_test::ToolRun run;
  std::vector<std::string> lines;

  explicit Import(const std::string& bytes) {
    test_support::write_file(scratch.file("lens.zmx"), bytes);
    run = zmx_test::run_import(scratch, "\"" + scratch.file("lens.zmx") + "\" \"" + scratch.path() + "\"");
    EXPECT_EQ(run.status, 0) << run.err;
    // The expectation above does not end the test, and after a failed run neither the lines nor
    // the model are filled. Each test therefore asserts the status again before it reads them.
    if (run.status != 0) return;
    lines = test_support::report_lines(test_support::read_file(scratch.file("IN_FM.txt")));
    zmx_test::load_prescription_from(scratch.path());
  }
  // Text of one cell, both indices counted from zero. A column past the end of the line reads as
  // empty, while a row past the last line throws from at().
  std::string cell(int column, int row) const {
    const std::vector<std::string> cells = test_support::split_cells(lines.at(static_cast<std::size_t>(row)));
    return static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)] : "";
  }
};

// The singlet with its stop surface redefined. `lines` takes the place of the type and curvature
// lines, so it has to supply both and end in a newline.
std::string front_surface(const std::string& lines) {
  return replaced(singlet_text(), "STOP\n  TYPE STANDARD\n  CURV 0.02\n", "STOP\n" + lines);
}

TEST(AsphereConversion, EvenAsphereWithConicFillsTheExtensionColumns) {
  const Import lens(front_surface(
      "  TYPE EVENASPH\n  CURV 0.02\n  CONI -1.5\n  PARM 1 0.001\n  PARM 2 -2e-6\n  PARM 3 0\n  PARM 8 1e-20\n"));
  ASSERT_EQ(lens.run.status, 0);
  const int first = input::kFirstExtensionColumn;
  EXPECT_EQ(lens.cell(first, input::kHeaderRow), "K");
  EXPECT_EQ(lens.cell(first + 1, input::kHeaderRow), "A2");
  EXPECT_EQ(lens.cell(first + 2, input::kHeaderRow), "A4");
  // PARM 3 is zero and gets no column, so A16 from PARM 8 follows A4 directly.
  EXPECT_EQ(lens.cell(first + 3, input::kHeaderRow), "A16");
  EXPECT_EQ(lens.cell(first + 4, input::kHeaderRow), "");
  EXPECT_EQ(lens.cell(first + 2, input::surface_row(1)), "-2e-06");
  EXPECT_EQ(model.ASPH[1].K, -1.5);
  // A[i] holds the coefficient of r^(i+1), and PARM n of an even asphere belongs to r^(2n): PARM 1
  // goes to A[1], PARM 2 to A[3], PARM 8 to A[15].
  EXPECT_EQ(model.ASPH[1].A[1], 0.001);
  EXPECT_EQ(model.ASPH[1].A[3], -2e-6);
  EXPECT_EQ(model.ASPH[1].A[15], 1e-20);
  EXPECT_EQ(model.ASPH[1].A[5], 0);
  EXPECT_FALSE(optics::has_aspheric_terms(model.ASPH[2]));
}

// Here PARM n belongs to r^n itself, so it lands in A[n - 1], odd powers included.
TEST(AsphereConversion, OddAsphereTermsAreTheirOwnPowers) {
  const Import lens(front_surface("  TYPE ODDASPHE\n  CURV 0.02\n  PARM 1 0.01\n  PARM 3 1e-5\n  PARM 8 -1e-14\n"));
  ASSERT_EQ(lens.run.status, 0);
  EXPECT_EQ(model.ASPH[1].K, 0);
  EXPECT_EQ(model.ASPH[1].A[0], 0.01);
  EXPECT_EQ(model.ASPH[1].A[2], 1e-5);
  EXPECT_EQ(model.ASPH[1].A[7], -1e-14);
}

TEST(AsphereConversion, InchesScaleEachTermByItsPower) {
  const std::string text = replaced(front_surface(
                                        "  TYPE EVENASPH\n  CURV 0.5\n  CONI -1\n  PARM 1 0.25\n  PARM 2 0.125\n"),
                                    "UNIT MM", "UNIT IN");
  const Import lens(text);
  ASSERT_EQ(lens.run.status, 0);
  EXPECT_EQ(model.CURV[1], 0.5 / 25.4);
  EXPECT_EQ(model.ASPH[1].K, -1);
  // A coefficient of r^p has the unit length^(1 - p), hence 25.4^-1 for r^2 and 25.4^-3 for r^4.
  // The conic constant has no unit and stays.
  EXPECT_EQ(model.ASPH[1].A[1], 0.25 * std::pow(25.4, -1.0));
  EXPECT_EQ(model.ASPH[1].A[3], 0.125 * std::pow(25.4, -3.0));
}

TEST(AsphereConversion, AfterAMirrorTheTermsChangeSignAndTheConicDoesNot) {
  const std::string text = replaced(singlet_text(), "SURF 2\n  TYPE STANDARD\n  CURV -0.02\n  DISZ 48\n",
                                    "SURF 2\n  TYPE STANDARD\n  CURV -0.01\n  DISZ -30\n  GLAS MIRROR\n"
                                    "SURF 3\n  TYPE EVENASPH\n  CURV 0.004\n  DISZ -20\n  CONI -2.5\n  PARM 2 3e-7\n");
  // The inserted asphere took number 3, so the image surface moves to 4.
  const std::string renumbered = replaced(text, "SURF 3\n  TYPE STANDARD\n  CURV 0\n  DISZ 0\n",
                                          "SURF 4\n  TYPE STANDARD\n  CURV 0\n  DISZ 0\n");
  const Import lens(renumbered);
  ASSERT_EQ(lens.run.status, 0);
  EXPECT_EQ(model.CURV[3], -0.004);
  // Reversing the axis negates the sag. Curvature and polynomial terms flip with it, but K enters
  // the conic's equation only beside the squared curvature.
  EXPECT_EQ(model.ASPH[3].K, -2.5);
  EXPECT_EQ(model.ASPH[3].A[3], -3e-7);
  EXPECT_EQ(model.D[3], 20);
}

TEST(AsphereConversion, AParaxialSurfaceBecomesAnIdealLensBetweenItsFocalPlanes) {
  // An air space of 40 mm, the paraxial lens of f = 25 mm, then 48 mm to the image.
  std::string text = replaced(singlet_text(), "  GLAS N-BK7 0 0 1.5 40\n", "");
  text = replaced(text, "  DISZ 4\n", "  DISZ 40\n");
  text = replaced(text, "SURF 2\n  TYPE STANDARD\n  CURV -0.02\n", "SURF 2\n  TYPE PARAXIAL\n  CURV 0\n  PARM 1 25\n");
  const Import lens(text);
  ASSERT_EQ(lens.run.status, 0);
  ASSERT_EQ(model.NUMB, 5);  // start, surface 1, front focal plane, ideal lens, image
  // The front focal plane lies f before the lens: 40 - 25 = 15.
  EXPECT_EQ(model.D[1], 15);
  EXPECT_EQ(model.KIND[2], optics::kSphere);
  EXPECT_EQ(model.CURV[2], 0);
  // This row's D carries the focal length, not the 50 mm between the focal planes.
  EXPECT_EQ(model.D[2], 25);
  EXPECT_EQ(model.KIND[3], optics::kIdealLens);
  // Counted from the back focal plane: 48 - 25 = 23.
  EXPECT_EQ(model.D[3], 23);
  EXPECT_EQ(lens.cell(input::kKindColumn, input::surface_row(3)), "1");
  EXPECT_EQ(lens.cell(input::kTagColumn, input::surface_row(3)), "zmx 2 paraxial lens, back focal plane");
  // An axial bundle from infinity focuses at the back focal plane.
  optics::compute_vertex_positions();
  optics::load_wavelength(0);
  model.ray.X[0] = 3;
  model.ray.Y[0] = -2;
  model.ray.U[0] = 0;
  model.ray.V[0] = 0;
  optics::trace_ray();
  EXPECT_NEAR(model.ray.X[3], 0, 1e-15);
  EXPECT_NEAR(model.ray.Y[3], 0, 1e-15);
}

}  // namespace
