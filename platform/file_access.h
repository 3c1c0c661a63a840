// File access by plain name in the working directory.
//
// Every file is opened in binary mode: line ends are written explicitly as
// CR LF by the report writer, and input is read as raw bytes, so nothing
// depends on a C runtime's text-mode translation.
//
// Only regular files are read: a FIFO, a device or a folder in a file's place
// is refused at once, without blocking. Nothing is written in place: a file
// is written beside its name and renamed over it when complete (see
// replacing_file.h), so a reader never sees half of it and a symbolic link in
// its place is replaced, not followed.
//
// Where a function gives a `reason`, it is the system's own text for the
// failure ("No such file or directory"), or "not a regular file".
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace platform {

// What identifies one version of a file: a rewrite in place changes its time
// or size, a replacement by rename its identity.
struct FileStamp {
  bool exists = false;
  std::uint64_t identity = 0;
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // nanoseconds, or the system's finest unit
  std::int64_t changed = 0;   // status change (POSIX) or creation (Windows)

  bool operator==(const FileStamp& other) const {
    return exists == other.exists && identity == other.identity && size == other.size && modified == other.modified &&
           changed == other.changed;
  }
  bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// The stamp of `name` as it is now; `exists` false when there is nothing by
// that name. Does not open the file.
FileStamp stamp_file(const char* name);

// The stamp of a file this process holds open.
FileStamp stamp_of_open_file(int descriptor);

// Result of reading the first byte of a file.
enum class FirstByte { Value, Empty, Unreadable };

// Reads the first byte of `name` into `byte`. Empty: the file exists but holds
// nothing. Unreadable: it could not be opened or read (missing, not a regular
// file, held by another program). `stamp`, when given, receives the stamp of
// the file that was read, taken after the byte was read: a writer that
// rewrites the file meanwhile leaves a newer stamp, never an older one with
// the new byte.
FirstByte read_first_byte(const char* name, unsigned char& byte, FileStamp* stamp = nullptr,
                          const char** reason = nullptr);

// Replaces `name` with a file holding exactly `size` bytes of `data`, by
// rename (replacing_file.h). Returns false, with `name` as it was, if that
// could not be done.
bool write_whole_file(const char* name, const char* data, std::size_t size, const char** reason = nullptr);

// The same for a file holding the single byte `byte`.
bool write_single_byte(const char* name, unsigned char byte, const char** reason = nullptr);

// A regular file opened for reading bytes; null when it could not be opened
// or is not a regular file. Never blocks on a FIFO or a device.
std::FILE* open_for_reading(const char* name, const char** reason = nullptr);

// Reads up to `capacity` bytes. Returns the count read; sets `failed` when the
// stream reports an error.
std::size_t read_bytes(std::FILE* file, unsigned char* buffer, std::size_t capacity, bool& failed);

bool close_file(std::FILE* file);

// Removes `name` if it exists; false only when it exists and stays.
bool remove_file(const char* name);

}  // namespace platform
