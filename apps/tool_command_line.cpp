/*
 * Writes the texts the tools share to the stream the caller chooses, takes the words from the
 * ToolDescription passed in, and hands back a status the caller can return as it is, or -1 to go
 * on.
 */
#include "apps/tool_command_line.h"

#include <cstdarg>
#include <cstring>

#include "lens_version.h"

namespace apps {

void print_version(const char* name, std::FILE* out) {
  if (LENS_GIT_DESCRIPTION[0] != '\0') {
    std::fprintf(out, "%s %s (git %s)\n", name, LENS_VERSION, LENS_GIT_DESCRIPTION);
  } else {
    std::fprintf(out, "%s %s\n", name, LENS_VERSION);
  }
}

void print_help(const ToolDescription& tool, std::FILE* out) {
  // The usage already ends in a newline, so this one makes the empty line.
  std::fprintf(out, "%s\n", tool.usage);
  if (tool.print_description != nullptr) {
    tool.print_description(out);
  } else {
    std::fputs(tool.help, out);
  }
}

int answer_help_or_version(const ToolDescription& tool, int argc, char** argv, std::FILE* out) {
  // The first match wins: "--version --help" prints the version alone.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      print_help(tool, out);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      print_version(tool.name, out);
      return 0;
    }
  }
  return -1;
}

int wrong_call(const ToolDescription& tool, std::FILE* err, const char* format, ...) {
  std::fprintf(err, "%s: ", tool.name);
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(err, format, arguments);
  va_end(arguments);
  std::fprintf(err, "\n%s", tool.usage);
  return 2;
}

}  // namespace apps
