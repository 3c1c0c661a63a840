// Changing the working directory, for the programs that serve a folder other
// than the one they were started in, and naming it in messages.
#pragma once

#include <string>

namespace platform {

// Returns false when `path` is not an accessible directory.
bool change_working_directory(const char* path);

// The absolute path of the working directory; "." when it cannot be told.
std::string current_folder();

}  // namespace platform
