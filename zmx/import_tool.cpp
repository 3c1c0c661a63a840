/*
 * Turns one lens file named on the command line into a prescription sheet on disk, as a single
 * pass that stops at its first failing stage. The bytes are read with a size cap, decoded to text,
 * read into a LensFile and converted. Up to that point nothing on disk has changed. Only then is
 * the folder made and entered and the sheet written. The sheet is at last read back through the
 * engine's own loader to trace the fields, so the warnings describe what is on disk. The process
 * stays in the output folder afterwards.
 */
#include "zmx/import_tool.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "apps/tool_command_line.h"
#include "input/field_rows.h"
#include "input/prescription_loader.h"
#include "optics/optical_model.h"
#include "platform/file_access.h"
#include "platform/working_directory.h"
#include "zmx/conversion.h"
#include "zmx/lens_file.h"
#include "zmx/lost_rays.h"
#include "zmx/prescription_sheet.h"
#include "zmx/text_decoding.h"

namespace zmx {

namespace {

// The distance is filled in through %g, so the help follows kInfinityStartDistance and shows "10
// mm" for the present value. The whole text is a printf format, so a percent sign added to it has
// to be doubled.
void print_description(std::FILE* out) {
  std::fprintf(out,
               "Writes the prescription \"IN_FM.txt\" (job 1) into DIR (default: the current\n"
               "folder, made with its parents when missing) for a sequential .zmx lens file of spheres, flats,\n"
               "conics and aspheres (STANDARD with CONI, EVENASPH, ODDASPHE: columns K, A1..A16 from column\n"
               "30 on), paraxial lenses (PARAXIAL, as an ideal lens between its focal planes) and mirrors,\n"
               "and prints a summary. The file may be UTF-16 LE with a byte-order mark, UTF-8,\n"
               "ASCII or ISO-8859-1, with CR LF or LF; UNIT IN is converted to millimetres.\n"
               "\n"
               "Surface 0 of the prescription is the start plane: the object plane for a\n"
               "finite object, else a plane %g mm in front of surface 1. Mirrors are written\n"
               "in the engine's mirrored frame. Glasses come from the compiled-in table: the\n"
               "file's GCAT order decides between makers that share a name; a name that one\n"
               "catalogue holds is taken whatever GCAT says; the file's nd and vd are never\n"
               "used. Glass names go to column 28 of the sheet, which the engine never reads.\n"
               "The central ray runs on the axis and the scan covers the paraxial entrance\n"
               "pupil (position scan for an object at infinity, angle scan for a finite one).\n"
               "Every field of the file (angles, or object heights of a finite object) is\n"
               "written as a field row (from row 120 on, labelled \"field\"), aimed at the\n"
               "centre of the entrance pupil; field 1 is the central ray. Each field's spot\n"
               "bundle is then traced once at the primary wavelength, and a field that loses\n"
               "rays gets a warning naming the surfaces and the share of rays lost.\n"
               "Text cells are written in ASCII (the front end reads the sheet as Shift_JIS):\n"
               "other characters of names and comments become \"?\".\n"
               "\n"
               "  --field N                 the central ray starts at field N of the file (an\n"
               "                            angle or an object height), aimed at the centre of\n"
               "                            the entrance pupil\n"
               "  --glass NAME=CAT:GLASS    use table glass GLASS of catalogue CAT for NAME\n"
               "  --glass NAME=INDEX        use a fixed index for NAME at every wavelength\n"
               "\n"
               "Anything the engine cannot represent (conics, aspheres, coordinate breaks,\n"
               "paraxial surfaces, gratings, non-sequential mode, glasses not in the table)\n"
               "is refused with one line per problem, and nothing is written.\n"
               "\n"
               "Exit status: 0 \"IN_FM.txt\" written; 1 the file is refused; 2 a wrong call,\n"
               "FILE cannot be read or \"IN_FM.txt\" cannot be written.\n",
               kInfinityStartDistance);
}

// Both the help answer and every refused call take their texts from this one description, so a new
// option has to be added to the usage lines here as well as to parse_arguments.
const apps::ToolDescription kTool = {
    "lens-import",
    "usage: lens-import [--field N] [--glass NAME=CATALOGUE:GLASS | NAME=INDEX]... FILE.zmx [DIR]\n"
    "       lens-import --help | --version\n",
    nullptr, print_description};

// The file's bytes; false with `problem` set (and `status`) when it cannot.
bool read_lens_bytes(const char* path, std::string& bytes, std::string& problem, int& status) {
  // Only a regular file: a FIFO or a device would block or never end, and a
  // folder gives the same reason on every system.
  const char* reason_text = "";
  // The opener hands back its own reason text, so the message below does not depend on errno.
  std::FILE* file = platform::open_for_reading(path, &reason_text);
  if (file == nullptr) {
    problem = "cannot open \"" + std::string(path) + "\": " + reason_text;
    status = kWrongCall;
    return false;
  }
  // Reading in blocks until a short one needs no file size beforehand. At most one block beyond
  // kMaxFileBytes is held in memory before the loop gives up.
  char buffer[65536];
  bool failed = false;
  int reason = 0;
  for (;;) {
    // Cleared before each read, so that the value saved after a short block belongs to that read
    // and not to an earlier call.
    errno = 0;
    const std::size_t count = std::fread(buffer, 1, sizeof buffer, file);
    bytes.append(buffer, count);
    // The test is "larger than", so a file of exactly 32 MiB passes: after 512 full blocks the
    // next read returns 0 bytes and ends the loop as a normal end of file.
    if (static_cast<long>(bytes.size()) > kMaxFileBytes) break;
    // A short block means either the end of the file or an error, and only ferror tells them
    // apart. The reason is saved at once because fclose may change errno.
    if (count < sizeof buffer) {
      failed = std::ferror(file) != 0;
      reason = errno;
      break;
    }
  }
  std::fclose(file);
  if (failed) {
    problem = "cannot read \"" + std::string(path) + "\": " + std::strerror(reason);
    status = kWrongCall;
    return false;
  }
  // The loop also leaves early on an oversized file, with `failed` still false, so the size is
  // tested again here. This is a refusal of the file, hence kRefused, while the two failures above
  // count as kWrongCall.
  if (static_cast<long>(bytes.size()) > kMaxFileBytes) {
    problem = std::string(path) + " is larger than " + std::to_string(kMaxFileBytes / (1024 * 1024)) +
              " MiB: not a lens file";
    status = kRefused;
    return false;
  }
  return true;
}

// Returns -1 when the tool should go on, otherwise the exit status to end with. The status may be
// 0, after --help or --version, so the caller has to test for >= 0 and not for non-zero.
int parse_arguments(int argc, char** argv, ImportOptions& options, const char*& file, const char*& directory,
                    std::FILE* out, std::FILE* err) {
  if (apps::answer_help_or_version(kTool, argc, argv, out) >= 0) return kImported;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--field" || argument == "--glass") {
      if (i + 1 >= argc) {
        return apps::wrong_call(kTool, err, "%s needs a value", argv[i]);
      }
      // Taking the value here moves `i` past it, so a value that begins with "-" reaches the
      // option's own check instead of being called an unknown option.
      const std::string value = argv[++i];
      if (argument == "--field") {
        char* end = nullptr;
        const long field = std::strtol(value.c_str(), &end, 10);
        // The end pointer rejects trailing text such as "3x". A number too large for long comes
        // back from strtol as its limit and fails the range test, so the cast below cannot
        // overflow. Whether the file has that many fields is not known yet.
        if (value.empty() || *end != '\0' || field < 1 || field > 1000) {
          return apps::wrong_call(kTool, err, "--field takes a field number from 1 to 1000, not \"%s\"", value.c_str());
        }
        // A repeated --field replaces the earlier one, while every --glass adds to the same
        // mappings.
        options.field = static_cast<int>(field);
      } else {
        std::string problem;
        if (!add_glass_mapping(value, options.glasses, problem)) {
          return apps::wrong_call(kTool, err, "%s", problem.c_str());
        }
      }
      continue;
    }
    // A lens file whose name begins with "-" has to be given with a path, such as "./-a.zmx".
    if (!argument.empty() && argument[0] == '-') return apps::wrong_call(kTool, err, "unknown option \"%s\"", argv[i]);
    // The first plain argument fills `file` and the second `directory`, so a third finds
    // `directory` set and is refused. Empty arguments are refused too, so a `directory` that is
    // set is not an empty string.
    if (argument.empty() || directory != nullptr) {
      return apps::wrong_call(kTool, err, "unexpected argument \"%s\": one lens file and one folder at most", argv[i]);
    }
    (file == nullptr ? file : directory) = argv[i];
  }
  if (file == nullptr) {
    return apps::wrong_call(kTool, err, "no lens file given");
  }
  return -1;
}

// DIR is made, with its parents, when it does not exist yet.
bool make_folder(const char* directory, std::string& problem) {
  std::error_code error;
  // An existing folder has to be recognised first, because create_directories returns false when
  // it had nothing to create. The error_code overloads report failure without throwing.
  if (std::filesystem::is_directory(directory, error)) return true;
  if (std::filesystem::create_directories(directory, error)) return true;
  problem = "cannot create folder \"" + std::string(directory) + "\": " + error.message();
  return false;
}

// Both separators count, so "lenses\a.zmx" and "lenses/a.zmx" give "a.zmx" on every system.
std::string base_name(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The sheet just written, read back by the engine's loader: each field's
// bundle traced once at the primary wavelength, and a warning for every
// field that loses rays, so that a lens whose stop or rims cut the scan
// does not import in silence.
void warn_of_lost_rays(const Prescription& p, std::FILE* err) {
  // Loading comes first because the wavelength below is taken from the shared optics::model. The
  // sheet is named without a folder, so this works only after run_lens_import has entered the
  // output folder.
  input::load_prescription();
  static input::FieldSet fields;  // static: large for the stack
  input::read_fields(input::kPrescriptionFile, fields);
  const int w = p.primary;
  for (const std::string& line : lost_ray_lines(trace_field_bundles_once(fields, w), optics::model.WAVE[w])) {
    std::fprintf(err, "lens-import: warning: %s\n", line.c_str());
  }
}

}  // namespace

// The order of the stages carries the promise of "nothing written": each refusal of the lens
// itself returns before the folder is made.
int run_lens_import(int argc, char** argv, std::FILE* out, std::FILE* err) {
  ImportOptions options;
  const char* file = nullptr;
  const char* directory = nullptr;
  const int call = parse_arguments(argc, argv, options, file, directory, out, err);
  if (call >= 0) return call;
  if (file == nullptr) return kWrongCall;  // never taken: parse_arguments refuses a call without a file

  std::string bytes;
  std::string problem;
  int status = 0;
  if (!read_lens_bytes(file, bytes, problem, status)) {
    std::fprintf(err, "lens-import: %s\n", problem.c_str());
    return status;
  }
  const DecodedText decoded = decode_lens_text(bytes);
  if (!decoded.problem.empty()) {
    std::fprintf(err, "lens-import: %s %s; nothing written\n", file, decoded.problem.c_str());
    return kRefused;
  }
  const ReadResult read = read_lens_file(decoded.text);
  Conversion conversion;
  // Conversion runs only on a file that was read without problems; otherwise `conversion` stays
  // empty and the reader's own problems are the ones reported below.
  if (read.problems.empty()) conversion = convert_lens(read.lens, options);
  const std::vector<std::string>& problems = read.problems.empty() ? conversion.problems : read.problems;
  if (!problems.empty()) {
    for (const std::string& line : problems) std::fprintf(err, "lens-import: %s: %s\n", file, line.c_str());
    std::fprintf(err, "lens-import: %s cannot be imported; nothing written\n", file);
    return kRefused;
  }

  // Made only once the lens is known to import, so a refused file leaves no new folder behind.
  if (directory != nullptr && !make_folder(directory, problem)) {
    std::fprintf(err, "lens-import: %s\n", problem.c_str());
    return kWrongCall;
  }
  // This path is only for the closing message, for example "out/IN_FM.txt", or "./IN_FM.txt"
  // without DIR. The write itself uses the bare file name.
  std::string target = directory != nullptr && *directory != '\0' ? directory : ".";
  if (target.back() != '/') target += '/';
  target += input::kPrescriptionFile;
  const std::string sheet = prescription_sheet(conversion.prescription, base_name(file));
  // The sheet is written from inside DIR, so that a long DIR does not make
  // the temporary's name too long.
  if (directory != nullptr && !platform::change_working_directory(directory)) {
    std::fprintf(err, "lens-import: cannot enter \"%s\": %s\n", directory, std::strerror(errno));
    return kWrongCall;
  }
  if (!write_file_atomically(input::kPrescriptionFile, sheet, problem)) {
    std::fprintf(err, "lens-import: %s (in \"%s\")\n", problem.c_str(), directory != nullptr ? directory : ".");
    return kWrongCall;
  }
  std::fprintf(out, "lens-import: %s (%s) -> %s\n", file, decoded.encoding.c_str(), target.c_str());
  for (const std::string& line : conversion.prescription.summary) std::fprintf(out, "  %s\n", line.c_str());
  // Flushed before the warnings, so that the summary comes first when both streams go to the same
  // place.
  std::fflush(out);
  // Lost rays do not change the exit status: the sheet is already written and the import counts as
  // done.
  warn_of_lost_rays(conversion.prescription, err);
  return kImported;
}

}  // namespace zmx
