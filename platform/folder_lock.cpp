#include "platform/folder_lock.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/system_error.h"

namespace platform {

namespace {
bool locked = false;

void set_reason(const char** reason, const char* text) {
  if (reason != nullptr) *reason = text;
}
}  // namespace

#ifdef _WIN32

namespace {
HANDLE lock_handle = INVALID_HANDLE_VALUE;
}

FolderLock lock_working_folder(const char** reason) {
  if (locked) return FolderLock::Taken;
  // Shared for reading only: while it is open nobody can write, delete,
  // rename or replace it, and a second engine's open fails.
  const HANDLE file = CreateFileA(kLockFile, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return FolderLock::HeldByOther;
    const DWORD attributes = GetFileAttributesA(kLockFile);
    set_reason(reason, attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                           ? std::strerror(EISDIR)
                           : windows_error_text(error));
    return FolderLock::Unavailable;
  }
  OVERLAPPED at = {};
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return FolderLock::HeldByOther;
    set_reason(reason, windows_error_text(error));
    return FolderLock::Unavailable;
  }
  lock_handle = file;  // stays open, and the lock held, until the end
  locked = true;
  return FolderLock::Taken;
}

void release_working_folder() {
  if (!locked) return;
  CloseHandle(lock_handle);
  lock_handle = INVALID_HANDLE_VALUE;
  locked = false;
  DeleteFileA(kLockFile);  // refused if another engine opened it meanwhile
}

#else

namespace {
int folder_descriptor = -1;
int file_descriptor = -1;

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The lock file of earlier releases: locked when it is a regular file,
// passed over when it is anything else or cannot be made (the folder lock
// is what counts). HeldByOther when an earlier engine holds it.
FolderLock lock_the_lock_file(bool folder_locked, const char** reason) {
  int descriptor = ::open(kLockFile, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  int open_error = errno;
  if (descriptor < 0 && (open_error == EACCES || open_error == EROFS)) {
    descriptor = ::open(kLockFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0 && errno != ENOENT) open_error = errno;
  }
  struct stat status;
  if (descriptor >= 0 && (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))) {
    ::close(descriptor);
    descriptor = -1;
    open_error = 0;
  }
  if (descriptor < 0) {
    if (folder_locked) return FolderLock::Taken;
    set_reason(reason, open_error == 0 || open_error == ELOOP ? kNotRegularFile : std::strerror(open_error));
    return FolderLock::Unavailable;
  }
  if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(descriptor);
    if (error == EWOULDBLOCK) return FolderLock::HeldByOther;
    if (folder_locked) return FolderLock::Taken;
    set_reason(reason, std::strerror(error));
    return FolderLock::Unavailable;
  }
  // Without the folder lock, only a lock file that is still the one named
  // there counts: one deleted or replaced meanwhile keeps nobody out.
  struct stat named;
  if (!folder_locked && (lstat(kLockFile, &named) != 0 || !same_file(named, status))) {
    ::close(descriptor);
    set_reason(reason, "it was replaced while it was being locked");
    return FolderLock::Unavailable;
  }
  file_descriptor = descriptor;
  return FolderLock::Taken;
}

}  // namespace

FolderLock lock_working_folder(const char** reason) {
  if (locked) return FolderLock::Taken;
  bool folder_locked = false;
  const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    if (flock(folder, LOCK_EX | LOCK_NB) == 0) {
      folder_locked = true;
      folder_descriptor = folder;
    } else {
      const int error = errno;
      ::close(folder);
      if (error == EWOULDBLOCK) return FolderLock::HeldByOther;
    }
  }
  const FolderLock result = lock_the_lock_file(folder_locked, reason);
  if (result == FolderLock::Taken) {
    locked = true;
  } else if (folder_locked) {
    ::close(folder_descriptor);  // an earlier engine holds the folder
    folder_descriptor = -1;
  }
  return result;
}

void release_working_folder() {
  if (!locked) return;
  if (file_descriptor >= 0) {
    struct stat held;
    struct stat named;
    if (fstat(file_descriptor, &held) == 0 && lstat(kLockFile, &named) == 0 && same_file(held, named)) {
      ::unlink(kLockFile);
    }
    ::close(file_descriptor);
    file_descriptor = -1;
  }
  if (folder_descriptor >= 0) ::close(folder_descriptor);
  folder_descriptor = -1;
  locked = false;
}

#endif

}  // namespace platform
