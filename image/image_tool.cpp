/*
 * Runs the image analyses from a command line or for a caller that wants the tables as text. The
 * command line is read into Options, the working directory is changed to the prescription's
 * folder, and the prescription is loaded into the shared optics model and checked. Each field is
 * then traced into one pupil bundle per wavelength, analysed and printed before the next begins.
 * PSF samples are gathered in a string over all fields and written at the end, only if every field
 * succeeded. Messages go to the error stream, so the output holds nothing but results.
 */
#include "image/image_tool.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "apps/tool_command_line.h"
#include "image/encircled_energy.h"
#include "image/image_analyses.h"
#include "image/psf_grid.h"
#include "image/pupil_bundle.h"
#include "input/field_rows.h"
#include "input/prescription_loader.h"
#include "optics/optical_model.h"
#include "optics/trace_failure.h"
#include "platform/file_access.h"
#include "platform/working_directory.h"
#include "reports/scan.h"

namespace image {

namespace {

using optics::model;

constexpr int kDefaultGrid = 128;
constexpr int kLargestGrid = 1024;

enum class Analysis { Mtf, Psf, Ee };

// What the command line asked for. A grid of 0 differs from an explicit 128: it lets the
// encircled-energy analysis pick a finer grid, while a given number is kept.
struct Options {
  const char* directory = nullptr;
  Analysis analysis = Analysis::Mtf;
  bool analysis_given = false;
  std::vector<double> frequencies;  // empty: the default ones
  int grid = 0;                     // 0: not given
  bool geometric = false;
  bool tsv = false;
  std::string grid_out;  // psf: the file for the PSF samples
};

// The text is a printf format, so a literal percent sign is doubled, and the two %d take the
// default and the largest grid in that order.
void print_description(std::FILE* out) {
  std::fprintf(out,
               "The image quality of the bundle that job 1 traces for the prescription\n"
               "\"IN_FM.txt\" in the folder DIR: the central ray's start values, and around\n"
               "them the disc of start points of radius SCANX (SCANMODE 1) or of start\n"
               "angles of radius SCANU (SCANMODE 2), sampled on a grid of N points across\n"
               "(default %d), at every wavelength and polychromatic by the weights.\n"
               "\n"
               "  mtf   diffraction MTF, tangential and sagittal, in cycles/mm on the image\n"
               "        surface, with the aberration-free limit of the same pupil\n"
               "        --freq F1,F2,...  the frequencies (default: 0 and 10 steps up to the\n"
               "                          cutoff of the shortest wavelength)\n"
               "        --geometric       the geometric MTF from the ray intercepts instead\n"
               "  psf   Strehl ratio per wavelength and polychromatic\n"
               "        --grid-out FILE   also the PSF samples of each wavelength as a TSV grid\n"
               "                          (field wavelength_nm i j x_mm y_mm intensity;\n"
               "                          intensity 1 is the peak of the aberration-free PSF)\n"
               "  ee    radii (mm) enclosing 50, 80 and 90 %% of the energy, about the chief\n"
               "        image point (poly: the weighted mean one); without --grid the grid is\n"
               "        chosen so that the PSF's field of view holds the spot\n"
               "  --grid N   pupil samples across, 1 to %d\n"
               "  --tsv      tab-separated rows for scripts, every value %%.17g\n"
               "\n"
               "Field rows of the prescription (rows 120 on, labelled field) are analysed one\n"
               "block each after field 1, the central ray; in TSV a block is its header and\n"
               "rows, the blocks separated by an empty line.\n"
               "Rays that fail (a miss, total internal reflection, an asphere that does not\n"
               "converge) are left out of the pupil and counted on standard error with the\n"
               "surface where they fail and why. Nothing is written into the folder.\n"
               "Exit status: 0 printed; 1 no prescription, or a bundle that cannot be\n"
               "analysed (SCANMODE other than 1 and 2, the chief ray lost); 2 a wrong call.\n",
               kDefaultGrid, kLargestGrid);
}

const apps::ToolDescription kTool = {"lens-image",
                                     "usage: lens-image DIR mtf [--freq F1,F2,...] [--grid N] [--geometric] [--tsv]\n"
                                     "       lens-image DIR psf [--grid N] [--grid-out FILE] [--tsv]\n"
                                     "       lens-image DIR ee  [--grid N] [--tsv]\n"
                                     "       lens-image --help | --version\n",
                                     "", print_description};

bool parse_grid(const char* text, int& grid) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  // Refuses text without digits, trailing characters such as in "128x", values out of range for
  // long, and anything outside 1 to the largest grid. The caller's grid is changed only on
  // success.
  if (end == text || *end != '\0' || errno != 0 || value < 1 || value > kLargestGrid) return false;
  grid = static_cast<int>(value);
  return true;
}

// Splits at the commas and reads each piece as a number: "0,50" gives 0 and 50. An empty piece is
// an error, so "10,20," and "" are refused. After a failure the vector may hold the pieces read so
// far.
bool parse_frequencies(const char* text, std::vector<double>& frequencies) {
  frequencies.clear();
  std::string list = text;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = list.find(',', start);
    const std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(item.c_str(), &end);
    // The end pointer must reach the end of the piece, which rejects "50x". The finite test is
    // needed besides errno because strtod accepts the words "inf" and "nan" without an error.
    if (item.empty() || end != item.c_str() + item.size() || errno != 0 || !std::isfinite(value) || value < 0) {
      return false;
    }
    frequencies.push_back(value);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

// Reads the command line; returns -1 to go on, else the exit status.
int read_options(int argc, char** argv, Options& options, std::FILE* out, std::FILE* err) {
  // Has to come before the loop, which would refuse --help and --version as unknown options.
  if (apps::answer_help_or_version(kTool, argc, argv, out) >= 0) return kImagePrinted;
  // Options may stand before the analysis name, so the loop only notes that they were given;
  // whether they suit the analysis is decided after it.
  bool grid_out_given = false;
  bool freq_given = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (std::strcmp(arg, "--tsv") == 0) {
      options.tsv = true;
    } else if (std::strcmp(arg, "--geometric") == 0) {
      options.geometric = true;
    } else if (std::strcmp(arg, "--grid") == 0) {
      if (!has_value || !parse_grid(argv[i + 1], options.grid)) {
        return apps::wrong_call(kTool, err, "--grid needs a whole number of pupil samples from 1 to %d, not \"%s\"",
                                kLargestGrid, has_value ? argv[i + 1] : "");
      }
      // Steps over the value, which would otherwise be read as the next argument.
      ++i;
    } else if (std::strcmp(arg, "--freq") == 0) {
      if (!has_value || !parse_frequencies(argv[i + 1], options.frequencies)) {
        return apps::wrong_call(kTool, err,
                                "--freq needs frequencies in cycles/mm, numbers of 0 or more separated by commas, "
                                "not \"%s\"",
                                has_value ? argv[i + 1] : "");
      }
      freq_given = true;
      ++i;
    } else if (std::strcmp(arg, "--grid-out") == 0) {
      if (!has_value || argv[i + 1][0] == '\0') {
        return apps::wrong_call(kTool, err, "--grid-out needs a file name");
      }
      options.grid_out = argv[i + 1];
      grid_out_given = true;
      ++i;
    } else if (arg[0] == '-') {
      return apps::wrong_call(kTool, err, "unknown option \"%s\"", arg);
    } else if (options.directory == nullptr) {
      // The first argument that is not an option is the folder, the second the analysis; a third
      // is refused.
      options.directory = arg;
    } else if (!options.analysis_given) {
      if (std::strcmp(arg, "mtf") == 0) {
        options.analysis = Analysis::Mtf;
      } else if (std::strcmp(arg, "psf") == 0) {
        options.analysis = Analysis::Psf;
      } else if (std::strcmp(arg, "ee") == 0) {
        options.analysis = Analysis::Ee;
      } else {
        return apps::wrong_call(kTool, err, "unknown analysis \"%s\"; the analyses are mtf, psf and ee", arg);
      }
      options.analysis_given = true;
    } else {
      return apps::wrong_call(kTool, err, "unexpected argument \"%s\"", arg);
    }
  }
  if (options.directory == nullptr || !options.analysis_given) {
    return apps::wrong_call(kTool, err, "give a folder and an analysis (mtf, psf or ee)");
  }
  if (options.analysis != Analysis::Mtf && (freq_given || options.geometric)) {
    // With both options given, the message names --freq.
    return apps::wrong_call(kTool, err, "%s is an option of mtf only", freq_given ? "--freq" : "--geometric");
  }
  if (options.analysis != Analysis::Psf && grid_out_given) {
    return apps::wrong_call(kTool, err, "--grid-out is an option of psf only");
  }
  // The PSF file is named from where the tool was started.
  if (grid_out_given && options.grid_out[0] != '/' && !(options.grid_out.size() > 1 && options.grid_out[1] == ':')) {
    // run_lens_image changes the directory before it writes this file, so a relative name has to
    // be made absolute here. Started in /work, "psf.tsv" becomes "/work/psf.tsv"; names that begin
    // with a slash or a drive letter and colon stay as they are.
    options.grid_out = platform::current_folder() + "/" + options.grid_out;
  }
  return -1;
}

// Spells not-a-number and the infinities itself, as printf may write them differently from one
// platform to another, for example with a sign on nan.
std::string number(double value, const char* format) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char text[64];
  std::snprintf(text, sizeof text, format, value + 0.0);  // -0 reads as 0
  return text;
}

// The checks that keep the engine's loader from correcting anything the
// analyses need.
bool prescription_is_usable(std::FILE* err) {
  const char* reason = "";
  // Opened only to learn whether it can be read and to report the reason if not; the loader below
  // opens it by itself and returns nothing that is checked here.
  std::FILE* file = platform::open_for_reading(input::kPrescriptionFile, &reason);
  if (file == nullptr) {
    std::fprintf(err, "lens-image: cannot open \"%s\": %s\n", input::kPrescriptionFile, reason);
    return false;
  }
  platform::close_file(file);
  input::load_prescription();
  // The counts are checked before anything is indexed by them: the loops over wavelengths below
  // rely on NWAVE lying within the arrays.
  if (model.NUMB < 2 || model.NUMB > optics::kMaxSurfaces) {
    std::fprintf(err, "lens-image: \"%s\" gives NUMB %d; the analyses need 2 to %d surfaces\n",
                 input::kPrescriptionFile, model.NUMB, optics::kMaxSurfaces);
    return false;
  }
  if (model.NWAVE < 1 || model.NWAVE > optics::kMaxWavelengths) {
    std::fprintf(err, "lens-image: \"%s\" gives NWAVE %d; the analyses need 1 to %d wavelengths\n",
                 input::kPrescriptionFile, model.NWAVE, optics::kMaxWavelengths);
    return false;
  }
  double weights = 0;
  for (int w = 0; w < model.NWAVE; ++w) {
    // Written as a negation so that not-a-number fails too, since each comparison with it is
    // false. The same holds for the weight.
    if (!(model.WAVE[w] > 0) || !std::isfinite(model.WAVE[w])) {
      std::fprintf(err, "lens-image: wavelength %d is %s nm; the analyses need wavelengths above 0\n", w + 1,
                   number(model.WAVE[w], "%.6g").c_str());
      return false;
    }
    if (!(model.WGT[w] >= 0) || !std::isfinite(model.WGT[w])) {
      std::fprintf(err, "lens-image: the weight of wavelength %d is %s; the analyses need weights of 0 or more\n",
                   w + 1, number(model.WGT[w], "%.6g").c_str());
      return false;
    }
    weights += model.WGT[w];
  }
  // Single weights of 0 are allowed, but their sum divides the polychromatic rows.
  if (!(weights > 0)) {
    std::fprintf(err, "lens-image: the weights of the wavelengths add up to 0; the polychromatic rows need more\n");
    return false;
  }
  // The two scan modes decide whether the bundle is a disc of start points or of start angles;
  // with another mode there is no pupil to sample.
  if (model.SCANMODE != reports::kPositionScan && model.SCANMODE != reports::kAngleScan) {
    std::fprintf(err, "lens-image: SCANMODE %d names no bundle; the analyses need 1 (positions) or 2 (angles)\n",
                 model.SCANMODE);
    return false;
  }
  return true;
}

// 17 significant digits are enough to read the same double back.
std::string full(double value) { return number(value, "%.17g"); }

// The polychromatic rows carry a wavelength of 0, so the flag and not the number decides what is
// shown.
std::string wavelength_cell(bool poly, double nm) { return poly ? "poly" : full(nm); }

std::string readable_wavelength(bool poly, double nm) { return poly ? "poly" : number(nm, "%.4g") + " nm"; }

// "field k, " before the wavelength in the messages when the prescription
// has several fields.
std::string field_label;

// Lines on standard error about what the analyses left out.
void report_lost_rays(const PupilBundle& b, std::FILE* err) {
  for (int k = 0; k < optics::kSurfaceCapacity; ++k) {
    for (int reason = 0; reason < optics::kTraceFailureKinds; ++reason) {
      // Counts are kept per surface and reason, so one line is printed for each combination that
      // occurred and none for a pupil without losses.
      if (b.failed_at[k][reason] == 0) continue;
      std::fprintf(err,
                   "lens-image: %s%s: %lld of %lld pupil rays fail at surface %d (%s) and are left out of the pupil\n",
                   field_label.c_str(), readable_wavelength(false, b.wavelength_nm).c_str(), b.failed_at[k][reason],
                   b.disc_count, k,
                   reason == optics::kNoFailure ? "no finite values" : optics::trace_failure_text(reason));
    }
  }
}

// Segments that run backwards (z falling without a mirror) count with their sign.
void report_backward_segments(const PupilBundle& b, std::FILE* err) {
  // Static, so there is one record for all calls and each call overwrites it; two calls must not
  // run at the same time.
  static optics::RayRecord chief;
  b.start(0, 0, chief);
  optics::trace_segments(b.surfaces(), chief, 0);
  for (int k = 0; k + 1 < b.surfaces().NUMB; ++k) {
    // Segments with a negative NCUR at their far end are not judged by falling z, and those
    // without a path have no length to judge.
    if (b.surfaces().NCUR[k + 1] < 0 || chief.LFLAG[k] == optics::kSegmentWithoutPath) continue;
    // With z counted along the axis, going from 5.0 to 4.2 on such a segment is reported.
    if (chief.Z[k + 1] < chief.Z[k]) {
      std::fprintf(err, "lens-image: the chief ray runs backwards from surface %d to %d; its path counts negative\n", k,
                   k + 1);
    }
  }
}

// The bundles of one field at every wavelength; false (with the reason on
// `err`) when one cannot be analysed.
bool trace_bundles(const FieldPoint& field, int grid, std::vector<PupilBundle>& bundles, std::FILE* err) {
  // Starts from an empty list, so the same vector can be used for a second trace on another grid.
  // On failure it holds the bundles up to the one that could not be used.
  bundles.clear();
  bundles.reserve(static_cast<std::size_t>(model.NWAVE));
  for (int w = 0; w < model.NWAVE; ++w) {
    bundles.emplace_back(model, w, field, grid);
    const PupilBundle& b = bundles.back();
    // The chief ray is tested before the map, so that a lost chief ray is reported as such and not
    // as a bundle without extent.
    if (!b.chief_reached) {
      std::fprintf(err, "lens-image: %s%s: the chief ray does not reach the image surface\n", field_label.c_str(),
                   readable_wavelength(false, b.wavelength_nm).c_str());
      return false;
    }
    if (!b.map_found) {
      std::fprintf(err,
                   "lens-image: %s%s: the bundle has no extent in image-space directions (SCANX or SCANU 0, or "
                   "the marginal rays lost)\n",
                   field_label.c_str(), readable_wavelength(false, b.wavelength_nm).c_str());
      return false;
    }
    report_lost_rays(b, err);
    // Reported for the first wavelength alone, so that a field with several wavelengths does not
    // repeat the message.
    if (w == 0) report_backward_segments(b, err);
  }
  return true;
}

// The grid for the encircled energy: the PSF's field of view must be at
// least four times the largest intercept distance from the chief point.
int grid_for_spot(const std::vector<PupilBundle>& bundles) {
  int needed = kDefaultGrid;
  for (const PupilBundle& b : bundles) {
    const double a = b.a_t > b.a_s ? b.a_t : b.a_s;
    // A little beyond the bound: the finer grid reaches a little further out.
    const double n = 1.05 * 8 * b.spot_radius * a / b.wavelength_mm;
    // Keeps the largest need of all wavelengths, as they share one grid, and never goes below the
    // default. The comparison with the largest grid comes before the cast, since a huge value
    // would not fit an int.
    if (n > needed) needed = n < kLargestGrid ? static_cast<int>(std::ceil(n)) : kLargestGrid;
  }
  return needed;
}

// Still needed after the grid was chosen automatically, because the choice stops at the largest
// grid, and a grid from the command line is not adjusted at all.
void warn_small_view(const std::vector<PupilBundle>& bundles, std::FILE* err) {
  for (const PupilBundle& b : bundles) {
    const double view = field_of_view(b);
    // For a spot radius of 0.1 mm the view must reach 0.4 mm; 128 samples with a = 0.1 at 0.0005
    // mm give 0.32 mm and so a warning.
    if (view < 4 * b.spot_radius) {
      std::fprintf(err,
                   "lens-image: %s%s: the PSF's field of view, %.4g mm at %d samples, is less than 4 times the "
                   "spot's radius %.4g mm; the energy outside it folds back (a larger --grid helps)\n",
                   field_label.c_str(), readable_wavelength(false, b.wavelength_nm).c_str(), view, b.grid,
                   b.spot_radius);
    }
  }
}

// The ray count is that of the rays kept in the pupil, after the failed ones were left out.
void print_bundle_summary(const std::vector<PupilBundle>& bundles, std::FILE* out) {
  for (const PupilBundle& b : bundles) {
    std::fprintf(out, "  %-10s weight %-8s chief image point (%s, %s) mm, %zu pupil rays, NA t %s s %s\n",
                 readable_wavelength(false, b.wavelength_nm).c_str(), number(b.weight, "%.6g").c_str(),
                 number(b.chief_point.x, "%.6f").c_str(), number(b.chief_point.y, "%.6f").c_str(), b.pupil.size(),
                 number(b.a_t, "%.6f").c_str(), number(b.a_s, "%.6f").c_str());
  }
}

// As TSV a header and full-precision rows with no title, so that scripts can read the block
// directly; otherwise an aligned table with rounded numbers. The Strehl and energy tables follow
// the same pattern.
void print_mtf(const std::vector<MtfRow>& rows, bool tsv, bool geometric, std::FILE* out) {
  if (tsv) {
    std::fprintf(out, "wavelength_nm\tfrequency_per_mm\ttangential\tsagittal\tdiffraction_limit\n");
    for (const MtfRow& r : rows) {
      std::fprintf(out, "%s\t%s\t%s\t%s\t%s\n", wavelength_cell(r.poly, r.wavelength_nm).c_str(),
                   full(r.frequency).c_str(), full(r.tangential).c_str(), full(r.sagittal).c_str(),
                   full(r.limit).c_str());
    }
    return;
  }
  std::fprintf(out, "\n%s MTF\n", geometric ? "geometric" : "diffraction");
  std::fprintf(out, "  %-10s %14s %12s %12s %12s\n", "wavelength", "cycles/mm", "tangential", "sagittal",
               "diffr. limit");
  for (const MtfRow& r : rows) {
    std::fprintf(out, "  %-10s %14s %12s %12s %12s\n", readable_wavelength(r.poly, r.wavelength_nm).c_str(),
                 number(r.frequency, "%.3f").c_str(), number(r.tangential, "%.5f").c_str(),
                 number(r.sagittal, "%.5f").c_str(), number(r.limit, "%.5f").c_str());
  }
}

void print_strehl(const std::vector<StrehlRow>& rows, bool tsv, std::FILE* out) {
  if (tsv) {
    std::fprintf(out, "wavelength_nm\tstrehl\n");
    for (const StrehlRow& r : rows) {
      std::fprintf(out, "%s\t%s\n", wavelength_cell(r.poly, r.wavelength_nm).c_str(), full(r.strehl).c_str());
    }
    return;
  }
  std::fprintf(out, "\nStrehl ratio\n  %-10s %12s\n", "wavelength", "strehl");
  for (const StrehlRow& r : rows) {
    std::fprintf(out, "  %-10s %12s\n", readable_wavelength(r.poly, r.wavelength_nm).c_str(),
                 number(r.strehl, "%.5f").c_str());
  }
}

// A radius that was not reached arrives as not-a-number and is printed as "nan" in both forms, so
// the columns stay complete.
void print_energy(const std::vector<EnergyRow>& rows, bool tsv, std::FILE* out) {
  if (tsv) {
    std::fprintf(out, "wavelength_nm\tr50_mm\tr80_mm\tr90_mm\n");
    for (const EnergyRow& r : rows) {
      std::fprintf(out, "%s\t%s\t%s\t%s\n", wavelength_cell(r.poly, r.wavelength_nm).c_str(), full(r.r50).c_str(),
                   full(r.r80).c_str(), full(r.r90).c_str());
    }
    return;
  }
  std::fprintf(out, "\nencircled energy about the chief image point, radii in mm\n");
  std::fprintf(out, "  %-10s %12s %12s %12s\n", "wavelength", "50 %", "80 %", "90 %");
  for (const EnergyRow& r : rows) {
    std::fprintf(out, "  %-10s %12s %12s %12s\n", readable_wavelength(r.poly, r.wavelength_nm).c_str(),
                 number(r.r50, "%.6f").c_str(), number(r.r80, "%.6f").c_str(), number(r.r90, "%.6f").c_str());
  }
}

const char* analysis_title(const Options& options) {
  switch (options.analysis) {
    case Analysis::Mtf: return options.geometric ? "geometric MTF" : "diffraction MTF";
    case Analysis::Psf: return "PSF";
    case Analysis::Ee: return "encircled energy";
  }
  return "";
}

// One field's analysis; false when it cannot be done.
bool analyse_field(const Options& options, int field_number, const FieldPoint& field, std::string& grid_text,
                   std::FILE* out, std::FILE* err) {
  std::vector<PupilBundle> bundles;
  // The first trace uses the given grid or the default. For the encircled energy it also supplies
  // the spot radius from which the final grid is worked out.
  const int first_grid = options.grid > 0 ? options.grid : kDefaultGrid;
  if (!trace_bundles(field, first_grid, bundles, err)) return false;
  if (options.analysis == Analysis::Ee) {
    if (options.grid == 0) {
      const int grid = grid_for_spot(bundles);
      // Traces again only if the spot needs more than the default. The bundles are replaced, so
      // what follows sees the finer grid alone.
      if (grid != first_grid && !trace_bundles(field, grid, bundles, err)) return false;
    }
    warn_small_view(bundles, err);
  }
  // The heading and the bundle summary are for readers; in TSV mode the output starts with the
  // column header.
  if (!options.tsv) {
    std::fprintf(out, "%sfield %d: X0 %s Y0 %s mm, U0 %s V0 %s rad; %s, %d x %d pupil samples\n",
                 field_number > 1 ? "\n" : "", field_number, number(field.X0, "%.6g").c_str(),
                 number(field.Y0, "%.6g").c_str(), number(field.U0, "%.6g").c_str(), number(field.V0, "%.6g").c_str(),
                 analysis_title(options), bundles[0].grid, bundles[0].grid);
    print_bundle_summary(bundles, out);
  }
  switch (options.analysis) {
    case Analysis::Mtf: {
      // An empty list stands for the default, which depends on this field's apertures and so may
      // differ from field to field.
      const std::vector<double> frequencies = options.frequencies.empty() ? default_frequencies(bundles)
                                                                          : options.frequencies;
      print_mtf(mtf_rows(bundles, frequencies, options.geometric), options.tsv, options.geometric, out);
      break;
    }
    case Analysis::Psf:
      print_strehl(strehl_rows(bundles), options.tsv, out);
      if (!options.grid_out.empty()) {
        // Only appended here; the text keeps growing over the fields, with the field number
        // telling the samples apart.
        for (const PupilBundle& b : bundles) append_psf_grid(b, field_number, grid_text);
      }
      break;
    case Analysis::Ee: print_energy(energy_rows(bundles), options.tsv, out); break;
  }
  return true;
}

// The analysis of every field of the prescription in the current folder.
int analyse_prescription(const Options& options, std::string& grid_text, std::FILE* out, std::FILE* err) {
  // Must come first: it loads the model from which the central field and the bundles are made.
  if (!prescription_is_usable(err)) return kImageRefused;
  // Field 1 is the central ray of the prescription's cells; the field rows
  // add the others, each analysed in a block of its own (in TSV: its header
  // and rows, after an empty line).
  static input::FieldSet fields;
  input::read_fields(input::kPrescriptionFile, fields);
  // Assigned, not appended, so text from an earlier run is dropped. The header is set for the
  // other analyses too, where no samples follow.
  grid_text = psf_grid_header();
  for (int f = 0; f < fields.count; ++f) {
    const input::FieldPoint& row = fields.field[f];
    // The first field takes its start values from the loaded model and not from its row in the
    // field set.
    const FieldPoint field = f == 0 ? central_field_of(model) : FieldPoint{row.X0, row.Y0, row.U0, row.V0};
    if (f > 0 && options.tsv) std::fprintf(out, "\n");
    field_label = fields.count > 1 ? "field " + std::to_string(f + 1) + ", " : "";
    // The first field that fails ends the run, though the tables of the fields before it are
    // already in the output.
    if (!analyse_field(options, f + 1, field, grid_text, out, err)) return kImageRefused;
  }
  return kImagePrinted;
}

}  // namespace

// The order matters: options are read while the starting folder is still current, then the
// directory changes, and the prescription is opened by its bare name. Help and version leave with
// the status for success.
int run_lens_image(int argc, char** argv, std::FILE* out, std::FILE* err) {
  Options options;
  const int status = read_options(argc, argv, options, out, err);
  if (status >= 0) return status;
  if (!platform::change_working_directory(options.directory)) {
    std::fprintf(err, "lens-image: cannot enter \"%s\": %s\n", options.directory, std::strerror(errno));
    return kImageWrongCall;
  }
  std::string grid_text;
  const int analysed = analyse_prescription(options, grid_text, out, err);
  // Returns before the sample file is touched, so a failed run does not leave a partial one
  // behind.
  if (analysed != kImagePrinted) return analysed;
  if (!options.grid_out.empty()) {
    const char* reason = "";
    if (!platform::write_whole_file(options.grid_out.c_str(), grid_text.data(), grid_text.size(), &reason)) {
      std::fprintf(err, "lens-image: cannot write \"%s\": %s\n", options.grid_out.c_str(), reason);
      return kImageRefused;
    }
  }
  // Cleared so that an old error is not blamed for this one. ferror also sees a failure of an
  // earlier print, for which errno may no longer hold a reason; the message then falls back to a
  // general text.
  errno = 0;
  if (std::fflush(out) != 0 || std::ferror(out) != 0) {
    std::fprintf(err, "lens-image: cannot write the standard output: %s\n",
                 errno != 0 ? std::strerror(errno) : "write error");
    return kImageWrongCall;
  }
  return kImagePrinted;
}

// Gives the MTF or PSF table as TSV text for the prescription in the current folder, with default
// grid and frequencies and without changing the directory. The status is that of the analysis;
// after a refusal `table` may still hold the fields finished before it.
int image_tables(bool psf, std::string& table, std::string& grid, std::FILE* err) {
  Options options;
  options.directory = ".";
  options.analysis = psf ? Analysis::Psf : Analysis::Mtf;
  options.tsv = true;
  // Any non-empty name makes analyse_field collect the samples; the code that opens a file by this
  // name is in run_lens_image and is not reached from here.
  if (psf) options.grid_out = "-";  // kept in `grid`, not written
  // The printing functions write to a FILE, so the table goes through a temporary one, which
  // disappears when it is closed.
  std::FILE* out = std::tmpfile();
  if (out == nullptr) {
    std::fprintf(err, "lens-image: no temporary file for the table: %s\n", std::strerror(errno));
    return kImageRefused;
  }
  const int status = analyse_prescription(options, grid, out, err);
  table.clear();
  // Needed between writing and reading the same stream: it flushes what was printed and goes back
  // to the start.
  std::rewind(out);
  char buffer[4096];
  std::size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, out)) > 0) table.append(buffer, count);
  std::fclose(out);
  return status;
}

}  // namespace image
