// Draws the report of the last job in a folder as SVG pictures beside it.
#include <cstdio>
#include <cstring>
#include <string>

#include "apps/folder_arguments.h"
#include "platform/diagnostics.h"
#include "plot/image_plot.h"
#include "plot/plot_tool.h"

namespace {

// print_description is not given and stays null, so print_help writes the help text below as it
// stands.
const apps::ToolDescription kTool = {
    "lens-plot",
    "usage: lens-plot [DIR]\n"
    "       lens-plot --image [--mtf FILE] [--psf FILE] [DIR]\n"
    "       lens-plot --help | --version\n",
    "Reads the report \"OUT_M.xls\" in DIR (default: the current folder), tells\n"
    "from its first line which job wrote it, and writes SVG pictures beside it:\n"
    "  job 1           layout.svg (lens cross-section with the traced rays, to\n"
    "                  scale; needs \"IN_FM.txt\") and spots.svg (spot diagrams);\n"
    "                  with field rows in \"IN_FM.txt\" also field-spots.svg (every\n"
    "                  field's spots side by side), field-layout-yz.svg and/or\n"
    "                  field-layout-xz.svg (the fields' section, a colour per\n"
    "                  field) and field-curves.svg (field curvature, distortion)\n"
    "  job 4           fans.svg (x- and y-fans in waves with their fitted curves)\n"
    "  jobs 2, 3, 5, 6 merit.svg (E per row on a logarithmic axis, the searched\n"
    "                  spacings and the variables, named by surface when\n"
    "                  \"IN_FM.txt\" is beside the report)\n"
    "Values that are not finite are left out and counted in the captions. For\n"
    "job 1, standard error says per wavelength how many spot rays failed on\n"
    "which surface and why (missed it, met a conic outside its domain, an\n"
    "asphere's intersection did not converge, totally reflected).\n"
    "\n"
    "The report is compared with the prescription \"IN_FM.txt\" beside it, and\n"
    "refused when it was not written from it:\n"
    "  job 1           the job, the number of surfaces and of wavelengths, every\n"
    "                  curvature\n"
    "  job 4           the job, the number of wavelengths, every wavelength\n"
    "  jobs 2, 3       the job, the number of variables and of values per row, the\n"
    "                  first row's variables (the starting curvatures or spacings)\n"
    "  jobs 5, 6       the job, the number of variables and of values per row\n"
    "Jobs 2 to 6 are compared only when \"IN_FM.txt\" is there.\n"
    "\n"
    "With --image it draws lens-image's analyses of the prescription instead:\n"
    "  mtf.svg         the diffraction MTF, per wavelength and polychromatic\n"
    "                  (tangential solid, sagittal dashed, diffraction limit dotted)\n"
    "  psf.svg         the PSF of each wavelength\n"
    "from the files lens-image wrote (--mtf FILE: the output of \"lens-image DIR\n"
    "mtf --tsv\"; --psf FILE: that of \"lens-image DIR psf --grid-out FILE\"), or by\n"
    "running its analyses on \"IN_FM.txt\" for a file not given.\n"
    "\n"
    "Prints the names of the files written. Exit status 0 when the pictures were\n"
    "written; 1 when the report is missing, empty, not a report of the engine,\n"
    "broken or not from the prescription beside it, or a picture cannot be\n"
    "written (nothing is written then, and standard error says why); 2 when DIR\n"
    "cannot be entered or the call is wrong.\n",
};

// An empty name must be tested first, since length - 1 would wrap around at length 0. Either kind
// of slash counts, so main can join "out/" and "spots.svg" without doubling the separator.
bool ends_with_separator(const char* directory) {
  const std::size_t length = std::strlen(directory);
  return length > 0 && (directory[length - 1] == '/' || directory[length - 1] == '\\');
}

// --image and its files; the files are named from where the tool started.
bool image_pictures = false;
// Empty means the option was not given. image_option refuses an empty name, so the two cases
// cannot be confused; a repeated option replaces the earlier name.
std::string mtf_file;
std::string psf_file;

// enter_folder_from_arguments calls this for each argument before it enters the folder. A
// ToolOption has no parameter for results, so they go into the three variables above, which main
// reads afterwards.
int image_option(int argc, char** argv, int& i) {
  if (std::strcmp(argv[i], "--image") == 0) {
    image_pictures = true;
    return 1;
  }
  const bool mtf = std::strcmp(argv[i], "--mtf") == 0;
  if (!mtf && std::strcmp(argv[i], "--psf") != 0) return 0;
  // The value must exist and hold at least one character, because name[0] is looked at below and
  // an empty name stands for an option not given.
  if (i + 1 >= argc || argv[i + 1][0] == '\0') {
    apps::wrong_call(kTool, stderr, "%s needs a file name", argv[i]);
    return 2;
  }
  // Advancing i past the value keeps the caller's loop from taking the file name for the folder.
  std::string name = argv[++i];
  // The folder is entered only after the last argument is read, so a relative name has to be made
  // absolute now or it would be looked up inside DIR. Started in /work, "--mtf a.tsv" becomes
  // "/work/a.tsv"; "/tmp/a.tsv" and names with a colon in second place, such as "C:/a.tsv", stay
  // as they are.
  if (name[0] != '/' && !(name.size() > 1 && name[1] == ':')) name = platform::current_folder() + "/" + name;
  (mtf ? mtf_file : psf_file) = name;
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // The engine's loader says what it corrects in the prescription; under
  // this tool's name.
  platform::set_program_name("lens-plot");
  const int status = apps::enter_folder_from_arguments(kTool, argc, argv, image_option);
  if (status >= 0) return status;
  // This can be judged only when all arguments are read, because --mtf and --psf may stand before
  // --image.
  if (!image_pictures && !(mtf_file.empty() && psf_file.empty())) {
    return apps::wrong_call(kTool, stderr, "--mtf and --psf go with --image");
  }
  const char* directory = nullptr;
  // The first reading returned a status but not the folder's name, so the arguments are read again
  // for it; it serves only the messages and the printed names. A value of --mtf or --psf has to be
  // skipped or it would pass for the folder: in "--image --mtf a.tsv out" the loop jumps over
  // a.tsv and finds out. The first reading has made sure that the value exists, so ++i stays
  // within argv. Without a folder, directory stays null.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mtf") == 0 || std::strcmp(argv[i], "--psf") == 0) {
      ++i;
    } else if (argv[i][0] != '-') {
      directory = argv[i];
    }
  }
  const plot::PlotOutcome outcome = image_pictures ? plot::plot_image_quality(mtf_file, psf_file)
                                                   : plot::plot_current_directory();
  // Leaving here keeps standard output empty on failure, so a script reading the names sees none.
  if (outcome.status != 0) {
    std::fprintf(stderr, "lens-plot: %s%s%s\n", directory ? directory : "", directory ? ": " : "",
                 outcome.problem.c_str());
    return outcome.status;
  }
  // Notes do not change the status, and they go to standard error so that standard output holds
  // nothing but file names.
  for (const auto& note : outcome.notes) {
    std::fprintf(stderr, "lens-plot: %s%s%s\n", directory ? directory : "", directory ? ": " : "", note.c_str());
  }
  // The names are relative to DIR, so DIR is put before them to make them usable from where the
  // tool was started: both "out" and "out/" give "out/spots.svg", and no folder gives "spots.svg".
  for (const auto& name : outcome.written) {
    std::printf("%s%s%s\n", directory ? directory : "", directory && !ends_with_separator(directory) ? "/" : "",
                name.c_str());
  }
  return 0;
}
