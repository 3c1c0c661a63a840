// File access by plain name in the working directory.
//
// Every file is opened in binary mode: line ends are written explicitly as
// CR LF by the report writer, and input is read as raw bytes, so nothing
// depends on a C runtime's text-mode translation.
#pragma once

#include <cstddef>
#include <cstdio>

namespace platform {

// Result of reading the first byte of a file.
enum class FirstByte { Value, Empty, Unreadable };

// Reads the first byte of `name` into `byte`. Empty: the file exists but holds
// nothing. Unreadable: it could not be opened or read (missing, a directory,
// held by another program).
FirstByte read_first_byte(const char* name, unsigned char& byte);

// Replaces the contents of `name` with the single byte `byte`. Returns false
// if the file could not be opened or written.
bool write_single_byte(const char* name, unsigned char byte);

// A file opened for writing with truncation. Null when it could not be created.
std::FILE* create_for_writing(const char* name);

// A file opened for reading bytes. Null when it could not be opened.
std::FILE* open_for_reading(const char* name);

// Reads up to `capacity` bytes. Returns the count read; sets `failed` when the
// stream reports an error (a directory opened as a file, for one).
std::size_t read_bytes(std::FILE* file, unsigned char* buffer, std::size_t capacity, bool& failed);

// Writes `size` bytes; false when the write failed.
bool write_bytes(std::FILE* file, const char* data, std::size_t size);

// False when buffered bytes could not be written out.
bool close_file(std::FILE* file);

}  // namespace platform
