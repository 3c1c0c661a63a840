/*
 * Notes the working folder's path, device and inode once, then tells a deleted or replaced folder
 * from a moved one by comparing them with what the path names now.
 */
#include "platform/working_directory.h"

#ifdef _WIN32
#include <direct.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

namespace {
std::string folder_path;
#ifndef _WIN32
// While false, working_folder_is_gone() answers false, since there is no identity to compare with.
bool remembered = false;
dev_t folder_device = 0;
ino_t folder_inode = 0;
#endif
}  // namespace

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

void remember_working_folder() {
  folder_path = current_folder();
#ifndef _WIN32
  struct stat status;
  remembered = stat(".", &status) == 0;
  if (remembered) {
    folder_device = status.st_dev;
    folder_inode = status.st_ino;
  }
#endif
}

bool working_folder_is_gone() {
#ifdef _WIN32
  return false;
#else
  if (!remembered) return false;
  struct stat here;
  // A deleted folder that is still some process's working folder can answer stat, but with no
  // links left.
  if (stat(".", &here) != 0 || here.st_nlink == 0) return true;
  struct stat named;
  if (folder_path == "." || stat(folder_path.c_str(), &named) != 0) return false;  // moved, not deleted
  // A plain file now at the old path does not count as a replacement.
  return S_ISDIR(named.st_mode) && (named.st_dev != folder_device || named.st_ino != folder_inode);
#endif
}

const std::string& remembered_folder() { return folder_path; }

}  // namespace platform
