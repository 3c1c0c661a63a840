// Changing the working directory, for the programs that serve a folder other
// than the one they were started in, naming it in messages, and noticing
// when it is deleted under them.
#pragma once

#include <string>

namespace platform {

// Returns false when `path` is not an accessible directory.
bool change_working_directory(const char* path);

// The absolute path of the working directory; "." when it cannot be told.
std::string current_folder();

// Notes the working folder and its path, for working_folder_is_gone().
void remember_working_folder();

// True when the remembered folder was deleted, or its path now names
// another folder (deleted and made again). A folder that was only moved is
// still served. Windows does not let a folder in use be deleted: false.
bool working_folder_is_gone();

// The path noted by remember_working_folder().
const std::string& remembered_folder();

}  // namespace platform
