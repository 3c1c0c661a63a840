// The command line of the tools that work in one folder: [options] [DIR].
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/working_directory.h"

namespace apps {

// A tool's own option at argv[i]: returns 1 when it took it (advancing i
// past any value), 0 when argv[i] is not one of its options, and 2 when it
// is one but malformed (after saying why on standard error).
using ToolOption = int (*)(int argc, char** argv, int& i);

// Reads --help, the tool's options and at most one folder, and enters the
// folder. Returns -1 when the tool should go on, else its exit status:
// 0 after --help, 2 for a wrong call or a folder that cannot be entered.
inline int enter_folder_from_arguments(const char* tool, int argc, char** argv, void (*print_help)(),
                                       ToolOption option = nullptr) {
  const char* directory = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      print_help();
      return 0;
    }
    const int taken = option != nullptr ? option(argc, argv, i) : 0;
    if (taken == 2) return 2;
    if (taken == 1) continue;
    if (directory != nullptr || argv[i][0] == '-') {
      std::fprintf(stderr, "%s: unexpected argument \"%s\"; see %s --help\n", tool, argv[i], tool);
      return 2;
    }
    directory = argv[i];
  }
  if (directory != nullptr && !platform::change_working_directory(directory)) {
    std::fprintf(stderr, "%s: cannot enter \"%s\": %s\n", tool, directory, std::strerror(errno));
    return 2;
  }
  return -1;
}

}  // namespace apps
