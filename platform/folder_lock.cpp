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

FolderLock lock_working_folder(const char** reason) {
  if (locked) return FolderLock::Taken;
  const HANDLE file = CreateFileA(kLockFile, GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    set_reason(reason, windows_error_text(GetLastError()));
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
  locked = true;  // the handle stays open, and the lock held, until the process ends
  return FolderLock::Taken;
}

#else

FolderLock lock_working_folder(const char** reason) {
  if (locked) return FolderLock::Taken;
  int descriptor = ::open(kLockFile, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  int open_error = errno;
  if (descriptor < 0 && (open_error == EACCES || open_error == EROFS)) {
    // A folder that cannot be written may still hold a lock file to share;
    // when it holds none, the reason is that the folder cannot be written.
    descriptor = ::open(kLockFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0 && errno != ENOENT) open_error = errno;
  }
  if (descriptor < 0) {
    set_reason(reason, std::strerror(open_error));
    return FolderLock::Unavailable;
  }
  struct stat status;
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    set_reason(reason, kNotRegularFile);
    return FolderLock::Unavailable;
  }
  if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(descriptor);
    if (error == EWOULDBLOCK) return FolderLock::HeldByOther;
    set_reason(reason, std::strerror(error));
    return FolderLock::Unavailable;
  }
  locked = true;  // the descriptor stays open, and the lock held, until the process ends
  return FolderLock::Taken;
}

#endif

}  // namespace platform
