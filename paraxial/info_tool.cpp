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
#include "optics/surface_kinds.h"
#include "paraxial/first_order.h"
#include "paraxial/number_text.h"
#include "paraxial/prescription_notes.h"
#include "platform/file_access.h"
#include "platform/working_directory.h"

namespace paraxial {

namespace {

using optics::model;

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
               "  image, magnification: the paraxial image of the start plane (from the\n"
               "           vertex of surface NUMB-2), unless the start plane stands in front\n"
               "           of an object at infinity (lens-import's label \"%s\")\n"
               "Distances in mm, signed along the trace's +z (after a mirror, the mirrored\n"
               "frame's). A system without power shows inf and nan. Mirrors act in the\n"
               "mirrored frame, an ideal lens as its exact paraxial transfer, a tilted plane\n"
               "as a flat (the table says so).\n"
               "\n"
               "  --tsv   tab-separated: a header row \"quantity\" and the wavelengths in nm,\n"
               "          then one row per quantity, numbers as the shortest exact text\n"
               "\n"
               "Exit status: 0 printed; 1 no prescription to read (missing, unreadable,\n"
               "NUMB below 2 or above 100, NWAVE below 1 or above 20); 2 a wrong call,\n"
               "DIR cannot be entered or the standard output cannot be written.\n",
               kInfinityStartLabel);
}

const apps::ToolDescription kTool = {"lens-info",
                                     "usage: lens-info [--tsv] [DIR]\n"
                                     "       lens-info --help | --version\n",
                                     nullptr, print_description};

// The checks that keep the engine's loader from correcting anything.
bool prescription_is_readable(std::FILE* err) {
  const char* reason_text = "";
  std::FILE* file = platform::open_for_reading(input::kPrescriptionFile, &reason_text);
  if (file == nullptr) {
    std::fprintf(err, "lens-info: cannot open \"%s\": %s\n", input::kPrescriptionFile, reason_text);
    return false;
  }
  char byte;
  errno = 0;
  const std::size_t count = std::fread(&byte, 1, 1, file);
  const bool failed = count == 0 && std::ferror(file) != 0;
  const int reason = errno;
  std::fclose(file);
  if (failed) {
    std::fprintf(err, "lens-info: cannot read \"%s\": %s\n", input::kPrescriptionFile, std::strerror(reason));
    return false;
  }
  static input::CellGrid grid;
  input::read_cell_grid(input::kPrescriptionFile, input::kPrescriptionColumns, input::kPrescriptionRows,
                        input::kPrescriptionCellWidth, grid);
  const int surfaces = grid.integer(input::kSurfaceCountCell.column, input::kSurfaceCountCell.row);
  const int wavelengths = grid.integer(input::kWavelengthCountCell.column, input::kWavelengthCountCell.row);
  if (surfaces < 2 || surfaces > optics::kMaxSurfaces) {
    std::fprintf(err, "lens-info: \"%s\" gives NUMB %d; first-order data needs 2 to %d surfaces\n",
                 input::kPrescriptionFile, surfaces, optics::kMaxSurfaces);
    return false;
  }
  if (wavelengths < 1 || wavelengths > optics::kMaxWavelengths) {
    std::fprintf(err, "lens-info: \"%s\" gives NWAVE %d; first-order data needs 1 to %d wavelengths\n",
                 input::kPrescriptionFile, wavelengths, optics::kMaxWavelengths);
    return false;
  }
  return true;
}

std::string readable(double value, const char* format) {
  if (!std::isfinite(value)) return shortest_text(value);
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string kind_name(int k) {
  const optics::SurfaceKindTraits& kind = optics::traits_of(optics::surface_kind(model.KIND[k]));
  if (kind.can_reflect && k > 0 && model.NTAB[0][k] < 0) return "mirror";
  if (kind.paraxial == optics::ParaxialRole::AsFlat) return std::string(kind.name) + " (as flat)";
  return kind.name;
}

void print_surfaces(std::FILE* out, const PrescriptionNotes& notes) {
  std::fprintf(out, "%4s  %-16s %16s %16s  %-12s %s\n", "surf", "kind", "1/R (1/mm)", "D (mm)", "label", "glass");
  for (int k = 0; k < model.NUMB; ++k) {
    const std::string kind = k == 0 ? "start plane" : (k == model.NUMB - 1 ? "image" : kind_name(k));
    std::fprintf(out, "%4d  %-16s %16s %16s  %-12s %s\n", k, kind.c_str(), readable(model.CURV[k], "%.9g").c_str(),
                 readable(model.D[k], "%.9g").c_str(), notes.labels[k].c_str(), notes.glasses[k].c_str());
  }
  std::fprintf(out, "\n");
}

struct Row {
  const char* name;
  const char* readable_name;
  double FirstOrder::*value;
};

}  // namespace

void print_first_order(std::FILE* out, bool tsv) {
  const PrescriptionNotes notes = read_prescription_notes();
  std::vector<FirstOrder> data;
  for (int w = 0; w < model.NWAVE; ++w) {
    optics::load_wavelength(w);
    data.push_back(compute_first_order(optics::model_surfaces()));
  }
  const int last = model.NUMB - 2;
  const std::string back = "(from surface " + std::to_string(last) + ")";
  std::vector<Row> rows = {{"efl", "efl", &FirstOrder::efl},
                           {"bfl", "bfl", &FirstOrder::bfl},
                           {"ffl", "ffl (from surface 1)", &FirstOrder::ffl},
                           {"pp1", "pp1 (from surface 1)", &FirstOrder::pp1},
                           {"pp2", "pp2", &FirstOrder::pp2},
                           {"petzval", "petzval (1/mm)", &FirstOrder::petzval}};
  if (!notes.object_at_infinity) {
    rows.push_back({"image", "image of start plane", &FirstOrder::image_distance});
    rows.push_back({"magnification", "magnification", &FirstOrder::magnification});
  }

  if (tsv) {
    std::fprintf(out, "quantity");
    for (int w = 0; w < model.NWAVE; ++w) std::fprintf(out, "\t%s", shortest_text(model.WAVE[w]).c_str());
    std::fprintf(out, "\n");
    for (const Row& row : rows) {
      std::fprintf(out, "%s", row.name);
      for (const FirstOrder& d : data) std::fprintf(out, "\t%s", shortest_text(d.*(row.value)).c_str());
      std::fprintf(out, "\n");
    }
    return;
  }

  std::fprintf(out, "%d surfaces, %d wavelengths; start plane: %s\n\n", model.NUMB, model.NWAVE,
               notes.object_at_infinity ? "in front of an object at infinity" : "the object plane");
  print_surfaces(out, notes);
  std::fprintf(out, "%-40s", "first-order data (mm)");
  for (int w = 0; w < model.NWAVE; ++w) {
    std::fprintf(out, " %18s", (shortest_text(model.WAVE[w]) + " nm").c_str());
  }
  std::fprintf(out, "\n");
  for (const Row& row : rows) {
    std::string name = row.readable_name;
    if (row.value == &FirstOrder::bfl || row.value == &FirstOrder::pp2 || row.value == &FirstOrder::image_distance) {
      name += " " + back;
    }
    std::fprintf(out, "%-40s", name.c_str());
    for (const FirstOrder& d : data) {
      const double value = d.*(row.value);
      std::fprintf(out, " %18s", readable(value, row.value == &FirstOrder::petzval ? "%.9g" : "%.9f").c_str());
    }
    std::fprintf(out, "\n");
  }
  if (!data.empty() && data[0].tilted_planes > 0) {
    std::fprintf(out, "\n%d tilted plane(s) taken as flats.\n", data[0].tilted_planes);
  }
  if (!data.empty() && data[0].ideal_lens_on_image) {
    std::fprintf(out, "\nThe ideal lens on the last segment (surface %d) is not part of these figures.\n",
                 model.NUMB - 1);
  }
}

int run_lens_info(int argc, char** argv, std::FILE* out, std::FILE* err) {
  bool tsv = false;
  const char* directory = nullptr;
  if (apps::answer_help_or_version(kTool, argc, argv, out) >= 0) return kInfoPrinted;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--tsv") == 0) {
      tsv = true;
      continue;
    }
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
  if (directory != nullptr && !platform::change_working_directory(directory)) {
    std::fprintf(err, "lens-info: cannot enter \"%s\": %s\n", directory, std::strerror(errno));
    return kInfoWrongCall;
  }
  if (!prescription_is_readable(err)) return kInfoRefused;
  input::load_prescription();
  print_first_order(out, tsv);
  // The table is this tool's only product: one that did not reach its
  // reader (a full disk under a redirection) is a failure, not a success.
  errno = 0;
  if (std::fflush(out) != 0 || std::ferror(out) != 0) {
    std::fprintf(err, "lens-info: cannot write the standard output: %s\n",
                 errno != 0 ? std::strerror(errno) : "write error");
    return kInfoWrongCall;
  }
  return kInfoPrinted;
}

}  // namespace paraxial
