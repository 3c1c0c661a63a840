// lens-info as a user runs it: every example, the tab-separated table, the
// readable one, and its refusals with their exit statuses.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "paraxial/number_text.h"
#include "support/lens_fixture.h"
#include "support/test_support.h"
#include "zmx/tool_runs.h"

namespace {

using test_support::ScratchDir;

// A prescription of surfaces (kind, curvature, spacing, index) at one
// wavelength of 550 nm, saved with the shared fixture; NUMB and NWAVE may be
// given other values than the rows hold.
struct Surface {
  int kind;
  double curvature;
  double spacing;
  double index;
};

// The sheet is first built from the rows, then the two count cells are set from numb and nwave.
// Nothing here ties numb to surfaces.size(), so a caller can write a sheet whose counts contradict
// its rows, as RefusalsAndWrongCalls does with 150 against two rows.
void save_prescription(const std::string& dir, const std::vector<Surface>& surfaces, int numb, int nwave = 1) {
  test_support::Lens lens;
  lens.waves = {550};
  lens.weights = {1};
  for (const Surface& s : surfaces) {
    test_support::LensSurface row;
    row.kind = s.kind;
    row.curv = s.curvature;
    row.d = s.spacing;
    // One index per row, to match the single entry in lens.waves, whatever nwave claims.
    row.index = {s.index};
    lens.surfaces.push_back(row);
  }
  test_support::prescription_sheet(lens)
      .set(1, 12, std::to_string(numb))
      .set(1, 13, std::to_string(nwave))
      .save(dir + "/IN_FM.txt");
}

TEST(LensInfo, RunsOnEveryExample) {
  for (const char* example :
       {"triplet", "triplet-curvatures", "triplet-fans", "triplet-search1", "triplet-search2", "triplet-spacings"}) {
    SCOPED_TRACE(example);
    ScratchDir scratch;
    const std::string dir = std::string(LENS_SOURCE_DIR) + "/examples/" + example;
    // The argument string is split into words, so a folder needs its own quotes to stay one
    // argument; the "a b" case further down shows what happens without them.
    const zmx_test::ToolRun readable = zmx_test::run_info(scratch, "\"" + dir + "\"");
    EXPECT_EQ(readable.status, 0) << readable.err;
    EXPECT_EQ(readable.err, "");
    // The surface number is part of the label, so this holds only while each listed example
    // measures its back focus from surface 6. An example with another number of surfaces needs its
    // own expectation.
    EXPECT_NE(readable.out.find("bfl (from surface 6)"), std::string::npos) << readable.out;
    const zmx_test::ToolRun tsv = zmx_test::run_info(scratch, "--tsv \"" + dir + "\"");
    EXPECT_EQ(tsv.status, 0);
    // rfind with position 0 can match only at index 0, so this means "starts with" and fixes the
    // header as the first line, directly followed by the efl row. The same idiom checks prefixes
    // in the tests below.
    EXPECT_EQ(tsv.out.rfind("quantity\t486.1\t587.6\t656.3\nefl\t", 0), 0u) << tsv.out;
  }
}

// Collects the first cell of each line and compares the whole list at once, so a missing, extra or
// reordered row fails, not just a wrong name.
TEST(LensInfo, TabSeparatedRowsInTheirOrder) {
  ScratchDir scratch;
  const zmx_test::ToolRun run = zmx_test::run_info(scratch,
                                                   "--tsv \"" + std::string(LENS_SOURCE_DIR) + "/examples/triplet\"");
  ASSERT_EQ(run.status, 0);
  std::vector<std::string> names;
  std::size_t start = 0;
  // Every line has to end in a newline: start moves to end + 1, which after the last line equals
  // the size of the output and ends the loop.
  while (start < run.out.size()) {
    const std::size_t end = run.out.find('\n', start);
    const std::string line = run.out.substr(start, end - start);
    names.push_back(line.substr(0, line.find('\t')));
    // Three tabs are a name and one value for each of the triplet's three wavelengths; the header
    // line obeys the same count.
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 3) << line;
    start = end + 1;
  }
  // The triplet is an infinity design (SCANMODE 1): no image of the start
  // plane and no magnification, the pupils and the F-number follow.
  const std::vector<std::string> expected = {"quantity",
                                             "efl",
                                             "bfl",
                                             "ffl",
                                             "pp1",
                                             "pp2",
                                             "petzval",
                                             "fno",
                                             "na",
                                             "entrance_pupil_z",
                                             "entrance_pupil_diameter",
                                             "exit_pupil_z",
                                             "exit_pupil_diameter",
                                             "paraxial_image_height"};
  EXPECT_EQ(names, expected);
  // Shortest exact text: the value read back prints as the same text.
  const double efl = zmx_test::tsv_value(run.out, "efl", 1);
  // The first wavelength's cell is parsed to a double and printed again. The tabs on both sides
  // make the whole cell match, so a shortened number cannot pass as the beginning of a longer one.
  EXPECT_NE(run.out.find("efl\t" + paraxial::shortest_text(zmx_test::tsv_value(run.out, "efl", 0)) + "\t"),
            std::string::npos);
  // A loose bracket around 50 mm at 587.6 nm, the second column; the exact first-order figures are
  // checked against formulas in other tests.
  EXPECT_GT(efl, 49.9);
  EXPECT_LT(efl, 50.1);
}

TEST(LensInfo, WithoutPowerAndWithATiltedPlane) {
  ScratchDir scratch;
  // No surface has curvature, so the system has no power although light crosses glass of index
  // 1.5. The third row, kind 2, is the tilted plane that the readable table must count.
  save_prescription(scratch.path(), {{0, 0, 10, 1}, {0, 0, 5, 1.5}, {2, 0, 5, 1}, {0, 0, 0, 1}}, 4);
  const zmx_test::ToolRun tsv = zmx_test::run_info(scratch, "--tsv \"" + scratch.path() + "\"");
  ASSERT_EQ(tsv.status, 0) << tsv.err;
  // Without power the focal length is infinite, and the five distances measured to foci or
  // principal planes have no value, hence nan. The Petzval sum is still defined and is 0. The
  // leading newline ties efl to the start of a line.
  EXPECT_NE(tsv.out.find("\nefl\tinf\nbfl\tnan\nffl\tnan\npp1\tnan\npp2\tnan\npetzval\t0\n"), std::string::npos)
      << tsv.out;
  const zmx_test::ToolRun readable = zmx_test::run_info(scratch, "\"" + scratch.path() + "\"");
  EXPECT_NE(readable.out.find("tilted (as flat)"), std::string::npos) << readable.out;
  EXPECT_NE(readable.out.find("1 tilted plane(s) taken as flats."), std::string::npos);
}

TEST(LensInfo, ShowsTheGlassesOfAnImportedLens) {
  ScratchDir scratch;
  // An ASSERT, because lens-info reads the prescription that this import writes into the scratch
  // folder.
  ASSERT_EQ(
      zmx_test::run_import(scratch, "\"" + zmx_test::sample_path("lens1.zmx") + "\" \"" + scratch.path() + "\"").status,
      0);
  const zmx_test::ToolRun run = zmx_test::run_info(scratch, "\"" + scratch.path() + "\"");
  EXPECT_NE(run.out.find("SCHOTT:N-SK16"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("start plane: in front of an object at infinity"), std::string::npos);
  EXPECT_EQ(run.out.find("image of start plane"), std::string::npos);
}

// The loader's line about a cell that does not read as it looks comes under
// lens-info's name, and the data is still printed.
TEST(LensInfo, TheLoadersCorrectionsCarryItsName) {
  ScratchDir scratch;
  test_support::Lens lens;
  lens.waves = {550};
  lens.weights = {1};
  for (const double spacing : {10.0, 0.0}) {
    test_support::LensSurface row;
    row.d = spacing;
    row.index = {1};
    lens.surfaces.push_back(row);
  }
  // The cell begins with a number but has text after it. The test expects a message on the error
  // stream that quotes the cell, with status 0: a correction, not a refusal.
  test_support::prescription_sheet(lens).set(2, 3, "3mm").save(scratch.file("IN_FM.txt"));
  const zmx_test::ToolRun run = zmx_test::run_info(scratch, "\"" + scratch.path() + "\"");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.rfind("lens-info: \"IN_FM.txt\" cell ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find("\"3mm\""), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("efl"), std::string::npos) << run.out;
}

#ifdef __linux__
// A table that cannot reach its reader is not reported as printed.
TEST(LensInfo, AnOutputThatCannotBeWrittenIsAFailure) {
  ScratchDir scratch;
  const std::string dir = std::string(LENS_SOURCE_DIR) + "/examples/triplet";
  for (const char* options : {"", "--tsv "}) {
    SCOPED_TRACE(options);
    // The program is started directly, not through run_info, so that its standard output can be
    // /dev/full, a Linux device on which every write fails with ENOSPC.
    const int status = test_support::run_program(LENS_INFO_PATH, options + ("\"" + dir + "\""), "/dev/full",
                                                 scratch.file("err"));
    // Status 2, not the 1 given for a prescription that cannot be used.
    EXPECT_EQ(status, 2);
    EXPECT_EQ(test_support::read_file(scratch.file("err")),
              "lens-info: cannot write the standard output: " + std::string(std::strerror(ENOSPC)) + "\n");
  }
}

// A FIFO in the prescription's place would block the read until a writer came.
TEST(LensInfo, AFifoAsThePrescriptionIsRefusedWithoutBlocking) {
  ScratchDir scratch;
  ASSERT_EQ(system(("mkfifo \"" + scratch.file("IN_FM.txt") + "\"").c_str()), 0);
  const zmx_test::ToolRun run = zmx_test::run_info(scratch, "\"" + scratch.path() + "\"");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "lens-info: cannot open \"IN_FM.txt\": not a regular file\n");
}
#endif

// The path comes back already in quotes, so callers append it to their options as it is; quoting
// it again would break the argument.
std::string reference_lens(const std::string& name) {
  return "\"" + std::string(LENS_SOURCE_DIR) + "/tests/data/fields/" + name + "\"";
}

// The readable table names the conjugate it assumed, and a flat is a flat.
TEST(LensInfo, ReadableTableSaysWhichConjugate) {
  ScratchDir scratch;
  const zmx_test::ToolRun infinite = zmx_test::run_info(scratch,
                                                        "\"" + std::string(LENS_SOURCE_DIR) + "/examples/triplet\"");
  ASSERT_EQ(infinite.status, 0) << infinite.err;
  EXPECT_NE(infinite.out.find("start plane: in front of an object at infinity (SCANMODE 1: an infinite conjugate)"),
            std::string::npos)
      << infinite.out;
  EXPECT_EQ(infinite.out.find("image of start plane"), std::string::npos);
  EXPECT_EQ(infinite.out.find("magnification"), std::string::npos);
  EXPECT_NE(infinite.out.find("working F-number"), std::string::npos);
  const zmx_test::ToolRun finite = zmx_test::run_info(scratch, reference_lens("tessar-finite-object"));
  ASSERT_EQ(finite.status, 0) << finite.err;
  EXPECT_NE(finite.out.find("3 field(s); start plane: the object plane (SCANMODE 2: a finite conjugate)"),
            std::string::npos)
      << finite.out;
  EXPECT_NE(finite.out.find("image of start plane (from surface 8)"), std::string::npos);
  // The padding is part of the match, so a change to the table's column widths breaks these two
  // lines even when the surface kinds are right.
  EXPECT_NE(finite.out.find("   5  flat     "), std::string::npos) << finite.out;
  EXPECT_NE(finite.out.find("   4  sphere   "), std::string::npos);
}

// Object points on the start plane whose chief rays leave parallel to the
// axis: the entrance pupil is at infinity, and so is its diameter.
TEST(LensInfo, ParallelChiefRaysPutTheEntrancePupilAtInfinity) {
  ScratchDir scratch;
  test_support::Lens lens;
  lens.scan_mode = 2;
  lens.scanu = 0.01;
  lens.waves = {550};
  lens.weights = {1};
  // Surface serves only as shorthand here: kind is not copied into the row, so a non-zero kind in
  // this list would have no effect.
  for (const Surface& s : std::vector<Surface>{{0, 0, 100, 1}, {0, 0.02, 5, 1.5}, {0, -0.02, 40, 1}, {0, 0, 0, 1}}) {
    test_support::LensSurface row;
    row.curv = s.curvature;
    row.d = s.spacing;
    row.index = {s.index};
    lens.surfaces.push_back(row);
  }
  // The 5 is the largest field's height on the start plane in mm, and no field angle is set. It
  // returns as the third cell of the row sought below, "550, 1, 5".
  test_support::prescription_sheet(lens).set(0, 120, "field").set(4, 120, "5").save(scratch.file("IN_FM.txt"));
  const zmx_test::ToolRun run = zmx_test::run_info(scratch, "--tsv \"" + scratch.path() + "\"");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\nentrance_pupil_z\tinf\nentrance_pupil_diameter\tinf\n"), std::string::npos) << run.out;
  const zmx_test::ToolRun curves = zmx_test::run_info(scratch, "--fields --steps 1 --tsv \"" + scratch.path() + "\"");
  ASSERT_EQ(curves.status, 0) << curves.err;
  // One step gives two points, at fractions 0 and 1; this takes the text from the full-field row
  // to the end.
  const std::string last_row = curves.out.substr(curves.out.rfind("550\t1\t5\t"));
  // The infinite pupil distance must not enter the chief-ray arithmetic, where it could turn a
  // finite height or focus into nan.
  EXPECT_EQ(last_row.find("nan"), std::string::npos) << curves.out;
}

TEST(LensInfo, StepsGiveTheFieldPointsAndABadCountIsAWrongCall) {
  ScratchDir scratch;
  const std::string lens = reference_lens("cooke-triplet-stop-at-start");
  const zmx_test::ToolRun four = zmx_test::run_info(scratch, "--fields --steps 4 --tsv " + lens);
  ASSERT_EQ(four.status, 0) << four.err;
  // Four steps make five field points, 0 to 1 in quarters, at three wavelengths: 15 rows and the
  // header, 16 newlines.
  EXPECT_EQ(std::count(four.out.begin(), four.out.end(), '\n'), 1 + 5 * 3);
  // A quarter of the largest field angle: 0.0873 rad is 5 degrees, so the full field is 20
  // degrees.
  EXPECT_NE(four.out.find("\n550\t0.25\t0.08726646259971647\t"), std::string::npos) << four.out;
  const zmx_test::ToolRun readable = zmx_test::run_info(scratch, "--fields " + lens);
  ASSERT_EQ(readable.status, 0) << readable.err;
  // Without --steps the count is 11 points, that is ten steps.
  EXPECT_NE(readable.out.find("field curves, 11 field points"), std::string::npos) << readable.out;
  EXPECT_NE(readable.out.find("field direction (0, 1)"), std::string::npos);
  // 0 and 10001 lie just outside the allowed range. "3x" and "1.5" begin with a valid number, so
  // they pass only if the whole text has to be read as one.
  for (const char* steps : {"0", "x", "3x", "-2", "10001", "1.5", ""}) {
    SCOPED_TRACE(steps);
    const zmx_test::ToolRun run = zmx_test::run_info(scratch,
                                                     "--fields --steps \"" + std::string(steps) + "\" " + lens);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind("lens-info: --steps needs a whole number from 1 to 10000, not \"" + std::string(steps) +
                                "\"\nusage: ",
                            0),
              0u)
        << run.err;
    EXPECT_EQ(run.out, "");
  }
  // Here --steps is the last word and has no value at all, unlike the quoted values above; the
  // options also come after the folder.
  const zmx_test::ToolRun missing = zmx_test::run_info(scratch, lens + " --fields --steps");
  EXPECT_EQ(missing.status, 2);
  const zmx_test::ToolRun without_fields = zmx_test::run_info(scratch, "--steps 3 " + lens);
  EXPECT_EQ(without_fields.status, 2);
  EXPECT_NE(without_fields.err.find("--steps counts the field points of --fields"), std::string::npos);
}

TEST(LensInfo, RefusalsAndWrongCalls) {
  ScratchDir scratch;
  const std::string empty_dir = scratch.file("empty");
  const std::string folder_as_file = scratch.file("folder");
  const std::string too_many = scratch.file("many");
  const std::string no_wave = scratch.file("nowave");
  // The order matters: mkdir makes no parents, so the folder must exist before the IN_FM.txt
  // directory inside it.
  for (const std::string& dir : {empty_dir, folder_as_file, folder_as_file + "/IN_FM.txt", too_many, no_wave}) {
    ASSERT_EQ(system(("mkdir \"" + dir + "\"").c_str()), 0);
  }
  save_prescription(too_many, {{0, 0, 10, 1}, {0, 0, 0, 1}}, 150);
  save_prescription(no_wave, {{0, 0, 10, 1}, {0, 0, 0, 1}}, 2, 0);
  // Status 1 stands for a folder whose prescription cannot be read or used, 2 for a wrong call or
  // a folder that cannot be entered.
  const struct {
    std::string arguments;
    int status;
    std::string line;
  } cases[] = {
      {"\"" + empty_dir + "\"", 1, "lens-info: cannot open \"IN_FM.txt\": No such file or directory\n"},
      {"\"" + folder_as_file + "\"", 1, "lens-info: cannot open \"IN_FM.txt\": Is a directory\n"},
      {"\"" + too_many + "\"", 1,
       "lens-info: \"IN_FM.txt\" gives NUMB 150; first-order data needs 2 to 100 surfaces\n"},
      {"\"" + no_wave + "\"", 1,
       "lens-info: \"IN_FM.txt\" gives NWAVE 0; first-order data needs 1 to 20 wavelengths\n"},
      {"\"" + scratch.file("missing") + "\"", 2,
       "lens-info: cannot enter \"" + scratch.file("missing") + "\": No such file or directory\n"},
      {"--csv", 2, "lens-info: unknown option \"--csv\"\nusage: lens-info"},
      {"a b", 2, "lens-info: unexpected argument \"b\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const zmx_test::ToolRun run = zmx_test::run_info(scratch, c.arguments);
    EXPECT_EQ(run.status, c.status);
    // A search, not an equality, since usage text may follow the message; the next check fixes the
    // program's name at the very start.
    EXPECT_NE(run.err.find(c.line), std::string::npos) << run.err;
    EXPECT_EQ(run.err.rfind("lens-info: ", 0), 0u);
    EXPECT_EQ(run.out, "");
  }
  const zmx_test::ToolRun help = zmx_test::run_info(scratch, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Exit status: 0 printed; 1"), std::string::npos);
  const zmx_test::ToolRun version = zmx_test::run_info(scratch, "--version");
  EXPECT_EQ(version.status, 0);
  // Only the leading "1." is fixed, so later numbers in the version may change without touching
  // this test.
  EXPECT_EQ(version.out.rfind("lens-info 1.", 0), 0u) << version.out;
}

}  // namespace
