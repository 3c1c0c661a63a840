/*
 * Writes a file so that its target changes in one step or stays as it was. open() creates a
 * temporary beside the target and enters its name in a slot table, write() fills it, and commit()
 * closes it and renames it over the target. A failure in between is kept in failed_, so that
 * commit() removes the temporary instead. The slot table is shared with the signal handler, which
 * needs the names without reaching the objects. The two platform branches supply the same helpers,
 * so the class itself has no platform code.
 */
#include "platform/replacing_file.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/system_error.h"

namespace platform {

namespace {

// The temporaries open at this moment, for the signal handler: a fixed table
// of names, each used while its flag is set.
constexpr int kSlots = 4;
// As large as ReplacingFile::temporary_, so the copy in take_slot fits.
char slot_names[kSlots][224];
volatile std::sig_atomic_t slot_used[kSlots];

int take_slot(const char* temporary) {
  for (int i = 0; i < kSlots; ++i) {
    if (slot_used[i] == 0) {
      std::strcpy(slot_names[i], temporary);
      // Set after the name is copied, because the handler reads the name of any slot whose flag is
      // set.
      slot_used[i] = 1;
      return i;
    }
  }
  // With all four slots in use the file is still written; release_slot ignores the -1.
  return -1;
}

void release_slot(int slot) {
  if (slot >= 0) slot_used[slot] = 0;
}

#ifdef _WIN32

bool is_folder(const char* name) {
  const DWORD attributes = GetFileAttributesA(name);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int create_exclusive(const char* name) {
  return _open(name, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

long write_some(int descriptor, const char* data, std::size_t size) {
  // _write takes an unsigned int count and returns an int, so a piece stops at 1 GiB; the loop in
  // ReplacingFile::write sends 3 GiB as three pieces.
  const unsigned int piece = size > (1u << 30) ? (1u << 30) : static_cast<unsigned int>(size);
  return _write(descriptor, data, piece);
}

int close_descriptor(int descriptor) { return _close(descriptor); }
int remove_name(const char* name) { return _unlink(name); }

std::wstring widen(const char* name) {
  std::wstring wide;
  for (const char* p = name; *p != '\0'; ++p) wide += static_cast<wchar_t>(static_cast<unsigned char>(*p));
  return wide;
}

// Another program (the spreadsheet) may hold the target open for a moment.
bool replace_target(const char* temporary, const char* target, const char*& reason) {
  const std::wstring from = widen(temporary);
  const std::wstring to = widen(target);
  // 50 attempts with 20 ms between them make about one second. Only the three errors that a holder
  // of the file can cause are retried; others end the loop at once.
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    const DWORD error = GetLastError();
    if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) {
      reason = windows_error_text(error);
      return false;
    }
    Sleep(20);
  }
  reason = "it is held open by another program";
  return false;
}

#else

bool is_folder(const char* name) {
  struct stat status;
  // lstat looks at the name itself, so a symbolic link to a folder is not a folder here: the
  // rename replaces the link.
  return lstat(name, &status) == 0 && S_ISDIR(status.st_mode);
}

int create_exclusive(const char* name) {
  // O_EXCL makes an existing name, even a dangling link, fail with EEXIST, which open() relies on
  // to notice a leftover.
  return ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

long write_some(int descriptor, const char* data, std::size_t size) {
  return static_cast<long>(::write(descriptor, data, size));
}

int close_descriptor(int descriptor) { return ::close(descriptor); }
int remove_name(const char* name) { return ::unlink(name); }

bool replace_target(const char* temporary, const char* target, const char*& reason) {
  if (std::rename(temporary, target) == 0) return true;
  reason = std::strerror(errno);
  return false;
}

#endif

}  // namespace

bool ReplacingFile::open(const char* name) {
  discard();
  failed_ = false;
  reason_ = "";
  // The longest name let through has 206 bytes; with the 9-byte suffix and the terminator it takes
  // 216 of the 224 bytes of temporary_.
  if (std::strlen(name) >= sizeof target_ - 1) {
    fail("the name is too long");
    return false;
  }
  std::strcpy(target_, name);
  std::strcpy(temporary_, name);
  std::strcat(temporary_, kTemporarySuffix);
  if (is_folder(target_)) {
    fail(std::strerror(EISDIR));
    return false;
  }
  descriptor_ = create_exclusive(temporary_);
  if (descriptor_ < 0 && errno == EEXIST) {
    // Left by a process that was killed; this process holds the folder.
    remove_name(temporary_);
    // Tried once more only; a second failure is reported like any other.
    descriptor_ = create_exclusive(temporary_);
  }
  if (descriptor_ < 0) {
    fail(std::strerror(errno));
    return false;
  }
  slot_ = take_slot(temporary_);
  return true;
}

bool ReplacingFile::write(const char* data, std::size_t size) {
  if (descriptor_ < 0 || failed_) return false;
  while (size > 0) {
    const long written = write_some(descriptor_, data, size);
    // Interrupted by a signal before any byte was taken: the same bytes are offered again.
    if (written < 0 && errno == EINTR) continue;
    // Zero counts as a failure too, or the loop would never end.
    if (written <= 0) {
      fail(written < 0 ? std::strerror(errno) : "the device accepts no more bytes");
      return false;
    }
    // A short write is normal: if 60 of 100 bytes were taken, the next round offers the other 40.
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool ReplacingFile::commit() {
  if (descriptor_ < 0) return false;
  // Closed before the rename, because close can still report a write error, and the target must
  // not be replaced then.
  const int closed = close_descriptor(descriptor_);
  descriptor_ = -1;
  if (closed != 0 && !failed_) fail(std::strerror(errno));
  bool replaced = false;
  if (!failed_) {
    const char* why = "";
    replaced = replace_target(temporary_, target_, why);
    if (!replaced) fail(why);
  }
  if (!replaced) remove_name(temporary_);
  // Released only once the temporary is renamed or removed, so that until then a stop signal can
  // still find it.
  release_slot(slot_);
  slot_ = -1;
  return replaced;
}

// Does nothing without an open descriptor, so the destructor has no effect after commit().
void ReplacingFile::discard() {
  if (descriptor_ < 0) return;
  close_descriptor(descriptor_);
  descriptor_ = -1;
  remove_name(temporary_);
  release_slot(slot_);
  slot_ = -1;
}

// Keeps the pointer, not a copy: the text must be a literal or a library buffer that outlasts the
// call.
void ReplacingFile::fail(const char* why) {
  failed_ = true;
  reason_ = why;
}

void remove_stale_temporary(const char* name) {
  char temporary[224];
  // open() refuses names this long, so no temporary can exist for them.
  if (std::strlen(name) + std::strlen(kTemporarySuffix) >= sizeof temporary) return;
  std::strcpy(temporary, name);
  std::strcat(temporary, kTemporarySuffix);
  remove_name(temporary);
}

void remove_open_temporaries_for_signal() {
  for (int i = 0; i < kSlots; ++i) {
    if (slot_used[i] != 0) remove_name(slot_names[i]);
  }
}

}  // namespace platform
