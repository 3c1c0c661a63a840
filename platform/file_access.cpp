/*
 * Reads, stamps, replaces and removes files by name, with one set of functions for Windows and one
 * for POSIX systems. Reading goes through a check that the name is a regular file, and failures
 * travel back as a text in the optional `reason`. Stamps are built from the system's metadata, by
 * name or from an open file, and a default FileStamp stands for a file that could not be examined.
 * Writing is shared by both systems and rests on ReplacingFile.
 */
#include "platform/file_access.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/replacing_file.h"
#include "platform/system_error.h"

namespace platform {

namespace {

// Only the pointer is stored: a text from strerror lasts until a later strerror call overwrites
// it.
void set_reason(const char** reason, const char* text) {
  if (reason != nullptr) *reason = text;
}

#ifdef _WIN32

// Joins the two 32-bit halves into one count of 100 ns units: high 1, low 0 gives 4294967296.
std::int64_t file_time(const FILETIME& time) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

bool is_regular(const char* name, const char** reason) {
  struct _stat64 status;
  if (_stat64(name, &status) != 0) {
    set_reason(reason, std::strerror(errno));
    return false;
  }
  // A refusal for the kind of file leaves errno as it was, which open_for_reading relies on to
  // tell it from a system error.
  if ((status.st_mode & _S_IFMT) != _S_IFREG) {
    set_reason(reason, (status.st_mode & _S_IFMT) == _S_IFDIR ? std::strerror(EISDIR) : kNotRegularFile);
    return false;
  }
  return true;
}

#else

FileStamp stamp_of(const struct stat& status) {
  FileStamp stamp;
  stamp.exists = true;
  // The device number is moved above bit 40 so that equal inode numbers on different devices
  // differ: device 1, inode 5 gives 2^40 + 5.
  stamp.identity = static_cast<std::uint64_t>(status.st_ino) ^ (static_cast<std::uint64_t>(status.st_dev) << 40);
  stamp.size = static_cast<std::uint64_t>(status.st_size);
  // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
  stamp.modified = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  stamp.changed = static_cast<std::int64_t>(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
  return stamp;
}

const char* not_regular_reason(const struct stat& status) {
  return S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : kNotRegularFile;
}

#endif

}  // namespace

#ifdef _WIN32

// The version of an open file: its identity on its volume, size and times.
FileStamp stamp_of_handle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information;
  FileStamp stamp;
  if (!GetFileInformationByHandle(handle, &information)) return stamp;
  stamp.exists = true;
  stamp.identity = ((static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow) ^
                   (static_cast<std::uint64_t>(information.dwVolumeSerialNumber) << 40);
  stamp.size = (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
  stamp.modified = file_time(information.ftLastWriteTime);
  stamp.changed = file_time(information.ftCreationTime);
  return stamp;
}

// Opened for its attributes only, sharing everything, so that the front end
// can go on writing, renaming or deleting it meanwhile.
FileStamp stamp_file(const char* name) {
  // Backup semantics let CreateFileA open a folder too, so a folder in the file's place also gets
  // a stamp.
  const HANDLE handle = CreateFileA(name, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return FileStamp{};
  const FileStamp stamp = stamp_of_handle(handle);
  CloseHandle(handle);
  return stamp;
}

// A file that another program is replacing at this moment (MoveFileEx) is
// refused for a moment with "Permission denied": try again briefly.
std::FILE* open_for_reading(const char* name, const char** reason) {
  for (int attempt = 0;; ++attempt) {
    // Cleared so that an EACCES left by an earlier call cannot cause a retry.
    errno = 0;
    std::FILE* file = is_regular(name, reason) ? std::fopen(name, "rb") : nullptr;
    if (file != nullptr) return file;
    // Attempts 0 to 25 make 26 tries with 25 pauses of 2 ms between them, so a lasting refusal is
    // reported after roughly 50 ms or more.
    if (errno != EACCES || attempt == 25) {
      // Zero means is_regular refused the kind of file, and the reason it set must stand.
      if (errno != 0) set_reason(reason, std::strerror(errno));
      return nullptr;
    }
    Sleep(2);
  }
}

FirstByte read_first_byte(const char* name, unsigned char& byte, FileStamp* stamp, const char** reason) {
  std::FILE* file = open_for_reading(name, reason);
  if (stamp != nullptr && file == nullptr) *stamp = stamp_file(name);
  if (file == nullptr) return FirstByte::Unreadable;
  const int c = std::fgetc(file);
  // EOF comes back both at the end of the file and on an error, so the error flag is read before
  // fclose discards the stream.
  const bool failed = std::ferror(file) != 0;
  if (failed) set_reason(reason, std::strerror(errno));
  if (stamp != nullptr) *stamp = stamp_of_handle(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))));
  std::fclose(file);
  if (c == EOF) return failed ? FirstByte::Unreadable : FirstByte::Empty;
  byte = static_cast<unsigned char>(c);
  return FirstByte::Value;
}

bool remove_file(const char* name) { return _unlink(name) == 0 || errno == ENOENT; }

// The handle still belongs to the C runtime's descriptor, so it is not closed here.
FileStamp stamp_of_open_file(int descriptor) {
  return stamp_of_handle(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)));
}

#else

FileStamp stamp_file(const char* name) {
  struct stat status;
  if (stat(name, &status) != 0) return FileStamp{};
  return stamp_of(status);
}

// Opens without blocking (a FIFO with no writer, a device), then refuses
// anything but a regular file before a byte is read.
static int open_regular(const char* name, struct stat& status, const char** reason) {
  // Looking first keeps a device or FIFO from being opened at all. A failed stat falls through,
  // and the open below then reports the error.
  if (stat(name, &status) == 0 && !S_ISREG(status.st_mode)) {
    set_reason(reason, not_regular_reason(status));
    return -1;
  }
  const int descriptor = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    set_reason(reason, std::strerror(errno));
    return -1;
  }
  // Asked again of the descriptor itself, because the name may have come to mean another file
  // between the stat and the open.
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    set_reason(reason, S_ISREG(status.st_mode) ? std::strerror(errno) : not_regular_reason(status));
    ::close(descriptor);
    return -1;
  }
  // Non-blocking mode was needed only for the open; later reads get an ordinary descriptor.
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags >= 0) fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
  return descriptor;
}

std::FILE* open_for_reading(const char* name, const char** reason) {
  struct stat status;
  const int descriptor = open_regular(name, status, reason);
  if (descriptor < 0) return nullptr;
  // On success the stream owns the descriptor and fclose closes it; on failure it is still ours to
  // close.
  std::FILE* file = fdopen(descriptor, "rb");
  if (file == nullptr) {
    set_reason(reason, std::strerror(errno));
    ::close(descriptor);
  }
  return file;
}

FirstByte read_first_byte(const char* name, unsigned char& byte, FileStamp* stamp, const char** reason) {
  struct stat status;
  if (stamp != nullptr) *stamp = FileStamp{};
  const int descriptor = open_regular(name, status, reason);
  if (descriptor < 0) {
    // Even a refused file is stamped by name, so the caller can notice when it changes.
    if (stamp != nullptr) *stamp = stamp_file(name);
    return FirstByte::Unreadable;
  }
  unsigned char c = 0;
  ssize_t count;
  // A signal may interrupt the read before a byte arrives; that is no failure, so it is tried
  // again.
  do {
    count = ::read(descriptor, &c, 1);
  } while (count < 0 && errno == EINTR);
  // Set before the stamp and the close, which may change errno.
  if (count < 0) set_reason(reason, std::strerror(errno));
  if (stamp != nullptr) *stamp = stamp_of_open_file(descriptor);
  ::close(descriptor);
  if (count < 0) return FirstByte::Unreadable;
  if (count == 0) return FirstByte::Empty;
  // `byte` is assigned only for Value; the other results leave the caller's variable alone.
  byte = c;
  return FirstByte::Value;
}

// A name that is already gone counts as removed.
bool remove_file(const char* name) { return ::unlink(name) == 0 || errno == ENOENT; }

FileStamp stamp_of_open_file(int descriptor) {
  struct stat status;
  if (fstat(descriptor, &status) != 0) return FileStamp{};
  return stamp_of(status);
}

#endif

bool write_whole_file(const char* name, const char* data, std::size_t size, const char** reason) {
  ReplacingFile file;
  // The first step that fails skips the rest, so commit runs only once every byte has been
  // written.
  if (!file.open(name) || !file.write(data, size) || !file.commit()) {
    set_reason(reason, file.reason());
    return false;
  }
  return true;
}

bool write_single_byte(const char* name, unsigned char byte, const char** reason) {
  const char data = static_cast<char>(byte);
  return write_whole_file(name, &data, 1, reason);
}

// A short count alone is no failure: 10 bytes left with a capacity of 4096 return 10 and `failed`
// false. The stream's error flag stays set until cleared, so later calls report it again.
std::size_t read_bytes(std::FILE* file, unsigned char* buffer, std::size_t capacity, bool& failed) {
  const std::size_t count = std::fread(buffer, 1, capacity, file);
  failed = std::ferror(file) != 0;
  return count;
}

// The stream is gone even when this returns false, so it must not be used or closed again.
bool close_file(std::FILE* file) { return std::fclose(file) == 0; }

}  // namespace platform
