// Changing the working directory, for the one-shot runner that serves a folder
// other than the one it was started in.
#pragma once

namespace platform {

// Returns false when `path` is not an accessible directory.
bool change_working_directory(const char* path);

}  // namespace platform
