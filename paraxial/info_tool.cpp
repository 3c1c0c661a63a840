/*
 * Checks the prescription in the chosen folder, loads it into the engine's model and prints either
 * a table of first-order and pupil data or a set of field curves. run_lens_info sets the order:
 * options, folder change, prescription_is_readable, input::load_prescription, then one of the two
 * printers. Both printers read the global model, so they need a loaded prescription, and both
 * select each wavelength in turn with optics::load_wavelength and keep the results before writing
 * any of them. Numbers go out through shortest_text in the tab-separated form and mostly through
 * readable, with a fixed format per quantity, in the aligned one.
 */
#include "paraxial/info_tool.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "apps/tool_command_line.h"
#include "input/cell_grid.h"
#include "input/prescription_loader.h"
#include "optics/optical_model.h"
#include "optics/ray_trace.h"
#include "optics/surface_kinds.h"
#include "input/field_rows.h"
#include "paraxial/field_curves.h"
#include "paraxial/field_geometry.h"
#include "paraxial/first_order.h"
#include "paraxial/pupil_data.h"
#include "paraxial/number_text.h"
#include "paraxial/prescription_notes.h"
#include "platform/file_access.h"
#include "platform/working_directory.h"

namespace paraxial {

namespace {

using optics::model;

// A whole number from 1 to kMaxFieldSteps, nothing else around it.
bool read_step_count(const char* text, int& steps) {
  // Requiring a digit first turns away the empty string, a sign and leading blanks, so "+5" and "
  // 5" both fail.
  if (*text < '0' || *text > '9') return false;
  long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    // Checked after every digit, so value never grows past 100009 and cannot overflow however long
    // the text is. "10001" passes as 1000 and fails on its last digit.
    if (value > kMaxFieldSteps) return false;
  }
  // Trailing characters fail here ("12x" stops at the x), and so does zero, by which
  // print_field_curves would divide. Leading zeros pass: "007" gives 7. On every failure steps
  // keeps its old value.
  if (*text != '\0' || value < 1) return false;
  steps = static_cast<int>(value);
  return true;
}

// The two %d in the text take kMaxFieldSteps and kDefaultFieldSteps in that order. The whole text
// is a printf format, so a literal percent sign added to it must be written twice.
void print_description(std::FILE* out) {
  std::fprintf(out,
               "Prints the first-order data of the prescription \"IN_FM.txt\" in DIR (default:\n"
               "the current folder), read by the engine's own loader, for each wavelength:\n"
               "  efl      effective focal length, 1/power\n"
               "  bfl      back focal length, from the vertex of surface NUMB-2\n"
               "  ffl      front focal length, from the vertex of surface 1 (negative: in front)\n"
               "  pp1      front principal point, from the vertex of surface 1\n"
               "  pp2      rear principal point, from the vertex of surface NUMB-2\n"
               "  petzval  Petzval sum of c (n' - n) / (n n'), 1/mm\n"
               "  fno      working F-number 1/(2 na)\n"
               "  na       image-space n' sin u' of the real marginal ray of field 1's bundle\n"
               "  entrance_pupil_z, entrance_pupil_diameter: where the chief rays cross the\n"
               "           axis in object space (from the start plane), and its diameter\n"
               "  exit_pupil_z, exit_pupil_diameter: the paraxial image of the entrance pupil\n"
               "           (from the image surface, + behind it), and its diameter\n"
               "  paraxial_image_height: of the largest field, on the image surface\n"
               "  image, magnification: the paraxial image of the start plane (from the\n"
               "           vertex of surface NUMB-2), only for an object on the start plane\n"
               "           (SCANMODE 2); SCANMODE 1 is an object at infinity\n"
               "The fields are the central ray of cells (2,6)-(2,9) and every row from 120 on\n"
               "whose first cell reads \"field\" (U0, V0, X0, Y0, weight in the next columns).\n"
               "Distances in mm, signed along the trace's +z (after a mirror, the mirrored\n"
               "frame's). A system without power shows inf and nan. Mirrors act in the\n"
               "mirrored frame, an ideal lens as its exact paraxial transfer, a tilted plane\n"
               "as a flat (the table says so).\n"
               "\n"
               "  --tsv       tab-separated: a header row and one row per quantity (or per\n"
               "              field point), numbers as the shortest exact text\n"
               "  --fields    the field curves instead: for N + 1 points from the axis to the\n"
               "              largest field, chief rays through the entrance-pupil centre, per\n"
               "              wavelength: field_angle_rad (SCANMODE 1) or object_height_mm\n"
               "              (SCANMODE 2), chief_image_height_mm (real), paraxial_image_height_mm,\n"
               "              distortion_percent, tangential_focus_mm and sagittal_focus_mm (from\n"
               "              the image surface to the focus, + behind it) and lateral_colour_mm\n"
               "              (chief-ray height at the last wavelength minus the first)\n"
               "  --steps N   N + 1 field points, N a whole number from 1 to %d (default %d)\n"
               "\n"
               "Exit status: 0 printed; 1 no prescription to read (missing, unreadable,\n"
               "NUMB below 2 or above 100, NWAVE below 1 or above 20); 2 a wrong call,\n"
               "DIR cannot be entered or the standard output cannot be written.\n",
               kMaxFieldSteps, kDefaultFieldSteps);
}

// Shared by the help and version answer and by every wrong-call message, so both take the tool's
// name and usage from here.
const apps::ToolDescription kTool = {"lens-info",
                                     "usage: lens-info [--tsv] [DIR]\n"
                                     "       lens-info --fields [--steps N] [--tsv] [DIR]\n"
                                     "       lens-info --help | --version\n",
                                     nullptr, print_description};

// The checks that keep the engine's loader from correcting anything.
bool prescription_is_readable(std::FILE* err) {
  // Three stages, each with its own message: the file opens, a byte can be read, and the counts
  // lie in range. It reads the grid for itself and leaves the loading to run_lens_info, which
  // calls the loader only after a true result.
  const char* reason_text = "";
  std::FILE* file = platform::open_for_reading(input::kPrescriptionFile, &reason_text);
  if (file == nullptr) {
    std::fprintf(err, "lens-info: cannot open \"%s\": %s\n", input::kPrescriptionFile, reason_text);
    return false;
  }
  // Opening is not proof enough: on POSIX systems a folder can be opened for reading and fails
  // only at the first read. An empty file is no read error, since ferror stays clear, and goes on
  // to the count checks below.
  char byte;
  errno = 0;
  const std::size_t count = std::fread(&byte, 1, 1, file);
  const bool failed = count == 0 && std::ferror(file) != 0;
  // Saved before fclose, which may change errno.
  const int reason = errno;
  std::fclose(file);
  if (failed) {
    std::fprintf(err, "lens-info: cannot read \"%s\": %s\n", input::kPrescriptionFile, std::strerror(reason));
    return false;
  }
  static input::CellGrid grid;
  input::read_cell_grid(input::kPrescriptionFile, input::kPrescriptionColumns, input::kPrescriptionRows,
                        input::kPrescriptionCellWidth, grid);
  // Cells (1,12) and (1,13) hold NUMB and NWAVE. They are judged from the grid, before the model
  // is filled, so a refused sheet leaves the model untouched.
  const int surfaces = grid.integer(1, 12);
  const int wavelengths = grid.integer(1, 13);
  // The lower bound matters later: the tables use surface NUMB-2 as the last one before the image,
  // and with NUMB 2 that is the start plane itself, surface 0.
  if (surfaces < 2 || surfaces > optics::kMaxSurfaces) {
    std::fprintf(err, "lens-info: \"%s\" gives NUMB %d; first-order data needs 2 to %d surfaces\n",
                 input::kPrescriptionFile, surfaces, optics::kMaxSurfaces);
    return false;
  }
  // At least one wavelength is what lets print_field_curves take the front and back of its list of
  // curves.
  if (wavelengths < 1 || wavelengths > optics::kMaxWavelengths) {
    std::fprintf(err, "lens-info: \"%s\" gives NWAVE %d; first-order data needs 1 to %d wavelengths\n",
                 input::kPrescriptionFile, wavelengths, optics::kMaxWavelengths);
    return false;
  }
  return true;
}

// Infinities and not-a-number bypass the format, because printf may write "-nan" where
// shortest_text writes "nan". Finite values use the caller's format, which must take exactly one
// double.
std::string readable(double value, const char* format) {
  if (!std::isfinite(value)) return shortest_text(value);
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The order of the tests decides the name. A negative index on a kind that can reflect wins over
// the rest, so a sphere with CURV 0 is a "flat mirror" at index -1 and a "flat" at index 1.5. The
// sign is read from the first wavelength's row of NTAB, so the name does not depend on which
// wavelength is loaded.
std::string kind_name(int k) {
  const optics::SurfaceKindTraits& kind = optics::traits_of(optics::surface_kind_at(optics::model_surfaces(), k));
  const bool flat = kind.paraxial == optics::ParaxialRole::Curved && model.CURV[k] == 0;
  if (kind.can_reflect && k > 0 && model.NTAB[0][k] < 0) return flat ? "flat mirror" : "mirror";
  if (kind.paraxial == optics::ParaxialRole::AsFlat) return std::string(kind.name) + " (as flat)";
  if (flat && kind.kind == optics::SurfaceKind::Sphere) return "flat";
  return kind.name;
}

// The notes must hold an entry for each of the model's NUMB surfaces, as read_prescription_notes
// builds them, because labels and glasses are indexed by surface number.
void print_surfaces(std::FILE* out, const PrescriptionNotes& notes) {
  std::fprintf(out, "%4s  %-16s %16s %16s  %-12s %s\n", "surf", "kind", "1/R (1/mm)", "D (mm)", "label", "glass");
  for (int k = 0; k < model.NUMB; ++k) {
    // The first and last surfaces are named by their place, whatever kind they have, so an ideal
    // lens on the image surface does not show here. print_first_order reports it below its table.
    const std::string kind = k == 0 ? "start plane" : (k == model.NUMB - 1 ? "image" : kind_name(k));
    std::fprintf(out, "%4d  %-16s %16s %16s  %-12s %s\n", k, kind.c_str(), readable(model.CURV[k], "%.9g").c_str(),
                 readable(model.D[k], "%.9g").c_str(), notes.labels[k].c_str(), notes.glasses[k].c_str());
  }
  std::fprintf(out, "\n");
}

// Everything printed for one wavelength.
struct WavelengthFigures {
  // Both parts must come from the same loaded wavelength, as one entry becomes one column of the
  // table.
  FirstOrder first;
  PupilData pupils;
};

// One line of the table for all wavelengths: name heads it in the tab-separated form,
// readable_name in the aligned one. The value functions are lambdas without captures, which is
// what lets them convert to a plain function pointer.
struct Row {
  const char* name;
  const char* readable_name;
  double (*value)(const WavelengthFigures&);
  const char* format;  // of the readable table
};

// The fields of the sheet in the working directory, and where they point.
struct SheetFields {
  input::FieldSet set;
  FieldGeometry geometry;
};

// Needs the loaded model, since the geometry depends on SCANMODE, and the fields must be read
// before the geometry is derived from them. Each call reads the file again into the same object,
// so a reference from an earlier call sees the new contents.
const SheetFields& read_sheet_fields() {
  static SheetFields fields;  // static: the field set is large for the stack
  input::read_fields(input::kPrescriptionFile, fields.set);
  fields.geometry = field_geometry(fields.set, model.SCANMODE);
  return fields;
}

// The geometry decides between the two conjugates; SCANMODE only picks the wording. Any mode other
// than 1 or 2 that ends up at infinity is named as such, so the reader can see the assumption.
const char* conjugate_text(const FieldGeometry& g) {
  if (!g.object_at_infinity) return "the object plane (SCANMODE 2: a finite conjugate)";
  return model.SCANMODE == 1 ? "in front of an object at infinity (SCANMODE 1: an infinite conjugate)"
                             : "in front of an object at infinity (SCANMODE other than 2 taken as an infinite "
                               "conjugate)";
}

}  // namespace

// Computes a WavelengthFigures per wavelength, builds the list of rows, then writes both as a grid
// with quantities down and wavelengths across. The same rows serve both output forms, so a new
// quantity is added in one place.
void print_first_order(std::FILE* out, bool tsv) {
  const PrescriptionNotes notes = read_prescription_notes();
  const SheetFields& fields = read_sheet_fields();
  // Must come before the loop: compute_pupil_data traces real rays and relies on the vertex
  // positions.
  optics::compute_vertex_positions();
  std::vector<WavelengthFigures> data;
  for (int w = 0; w < model.NWAVE; ++w) {
    // The surface view is taken after the wavelength is loaded, so each column is figured for its
    // own wavelength. The last wavelength is still loaded when the function returns.
    optics::load_wavelength(w);
    const optics::SurfaceView surfaces = optics::model_surfaces();
    data.push_back({compute_first_order(surfaces),
                    compute_pupil_data(surfaces, fields.set.field[0], fields.geometry, model.SCANX, model.SCANU)});
  }
  // The back distances count from the last surface before the image: with NUMB 7 the suffix reads
  // "(from surface 5)".
  const int last = model.NUMB - 2;
  const std::string back = "(from surface " + std::to_string(last) + ")";
  std::vector<Row> rows = {
      {"efl", "efl", [](const WavelengthFigures& d) { return d.first.efl; }, "%.9f"},
      {"bfl", "bfl", [](const WavelengthFigures& d) { return d.first.bfl; }, "%.9f"},
      {"ffl", "ffl (from surface 1)", [](const WavelengthFigures& d) { return d.first.ffl; }, "%.9f"},
      {"pp1", "pp1 (from surface 1)", [](const WavelengthFigures& d) { return d.first.pp1; }, "%.9f"},
      {"pp2", "pp2", [](const WavelengthFigures& d) { return d.first.pp2; }, "%.9f"},
      {"petzval", "petzval (1/mm)", [](const WavelengthFigures& d) { return d.first.petzval; }, "%.9g"}};
  // Both figures describe the image of the start plane, which is the object only at a finite
  // conjugate. compute_first_order fills them either way, so the choice to show them is made here.
  if (!fields.geometry.object_at_infinity) {
    rows.push_back(
        {"image", "image of start plane", [](const WavelengthFigures& d) { return d.first.image_distance; }, "%.9f"});
    rows.push_back(
        {"magnification", "magnification", [](const WavelengthFigures& d) { return d.first.magnification; }, "%.9f"});
  }
  const Row pupil_rows[] = {{"fno", "working F-number", [](const WavelengthFigures& d) { return d.pupils.fno; },
                             "%.9f"},
                            {"na", "image-space NA", [](const WavelengthFigures& d) { return d.pupils.na; }, "%.9f"},
                            {"entrance_pupil_z", "entrance pupil (from start plane)",
                             [](const WavelengthFigures& d) { return d.pupils.entrance_pupil_z; }, "%.9f"},
                            {"entrance_pupil_diameter", "entrance pupil diameter",
                             [](const WavelengthFigures& d) { return d.pupils.entrance_pupil_diameter; }, "%.9f"},
                            {"exit_pupil_z", "exit pupil (from image surface)",
                             [](const WavelengthFigures& d) { return d.pupils.exit_pupil_z; }, "%.9f"},
                            {"exit_pupil_diameter", "exit pupil diameter",
                             [](const WavelengthFigures& d) { return d.pupils.exit_pupil_diameter; }, "%.9f"},
                            {"paraxial_image_height", "paraxial image height",
                             [](const WavelengthFigures& d) { return d.pupils.paraxial_image_height; }, "%.9f"}};
  for (const Row& row : pupil_rows) rows.push_back(row);

  // This form carries no surface list and no remarks, so that every line has the same columns: the
  // quantity, then one value per wavelength.
  if (tsv) {
    std::fprintf(out, "quantity");
    for (int w = 0; w < model.NWAVE; ++w) std::fprintf(out, "\t%s", shortest_text(model.WAVE[w]).c_str());
    std::fprintf(out, "\n");
    for (const Row& row : rows) {
      std::fprintf(out, "%s", row.name);
      for (const WavelengthFigures& d : data) std::fprintf(out, "\t%s", shortest_text(row.value(d)).c_str());
      std::fprintf(out, "\n");
    }
    return;
  }

  std::fprintf(out, "%d surfaces, %d wavelengths, %d field(s); start plane: %s\n\n", model.NUMB, model.NWAVE,
               fields.set.count, conjugate_text(fields.geometry));
  print_surfaces(out, notes);
  // The widths here, 40 for the name and 18 for each wavelength, must match those of the rows
  // below or the columns drift apart.
  std::fprintf(out, "%-40s", "first-order data (mm)");
  for (int w = 0; w < model.NWAVE; ++w) {
    std::fprintf(out, " %18s", (shortest_text(model.WAVE[w]) + " nm").c_str());
  }
  std::fprintf(out, "\n");
  for (const Row& row : rows) {
    std::string name = row.readable_name;
    const std::string key = row.name;
    // These three are measured from surface NUMB-2, whose number is known only at run time. The
    // other distances carry their origin in readable_name.
    if (key == "bfl" || key == "pp2" || key == "image") name += " " + back;
    std::fprintf(out, "%-40s", name.c_str());
    for (const WavelengthFigures& d : data) std::fprintf(out, " %18s", readable(row.value(d), row.format).c_str());
    std::fprintf(out, "\n");
  }
  // The count covers surfaces 1 to NUMB-1 and goes by their kinds, so the first wavelength's
  // figure is printed once for the whole table.
  if (!data.empty() && data[0].first.tilted_planes > 0) {
    std::fprintf(out, "\n%d tilted plane(s) taken as flats.\n", data[0].first.tilted_planes);
  }
  if (!data.empty() && data[0].first.ideal_lens_on_image) {
    std::fprintf(out, "\nThe ideal lens on the last segment (surface %d) is not part of these figures.\n",
                 model.NUMB - 1);
  }
}

// Fills the curves of all wavelengths before printing, because the lateral colour in every row
// needs the last wavelength's chief ray. steps must be at least 1, as it is the divisor of the
// field fraction.
void print_field_curves(std::FILE* out, bool tsv, int steps) {
  const SheetFields& fields = read_sheet_fields();
  const FieldGeometry& g = fields.geometry;
  optics::compute_vertex_positions();
  // The unit follows the conjugate: a height on the start plane for an object at infinity, but a
  // slope, the tangent of SCANU, for an object on the start plane.
  const double pupil_radius = g.object_at_infinity ? model.SCANX : std::tan(model.SCANU);
  std::vector<std::vector<FieldCurvePoint>> curves(static_cast<std::size_t>(model.NWAVE));
  for (int w = 0; w < model.NWAVE; ++w) {
    optics::load_wavelength(w);
    const optics::SurfaceView surfaces = optics::model_surfaces();
    // Both ends are included, so the fractions run from exactly 0 to exactly 1. With 10 steps
    // there are 11 points, and i = 3 gives 0.3.
    for (int i = 0; i <= steps; ++i) {
      const double fraction = static_cast<double>(i) / steps;
      curves[w].push_back(field_curve_point(surfaces, g, pupil_radius, fraction));
    }
  }
  // First and last go by the order of the wavelengths in the model, not by their size. With a
  // single wavelength both are the same curve, and the lateral colour is 0 wherever the chief
  // height is finite.
  const std::vector<FieldCurvePoint>& first = curves.front();
  const std::vector<FieldCurvePoint>& last = curves.back();
  const char* field_name = g.object_at_infinity ? "field_angle_rad" : "object_height_mm";
  if (tsv) {
    std::fprintf(out,
                 "wavelength_nm\tfield_fraction\t%s\tchief_image_height_mm\tparaxial_image_height_mm\t"
                 "distortion_percent\ttangential_focus_mm\tsagittal_focus_mm\tlateral_colour_mm\n",
                 field_name);
  } else {
    std::fprintf(out, "field curves, %d field points; start plane: %s\n", steps + 1, conjugate_text(g));
    std::fprintf(out, "field direction (%s, %s); entrance pupil %s mm from the start plane\n",
                 shortest_text(g.ex).c_str(), shortest_text(g.ey).c_str(), readable(g.pupil_z, "%.9g").c_str());
    std::fprintf(out, "heights and foci in mm, foci from the image surface (+ behind it)\n\n");
    std::fprintf(out, "%10s %8s %14s %14s %14s %13s %12s %12s %12s\n", "wave (nm)", "fraction",
                 g.object_at_infinity ? "angle (rad)" : "object (mm)", "chief height", "paraxial", "distortion %",
                 "tangential", "sagittal", "lat. colour");
  }
  for (int w = 0; w < model.NWAVE; ++w) {
    for (std::size_t i = 0; i < curves[w].size(); ++i) {
      const FieldCurvePoint& p = curves[w][i];
      // Depends on the field point alone, so the same value repeats under each wavelength. Chief
      // heights of 10.002 at the first and 10.005 at the last give 0.003.
      const double lateral_colour = last[i].chief_height - first[i].chief_height;
      if (tsv) {
        // The order must match the header line written above, column for column.
        const double values[] = {model.WAVE[w],      p.fraction,        p.field,
                                 p.chief_height,     p.paraxial_height, p.distortion_percent,
                                 p.tangential_focus, p.sagittal_focus,  lateral_colour};
        for (std::size_t v = 0; v < sizeof values / sizeof values[0]; ++v) {
          std::fprintf(out, "%s%s", v == 0 ? "" : "\t", shortest_text(values[v]).c_str());
        }
        std::fprintf(out, "\n");
      } else {
        std::fprintf(out, "%10s %8s %14s %14s %14s %13s %12s %12s %12s\n", shortest_text(model.WAVE[w]).c_str(),
                     readable(p.fraction, "%.4f").c_str(), readable(p.field, "%.9f").c_str(),
                     readable(p.chief_height, "%.9f").c_str(), readable(p.paraxial_height, "%.9f").c_str(),
                     readable(p.distortion_percent, "%.7f").c_str(), readable(p.tangential_focus, "%.6f").c_str(),
                     readable(p.sagittal_focus, "%.6f").c_str(), readable(lateral_colour, "%.6f").c_str());
      }
    }
  }
}

// Nothing is read from the folder until the whole command line has been accepted, so a wrong call
// is reported before any complaint about the prescription.
int run_lens_info(int argc, char** argv, std::FILE* out, std::FILE* err) {
  bool tsv = false;
  bool fields = false;
  bool steps_given = false;
  int steps = kDefaultFieldSteps;
  const char* directory = nullptr;
  if (apps::answer_help_or_version(kTool, argc, argv, out) >= 0) return kInfoPrinted;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--tsv") == 0) {
      tsv = true;
      continue;
    }
    if (std::strcmp(argv[i], "--fields") == 0) {
      fields = true;
      continue;
    }
    if (std::strcmp(argv[i], "--steps") == 0) {
      // The test for a following argument comes first, so argv is not read past its end when
      // --steps is the last word.
      if (i + 1 >= argc || !read_step_count(argv[i + 1], steps)) {
        apps::wrong_call(kTool, err, "--steps needs a whole number from 1 to %d, not \"%s\"", kMaxFieldSteps,
                         i + 1 < argc ? argv[i + 1] : "");
        return kInfoWrongCall;
      }
      steps_given = true;
      // Skips the number just used, which would otherwise be taken as the folder.
      ++i;
      continue;
    }
    // Comes after the known options, so whatever else begins with a dash is refused. A folder with
    // such a name can still be given as "./-name".
    if (argv[i][0] == '-') {
      apps::wrong_call(kTool, err, "unknown option \"%s\"", argv[i]);
      return kInfoWrongCall;
    }
    if (directory != nullptr) {
      apps::wrong_call(kTool, err, "unexpected argument \"%s\": one folder at most", argv[i]);
      return kInfoWrongCall;
    }
    directory = argv[i];
  }
  // Tested after the loop, so --steps may stand before or after --fields.
  if (steps_given && !fields) {
    apps::wrong_call(kTool, err, "--steps counts the field points of --fields");
    return kInfoWrongCall;
  }
  // The prescription is opened by its bare name, so the folder must be entered before the check
  // and the load.
  if (directory != nullptr && !platform::change_working_directory(directory)) {
    std::fprintf(err, "lens-info: cannot enter \"%s\": %s\n", directory, std::strerror(errno));
    return kInfoWrongCall;
  }
  if (!prescription_is_readable(err)) return kInfoRefused;
  input::load_prescription();
  if (fields) {
    print_field_curves(out, tsv, steps);
  } else {
    print_first_order(out, tsv);
  }
  // The table is this tool's only product: one that did not reach its
  // reader (a full disk under a redirection) is a failure, not a success.
  errno = 0;
  // The flush brings out errors of text still in the buffer, and ferror those of earlier writes.
  // With errno cleared beforehand, an earlier error after a clean flush reads "write error"
  // instead of some unrelated reason.
  if (std::fflush(out) != 0 || std::ferror(out) != 0) {
    std::fprintf(err, "lens-info: cannot write the standard output: %s\n",
                 errno != 0 ? std::strerror(errno) : "write error");
    return kInfoWrongCall;
  }
  return kInfoPrinted;
}

}  // namespace paraxial
