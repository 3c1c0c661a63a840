// What every tool says about itself, the same way: --help prints the usage
// and the description, --version the project's one version, and a wrong
// call one line naming the wrong argument, then the usage, with status 2.
#pragma once

#include <cstdio>

namespace apps {

struct ToolDescription {
  const char* name;   // "lens-run"
  const char* usage;  // the usage lines, each "usage: ..." or indented, ending in "\n"
  const char* help;   // the rest of --help: what the tool does, its options, exit status
  // Prints the rest of --help instead of `help`, for a text with numbers in it.
  void (*print_description)(std::FILE* out) = nullptr;
};

// "NAME 1.1.0", and " (git DESCRIPTION)" when built from a git clone.
void print_version(const char* name, std::FILE* out);

// The usage, an empty line and the description.
void print_help(const ToolDescription& tool, std::FILE* out);

// Answers --help (or -h) and --version wherever they stand: prints the text
// on OUT and returns 0; returns -1 when neither was asked for.
int answer_help_or_version(const ToolDescription& tool, int argc, char** argv, std::FILE* out);

// A wrong call: "NAME: " and the printf-style message on one line, then the
// usage, all on ERR. Returns 2, the status of a wrong call.
int wrong_call(const ToolDescription& tool, std::FILE* err, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

}  // namespace apps
