/*
 * Changes and reads the working directory, which belongs to the whole process and so affects
 * relative paths in every thread.
 */
#include "platform/working_directory.h"

#ifdef _WIN32
#include <direct.h>
#else
#include <unistd.h>
#endif

namespace platform {

bool change_working_directory(const char* path) {
#ifdef _WIN32
  return _chdir(path) == 0;
#else
  return chdir(path) == 0;
#endif
}

std::string current_folder() {
  char path[4096];
#ifdef _WIN32
  if (_getcwd(path, sizeof path) == nullptr) return ".";
#else
  if (getcwd(path, sizeof path) == nullptr) return ".";
#endif
  return path;
}

}  // namespace platform
