// The engine process: serves the front end through "flag.txt" in its working
// folder until it reads "Z". Started with a folder, it changes into it first
// and then behaves exactly as if it had been started there. It prints nothing
// on standard output unless asked for --help or --version.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "control/command_loop.h"
#include "platform/working_directory.h"

namespace {

const char kUsage[] =
    "usage: lens-engine [DIR]\n"
    "       lens-engine --help | --version\n";

void print_help() {
  std::printf(
      "%s"
      "\n"
      "Serves a spreadsheet front end through \"flag.txt\" in DIR (default: the\n"
      "current folder): writes \"0\" at start, then polls the flag. \"1\" loads\n"
      "\"IN_FM.txt\", runs the job it names, writes \"OUT_M.xls\" and answers \"2\";\n"
      "\"3\" is answered by \"0\"; \"Z\" stops the engine with status 0.\n"
      "Corrections and refusals are reported on standard error.\n"
      "\n"
      "Exit status: 0 after \"Z\" (or --help, --version); 2 for a wrong call or a\n"
      "folder that cannot be entered.\n",
      kUsage);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    print_help();
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("lens-engine %s\n", LENS_VERSION);
    return 0;
  }
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  if (argc == 2 && !platform::change_working_directory(argv[1])) {
    std::fprintf(stderr, "lens-engine: cannot enter \"%s\": %s\n", argv[1], std::strerror(errno));
    return 2;
  }
  return control::run_command_loop();
}
