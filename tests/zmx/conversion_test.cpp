// What lens-import writes for the lens files it accepts: units, encodings,
// wavelengths, glasses, mirrors in the mirrored frame, labels, the start
// plane and the rays, and the sheet's own format.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "glass/catalogue_search.h"
#include "glass/dispersion.h"
#include "input/field_rows.h"
#include "optics/optical_model.h"
#include "paraxial/number_text.h"
#include "paraxial/prescription_notes.h"
#include "zmx/lens_text.h"
#include "zmx/tool_runs.h"

#ifndef M_PI  // the Windows C runtime names it only under _USE_MATH_DEFINES
#define M_PI 3.14159265358979323846
#endif

namespace {

using optics::model;
using test_support::ScratchDir;
using zmx_test::replaced;
using zmx_test::singlet_text;

// Imports `bytes` in a fresh folder, loads the result into the model.
struct Imported {
  ScratchDir scratch;
  zmx_test::ToolRun run;
  std::string sheet;

  explicit Imported(const std::string& bytes, const std::string& options = "") {
    test_support::write_file(scratch.file("lens.zmx"), bytes);
    run = zmx_test::run_import(scratch, options + " \"" + scratch.file("lens.zmx") + "\" \"" + scratch.path() + "\"");
    EXPECT_EQ(run.status, 0) << run.err;
    sheet = test_support::read_file(scratch.file("IN_FM.txt"));
    zmx_test::load_prescription_from(scratch.path());
  }
  std::string cell(int column, int row) const {
    const std::vector<std::string> lines = test_support::report_lines(sheet);
    const std::vector<std::string> cells = test_support::split_cells(lines.at(static_cast<std::size_t>(row)));
    return cells.at(static_cast<std::size_t>(column));
  }
};

double bk7(double lambda_um) { return glass::refractive_index(*glass::find_glass("SCHOTT", "N-BK7"), lambda_um); }

TEST(Conversion, SingletInMillimetres) {
  const Imported lens(singlet_text());
  EXPECT_EQ(model.JOB, 1);
  ASSERT_EQ(model.NUMB, 4);
  ASSERT_EQ(model.NWAVE, 1);
  EXPECT_EQ(lens.cell(8, 15), "587.5618");  // full precision, shortest text
  EXPECT_EQ(model.WAVE[0], 587.5618);
  EXPECT_EQ(model.D[0], 10.0);  // start plane in front of surface 1
  EXPECT_EQ(model.CURV[1], 0.02);
  EXPECT_EQ(model.D[1], 4.0);
  EXPECT_EQ(model.NTAB[0][1], bk7(0.5875618));
  EXPECT_EQ(model.NTAB[0][2], 1.0);
  EXPECT_EQ(model.NTAB[0][3], 1.0);
  EXPECT_EQ(model.SCANMODE, 1);
  EXPECT_EQ(model.SCANX, 5.0);
  EXPECT_EQ(model.NSCAN, 5);
  EXPECT_EQ(model.X0[0], 0.0);
  EXPECT_EQ(model.U0[0], 0.0);
  EXPECT_EQ(lens.cell(paraxial::kGlassColumn, 18), "SCHOTT:N-BK7");
  EXPECT_EQ(lens.cell(6, 17), paraxial::kInfinityStartLabel);
  EXPECT_EQ(lens.cell(6, 18), "zmx 1 stop");
  EXPECT_EQ(lens.cell(0, 1), "singlet");
  EXPECT_NE(lens.run.out.find("start plane: 10 mm in front of surface 1 (object at infinity)"), std::string::npos);
  EXPECT_NE(lens.run.out.find("glasses: N-BK7 (SCHOTT)"), std::string::npos);
}

TEST(Conversion, SheetIsWrittenAsTheFrontEndWritesIt) {
  const Imported lens(singlet_text());
  ASSERT_FALSE(lens.sheet.empty());
  std::size_t lines = 0;
  std::size_t tabs_per_line = std::string::npos;
  std::size_t start = 0;
  while (start < lens.sheet.size()) {
    const std::size_t end = lens.sheet.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
    const std::string line = lens.sheet.substr(start, end - start);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(line.find('\r'), std::string::npos);
    const std::size_t tabs = static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t'));
    if (tabs_per_line == std::string::npos) tabs_per_line = tabs;
    EXPECT_EQ(tabs, tabs_per_line);
    start = end + 2;
    ++lines;
  }
  // Rows 0 to 16 and four surfaces; the field rows' names in row 119 and the
  // file's one field in row 120.
  EXPECT_EQ(lines, 121u);
  EXPECT_EQ(lens.cell(0, 119), "fields (each row below)");
  EXPECT_EQ(lens.cell(0, 120), "field");
  EXPECT_EQ(lens.sheet.find("e+"), std::string::npos);
  EXPECT_EQ(lens.cell(2, 19), "-0.02");
}

// Every field of the file becomes a field row, aimed at the entrance-pupil
// centre as --field N aims the central ray; field 1 stays the central ray.
TEST(Conversion, EveryFieldOfTheFileIsWrittenAsAFieldRow) {
  constexpr double kPi = 3.14159265358979323846;
  const std::string angles = replaced(singlet_text(), "FTYP 0 0 1 1 0 0 0\nXFLN 0\nYFLN 0",
                                      "FTYP 0 0 3 1 0 0 0\nXFLN 0 0 2\nYFLN 0 5 0");
  const Imported lens(angles);
  input::FieldSet fields;
  input::read_fields(lens.scratch.file("IN_FM.txt").c_str(), fields);
  ASSERT_EQ(fields.count, 4);
  EXPECT_EQ(fields.field[0].V0, 0.0);
  EXPECT_EQ(fields.field[1].V0, 0.0);
  EXPECT_EQ(fields.field[1].Y0, 0.0);
  EXPECT_EQ(lens.cell(2, 121), "-" + paraxial::shortest_text(std::atan(std::tan(5 * kPi / 180))));
  EXPECT_EQ(fields.field[3].V0, 0.0);
  EXPECT_DOUBLE_EQ(std::tan(-fields.field[3].U0), std::tan(2 * kPi / 180));
  for (int f = 1; f < 4; ++f) EXPECT_EQ(fields.field[f].weight, 1.0);
  EXPECT_NE(lens.run.out.find("fields: 3 of the file in the field rows (row 120 on), after field 1"), std::string::npos)
      << lens.run.out;
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const Imported picked(angles, "--field " + std::to_string(n));
    EXPECT_EQ(model.U0[0], fields.field[n].U0);
    EXPECT_EQ(model.V0[0], fields.field[n].V0);
    EXPECT_EQ(model.X0[0], fields.field[n].X0);
    EXPECT_EQ(model.Y0[0], fields.field[n].Y0);
  }

  // Object heights of a finite object: the chief ray leaves the object
  // point for the pupil centre (the stop on surface 1, 100 mm away).
  const Imported heights(
      replaced(replaced(singlet_text(), "FTYP 0 0 1 1 0 0 0\nXFLN 0\nYFLN 0", "FTYP 1 0 2 1 0 0 0\nXFLN 0 0\nYFLN 0 5"),
               "DISZ INFINITY", "DISZ 100"));
  input::read_fields(heights.scratch.file("IN_FM.txt").c_str(), fields);
  ASSERT_EQ(fields.count, 3);
  EXPECT_EQ(fields.field[2].Y0, 5.0);
  EXPECT_EQ(fields.field[2].V0, std::atan(5.0 / 100));

  // Object heights with an object at infinity cannot be written: the lens
  // imports without field rows, and says so.
  const Imported none(replaced(singlet_text(), "FTYP 0 0 1 1 0 0 0", "FTYP 1 0 1 1 0 0 0"));
  input::read_fields(none.scratch.file("IN_FM.txt").c_str(), fields);
  EXPECT_EQ(fields.count, 1);
  EXPECT_NE(none.run.out.find("fields: not written, field type 1 (object height) with an object at infinity"),
            std::string::npos)
      << none.run.out;
}

TEST(Conversion, InchesBecomeMillimetres) {
  const Imported lens(replaced(singlet_text(), "UNIT MM", "UNIT IN"));
  EXPECT_EQ(model.CURV[1], 0.02 / 25.4);
  EXPECT_EQ(model.D[1], 4 * 25.4);
  EXPECT_EQ(model.D[2], 48 * 25.4);
  EXPECT_EQ(model.SCANX, 10 * 25.4 / 2);
  EXPECT_EQ(model.D[0], 10.0);
  EXPECT_NE(lens.run.out.find("units: the file's inches converted to millimetres"), std::string::npos);
}

// The same lens in every encoding and line end gives the same prescription.
TEST(Conversion, EveryEncodingGivesTheSamePrescription) {
  const std::string text = replaced(singlet_text(), "NAME singlet", "NAME singlet \xD8 25");  // ISO-8859-1
  const std::string utf8 = replaced(singlet_text(), "NAME singlet", "NAME singlet \xC3\x98 25");
  std::string crlf;
  for (const char c : utf8) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const Imported reference(utf8);
  EXPECT_EQ(reference.cell(0, 1), "singlet ? 25");  // ASCII for the Shift_JIS front end
  const struct {
    const char* what;
    std::string bytes;
    const char* encoding;
  } cases[] = {
      {"ISO-8859-1", text, "(ISO-8859-1)"},
      {"UTF-8 with CR LF", crlf, "(UTF-8)"},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + utf8, "(UTF-8)"},
      // Ø as the one UTF-16 unit 0x00D8.
      {"UTF-16 LE with its mark, CR LF", zmx_test::utf16le(replaced(crlf, "\xC3\x98", "\xD8"), true), "(UTF-16 LE)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Imported lens(c.bytes);
    EXPECT_EQ(lens.sheet, reference.sheet);
    EXPECT_NE(lens.run.out.find(c.encoding), std::string::npos) << lens.run.out;
  }
}

TEST(Conversion, WavelengthsInUseWithTheirWeights) {
  std::string padded = replaced(singlet_text(), "FTYP 0 0 1 1", "FTYP 0 0 1 2");
  std::string lines = "WAVM 1 0.4861327 0.5\nWAVM 2 0.6562725 2\n";
  for (int i = 3; i <= 24; ++i) lines += "WAVM " + std::to_string(i) + " 0.55 1\n";
  padded = replaced(padded, "WAVM 1 0.58756180000000002 1\n", lines);
  {
    const Imported lens(padded);
    ASSERT_EQ(model.NWAVE, 2);
    EXPECT_EQ(model.WAVE[0], 486.1327);
    EXPECT_EQ(model.WAVE[1], 656.2725);
    EXPECT_EQ(model.WGT[0], 0.5);
    EXPECT_EQ(model.WGT[1], 2.0);
    EXPECT_EQ(model.NTAB[1][1], bk7(0.6562725));
    EXPECT_NE(lens.run.out.find("486.1327 (0.5) primary 656.2725 (2)"), std::string::npos) << lens.run.out;
  }
  // The older form, all on one line, with no count in FTYP.
  std::string older = replaced(singlet_text(), "FTYP 0 0 1 1 0 0 0\n", "");
  older = replaced(older, "WAVM 1 0.58756180000000002 1\n", "WAVL 0.4861327 0.5875618 0.6562725\nWWGT 1 3 1\n");
  older = replaced(older, "PWAV 1", "PWAV 2");
  const Imported lens(older);
  ASSERT_EQ(model.NWAVE, 3);
  EXPECT_EQ(model.WAVE[1], 587.5618);
  EXPECT_EQ(model.WGT[1], 3.0);
  EXPECT_NE(lens.run.out.find("587.5618 (3) primary"), std::string::npos) << lens.run.out;
}

TEST(Conversion, GlassesByNameCatalogueAndMapping) {
  const struct {
    const char* what;
    std::string bytes;
    std::string options;
    std::string label;  // of surface 1
    double index;
  } cases[] = {
      {"no TYPE lines",
       replaced(replaced(singlet_text(), "STOP\n  TYPE STANDARD\n", "STOP\n"), "SURF 2\n  TYPE STANDARD\n", "SURF 2\n"),
       "", "SCHOTT:N-BK7", bk7(0.5875618)},
      {"a name one catalogue holds", replaced(singlet_text(), "GLAS N-BK7", "GLAS SILICA"), "", "MATERIAL:SILICA",
       glass::refractive_index(*glass::find_glass("MATERIAL", "SILICA"), 0.5875618)},
      {"the file's catalogue order",
       replaced(replaced(singlet_text(), "GLAS N-BK7", "GLAS SF5"), "GCAT SCHOTT", "GCAT HIKARI_2017 SCHOTT"), "",
       "HIKARI:SF5", glass::refractive_index(*glass::find_glass("HIKARI", "SF5"), 0.5875618)},
      {"a fixed index", replaced(singlet_text(), "GLAS N-BK7", "GLAS BK7"), "--glass bk7=1.5168", "1.5168 (BK7, fixed)",
       1.5168},
      {"a glass of the user's choice", replaced(singlet_text(), "GLAS N-BK7", "GLAS BK7"), "--glass BK7=hikari:e-bk7",
       "HIKARI:E-BK7", glass::refractive_index(*glass::find_glass("HIKARI", "E-BK7"), 0.5875618)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Imported lens(c.bytes, c.options);
    EXPECT_EQ(lens.cell(paraxial::kGlassColumn, 18), c.label);
    EXPECT_EQ(model.NTAB[0][1], c.index);
  }
}

// A label starting with V, P or M would make a surface a variable or a
// pick-up: glass names and comments never reach the label that way.
TEST(Conversion, LabelsNeverMakeVariablesOrPickUps) {
  std::string text = replaced(singlet_text(), "GLAS N-BK7", "GLAS P-BK7");
  text = replaced(text, "STOP\n", "STOP\n  COMM Mirror M1 Variable\n");
  const Imported lens(text);
  EXPECT_EQ(model.NVAR, 0);
  for (int k = 0; k < model.NUMB; ++k) {
    EXPECT_NE(model.TAG[k][0], 'V');
    EXPECT_NE(model.TAG[k][0], 'P');
    EXPECT_NE(model.TAG[k][0], 'M');
  }
  EXPECT_EQ(lens.cell(6, 18), "zmx 1 stop Mirror M1 Variable");
  EXPECT_EQ(lens.cell(paraxial::kGlassColumn, 18), "SCHOTT:P-BK7");
}

// A Mangin mirror: N-BK7 front, silvered back, the light goes back through
// the glass. In the mirrored frame the spacings after the mirror turn
// positive, the curvatures after it change sign, the mirror's index is
// minus the glass's, and the glass goes on after it.
TEST(Conversion, ManginMirrorInTheMirroredFrame) {
  const std::string text =
      "UNIT MM\nENPD 20\nGCAT SCHOTT\nFTYP 0 0 1 1\nWAVM 1 0.5875618 1\nPWAV 1\n"
      "SURF 0\n  CURV 0\n  DISZ INFINITY\n"
      "SURF 1\n  STOP\n  CURV -0.004\n  DISZ 6\n  GLAS N-BK7\n"
      "SURF 2\n  CURV -0.006\n  DISZ -6\n  GLAS MIRROR\n"
      "SURF 3\n  CURV -0.004\n  DISZ -80\n"
      "SURF 4\n  CURV 0\n  DISZ 0\n";
  const Imported lens(text);
  const double n = bk7(0.5875618);
  EXPECT_EQ(model.CURV[1], -0.004);
  EXPECT_EQ(model.NTAB[0][1], n);
  EXPECT_EQ(model.CURV[2], -0.006);  // the mirror's own, in its incoming frame
  EXPECT_EQ(model.NTAB[0][2], -n);
  EXPECT_EQ(model.D[2], 6.0);
  EXPECT_EQ(model.CURV[3], 0.004);
  EXPECT_EQ(model.NTAB[0][3], 1.0);
  EXPECT_EQ(model.D[3], 80.0);
  EXPECT_EQ(model.NTAB[0][4], 1.0);
  EXPECT_EQ(lens.cell(paraxial::kGlassColumn, 19), "MIRROR");
  EXPECT_EQ(lens.cell(6, 19), "zmx 2 mirror");
  EXPECT_NE(lens.run.out.find("1 mirror(s) in the mirrored frame"), std::string::npos);
}

// A finite object: the start plane is the object plane, the scan is an
// angle scan over the object-side cone, and a field of object heights
// starts the central ray there, aimed at the entrance-pupil centre.
TEST(Conversion, FiniteObjectWithObjectHeightsAndNA) {
  std::string text = replaced(singlet_text(), "DISZ INFINITY", "DISZ 100");
  text = replaced(text, "ENPD 10", "OBNA 0.05 0");
  text = replaced(text, "FTYP 0 0 1 1", "FTYP 1 0 2 1");
  text = replaced(text, "YFLN 0", "YFLN 0 4");
  text = replaced(text, "XFLN 0", "XFLN 0 0");
  const Imported lens(text, "--field 2");
  EXPECT_EQ(model.D[0], 100.0);
  EXPECT_EQ(model.SCANMODE, 2);
  EXPECT_EQ(model.SCANU, std::asin(0.05));
  EXPECT_EQ(model.Y0[0], 4.0);
  EXPECT_EQ(model.V0[0], std::atan(4.0 / 100));  // the stop, and so the pupil, is surface 1
  EXPECT_EQ(lens.cell(6, 17), "object plane");
  EXPECT_NE(lens.run.out.find("start plane: the object plane, 100 mm in front of surface 1"), std::string::npos);
  const zmx_test::ToolRun info = zmx_test::run_info(lens.scratch, "--tsv \"" + lens.scratch.path() + "\"");
  EXPECT_NE(info.out.find("\nmagnification\t"), std::string::npos) << info.out;
}

// The paraxial working F-number of a finite conjugate sets the object-side
// half-angle through the magnification: n u = m / (2 F) for an object in air.
TEST(Conversion, WorkingFNumberOfAFiniteObject) {
  std::string text = replaced(singlet_text(), "DISZ INFINITY", "DISZ 100");
  text = replaced(text, "ENPD 10", "FNUM 8 1");
  const Imported lens(text);
  const zmx_test::ToolRun info = zmx_test::run_info(lens.scratch, "--tsv \"" + lens.scratch.path() + "\"");
  const double m = zmx_test::tsv_value(info.out, "magnification", 0);
  EXPECT_EQ(model.SCANMODE, 2);
  EXPECT_NEAR(model.SCANU, std::atan(std::fabs(m) / 16), 1e-15);
  EXPECT_NE(lens.run.out.find("paraxial working F/8 (FNUM)"), std::string::npos) << lens.run.out;
}

TEST(Conversion, TheFolderIsMadeWhenMissing) {
  ScratchDir scratch;
  const std::string lens = scratch.file("lens.zmx");
  test_support::write_file(lens, singlet_text());
  const zmx_test::ToolRun run = zmx_test::run_import(scratch, "\"" + lens + "\" \"" + scratch.file("new/lens") + "\"");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(test_support::file_exists(scratch.file("new/lens/IN_FM.txt")));
}

TEST(Conversion, NothingIsLeftBesideTheSheet) {
  const Imported lens(singlet_text());
  EXPECT_FALSE(test_support::temporary_exists(lens.scratch.file("IN_FM.txt")));
  // A second import into the same folder replaces the first sheet whole (on
  // Windows too, where a plain rename refuses a target that exists).
  const std::string lens_file = lens.scratch.file("lens.zmx");
  test_support::write_file(lens_file, replaced(singlet_text(), "CURV 0.02", "CURV 0.03"));
  const zmx_test::ToolRun again = zmx_test::run_import(lens.scratch,
                                                       "\"" + lens_file + "\" \"" + lens.scratch.path() + "\"");
  ASSERT_EQ(again.status, 0) << again.err;
  zmx_test::load_prescription_from(lens.scratch.path());
  EXPECT_EQ(model.CURV[1], 0.03);
  EXPECT_FALSE(test_support::temporary_exists(lens.scratch.file("IN_FM.txt")));
}

}  // namespace
