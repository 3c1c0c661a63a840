// The command line of the tools that work in one folder: [options] [DIR].
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "apps/tool_command_line.h"
#include "platform/working_directory.h"

namespace apps {

// A tool's own option at argv[i]: returns 1 when it took it (advancing i
// past any value), 0 when argv[i] is not one of its options, and 2 when it
// is one but malformed (after apps::wrong_call has said why).
using ToolOption = int (*)(int argc, char** argv, int& i);

// Reads --help, --version, the tool's options and at most one folder, and
// enters the folder. Returns -1 when the tool should go on, else its exit
// status: 0 after --help or --version, 2 for a wrong call or a folder that
// cannot be entered.
inline int enter_folder_from_arguments(const ToolDescription& tool, int argc, char** argv,
                                       ToolOption option = nullptr) {
  const int answered = answer_help_or_version(tool, argc, argv, stdout);
  if (answered >= 0) return answered;
  const char* directory = nullptr;
  for (int i = 1; i < argc; ++i) {
    const int taken = option != nullptr ? option(argc, argv, i) : 0;
    if (taken == 2) return 2;
    if (taken == 1) continue;
    if (argv[i][0] == '-') return wrong_call(tool, stderr, "unknown option \"%s\"", argv[i]);
    if (directory != nullptr)
      return wrong_call(tool, stderr, "unexpected argument \"%s\": one folder at most", argv[i]);
    directory = argv[i];
  }
  if (directory != nullptr && !platform::change_working_directory(directory)) {
    std::fprintf(stderr, "%s: cannot enter \"%s\": %s\n", tool.name, directory, std::strerror(errno));
    return 2;
  }
  return -1;
}

}  // namespace apps
