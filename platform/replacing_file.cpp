#include "platform/replacing_file.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/syscall.h>
#endif
#endif

#include "platform/system_error.h"

namespace platform {

namespace {

// The temporaries and set-aside files of this process at this moment, for
// the signal handler: a fixed table of names, each used while its flag is
// set.
constexpr int kSlots = 16;
char slot_names[kSlots][240];
volatile std::sig_atomic_t slot_used[kSlots];
// Which of them are set-aside previous files (removed after the answer).
volatile std::sig_atomic_t slot_set_aside[kSlots];

int take_slot(const char* name, bool set_aside) {
  for (int i = 0; i < kSlots; ++i) {
    if (slot_used[i] == 0) {
      std::strcpy(slot_names[i], name);
      slot_set_aside[i] = set_aside ? 1 : 0;
      slot_used[i] = 1;
      return i;
    }
  }
  return -1;
}

void release_slot(int slot) {
  if (slot >= 0) slot_used[slot] = 0;
}

long own_process() {
#ifdef _WIN32
  return static_cast<long>(_getpid());
#else
  return static_cast<long>(getpid());
#endif
}

// "<name>.<process>-<k><suffix>", or false when it does not fit.
bool unique_name(const char* name, long process, int k, const char* suffix, char (&out)[240]) {
  const int length = std::snprintf(out, sizeof out, "%s.%ld-%d%s", name, process, k, suffix);
  return length > 0 && static_cast<std::size_t>(length) < sizeof out;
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

int sync_descriptor(int descriptor) { return _commit(descriptor); }
int close_descriptor(int descriptor) { return _close(descriptor); }
int remove_name(const char* name) { return _unlink(name); }

// Whose identity a descriptor's file has, to tell it from another later.
std::uint64_t identity_of(int descriptor) {
  BY_HANDLE_FILE_INFORMATION information;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  if (!GetFileInformationByHandle(handle, &information)) return 0;
  return (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
}

bool held_open(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT;
}

// Another program (the spreadsheet) may hold the target open for a moment.
bool replace_target(const char* temporary, const char* target, const char*& reason) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (MoveFileExA(temporary, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    const DWORD error = GetLastError();
    if (!held_open(error)) {
      reason = windows_error_text(error);
      return false;
    }
    Sleep(20);
  }
  reason = "it is held open by another program";
  return false;
}

// The previous file goes to `backup` as the new one takes its name. 1: done,
// 0: no previous file (the temporary was renamed), -1: failed.
int exchange_target(const char* temporary, const char* target, const char* backup, const char*& reason) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (ReplaceFileA(target, temporary, backup, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) return 1;
    const DWORD error = GetLastError();
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
      // The previous file went to the backup's name and the new one could
      // not follow: the previous file gets its name back.
      MoveFileExA(backup, target, MOVEFILE_WRITE_THROUGH);
      reason = windows_error_text(error);
      return -1;
    }
    if (error == ERROR_FILE_NOT_FOUND) {
      if (MoveFileExA(temporary, target, MOVEFILE_WRITE_THROUGH)) return 0;
      continue;  // created meanwhile: exchange with it
    }
    if (!held_open(error)) {
      reason = windows_error_text(error);
      return -1;
    }
    Sleep(20);
  }
  reason = "it is held open by another program";
  return -1;
}

bool process_is_gone(long process) {
  const HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process));
  if (handle == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool gone = GetExitCodeProcess(handle, &code) && code != STILL_ACTIVE;
  CloseHandle(handle);
  return gone;
}

bool is_regular_file(const char* name) {
  const DWORD attributes = GetFileAttributesA(name);
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

template <typename Visit>
void for_each_entry(Visit visit) {
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA("*", &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    visit(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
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

int sync_descriptor(int descriptor) {
  int result;
  do {
    result = ::fsync(descriptor);
  } while (result != 0 && errno == EINTR);
  return result;
}
int close_descriptor(int descriptor) { return ::close(descriptor); }
int remove_name(const char* name) { return ::unlink(name); }

std::uint64_t identity_of(int descriptor) {
  struct stat status;
  if (fstat(descriptor, &status) != 0) return 0;
  return static_cast<std::uint64_t>(status.st_ino) ^ (static_cast<std::uint64_t>(status.st_dev) << 40);
}

bool replace_target(const char* temporary, const char* target, const char*& reason) {
  if (std::rename(temporary, target) == 0) return true;
  reason = std::strerror(errno);
  return false;
}

#ifdef __linux__
constexpr unsigned kExchange = 1u << 1;   // RENAME_EXCHANGE
constexpr unsigned kNoReplace = 1u << 0;  // RENAME_NOREPLACE

int rename_with(const char* from, const char* to, unsigned flags) {
  return static_cast<int>(syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, flags));
}
#endif

// The previous file goes to the temporary's name as the new one takes the
// target's. 1: done, 0: no previous file, or no exchange on this system (a
// plain rename was made), -1: failed.
int exchange_target(const char* temporary, const char* target, const char*, const char*& reason) {
#ifdef __linux__
  for (int attempt = 0; attempt < 8; ++attempt) {
    if (rename_with(temporary, target, kExchange) == 0) return 1;
    if (errno == ENOENT) {
      // Nothing to exchange with; a file created meanwhile is not replaced.
      if (rename_with(temporary, target, kNoReplace) == 0) return 0;
      if (errno == EEXIST) continue;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOENT) {
      reason = std::strerror(errno);
      return -1;
    }
    break;  // this file system cannot exchange
  }
#endif
  return replace_target(temporary, target, reason) ? 0 : -1;
}

bool process_is_gone(long process) { return kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH; }

bool is_regular_file(const char* name) {
  struct stat status;
  return lstat(name, &status) == 0 && S_ISREG(status.st_mode);
}

template <typename Visit>
void for_each_entry(Visit visit) {
  DIR* folder = opendir(".");
  if (folder == nullptr) return;
  while (const dirent* entry = readdir(folder)) visit(entry->d_name);
  closedir(folder);
}

#endif

// The folder part of `name` ("." for none), synced so that a rename in it
// survives a power cut. Windows writes the rename through (MoveFileEx).
void sync_folder_of(const char* name) {
#ifndef _WIN32
  std::string folder(name);
  const std::size_t slash = folder.rfind('/');
  folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : folder.substr(0, slash));
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  sync_descriptor(descriptor);
  ::close(descriptor);
#else
  (void)name;
#endif
}

// A file size limit ends a process by SIGXFSZ unless it is ignored; ignored,
// the write fails with EFBIG and takes the write error's path. SIGIO, which
// tells a lease holder that another program waits to open its file (the
// flag's lease below), would end it too: it is looked for instead.
void ignore_signals_of_writing() {
#ifndef _WIN32
  static bool done = false;
  if (!done) {
    std::signal(SIGXFSZ, SIG_IGN);
#ifdef __linux__
    std::signal(SIGIO, SIG_IGN);
#endif
    done = true;
  }
#endif
}

#ifdef __linux__
// A read lease on the file that holds a name: taken only while no other
// program holds the file open for writing (waiting up to 200 ms for one to
// close it); while it is held, another program that opens the file for
// writing waits, and broken() says that one does.
class ReadLease {
 public:
  explicit ReadLease(const char* name) {
    descriptor_ = ::open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat status;
    if (descriptor_ < 0 || fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) return;
    identity_ = identity_of(descriptor_);
    for (int wait = 0; wait < 200; ++wait) {
      if (fcntl(descriptor_, F_SETLEASE, F_RDLCK) == 0) {
        held_ = true;
        return;
      }
      if (errno != EAGAIN) return;  // no leases here (another owner, a network file system)
      usleep(1000);
    }
  }
  ~ReadLease() {
    if (held_) fcntl(descriptor_, F_SETLEASE, F_UNLCK);
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  ReadLease(const ReadLease&) = delete;
  ReadLease& operator=(const ReadLease&) = delete;

  bool held() const { return held_; }
  std::uint64_t identity() const { return identity_; }
  bool broken() const { return held_ && fcntl(descriptor_, F_GETLEASE) != F_RDLCK; }

 private:
  int descriptor_ = -1;
  bool held_ = false;
  std::uint64_t identity_ = 0;
};
#elif !defined(_WIN32)
// No leases on this system: nobody is seen waiting to open the file.
class ReadLease {
 public:
  explicit ReadLease(const char*) {}
  bool held() const { return false; }
  std::uint64_t identity() const { return 0; }
  bool broken() const { return false; }
};
#endif

#ifndef _WIN32
enum class Held { Nothing, Folder, RegularFile, OtherFile };

// What the file at `name` (the previous file, away from the target's name)
// holds, in `previous`, once nobody holds it open for writing.
Held look_at_previous(const char* name, const ReadLease& lease, PreviousFile& previous) {
  const int descriptor = ::open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat status;
  Held held = Held::Nothing;
  if (descriptor >= 0 && fstat(descriptor, &status) == 0) {
    held = S_ISDIR(status.st_mode) ? Held::Folder : S_ISREG(status.st_mode) ? Held::RegularFile : Held::OtherFile;
  }
  if (held == Held::RegularFile) {
    previous.regular = true;
    // What left is the leased file (nobody writes it), or one put there
    // meanwhile: wait (briefly) until nobody holds that one open for
    // writing.
    if (!lease.held() || lease.identity() != identity_of(descriptor)) {
      const ReadLease settled(name);
    }
    unsigned char byte = 0;
    ssize_t count;
    do {
      count = ::pread(descriptor, &byte, 1, 0);
    } while (count < 0 && errno == EINTR);
    if (count == 1) previous.first_byte = byte;
    previous.stamp = stamp_of_open_file(descriptor);
    // A writer waits to open the previous file: whatever it writes must
    // reach the flag, so the file counts as changed and gets its name back.
    if (lease.broken()) previous.first_byte = kBeingWritten;
  }
  if (descriptor >= 0) ::close(descriptor);
  return held;
}
#endif

// Splits "<name>.<process>-<k><suffix>": the process, or -1 when the entry
// is not named so.
long owner_of(const char* entry, const char* suffix) {
  const std::size_t length = std::strlen(entry);
  const std::size_t suffix_length = std::strlen(suffix);
  if (length <= suffix_length || std::strcmp(entry + length - suffix_length, suffix) != 0) return -1;
  std::size_t end = length - suffix_length;
  std::size_t at = end;
  while (at > 0 && entry[at - 1] >= '0' && entry[at - 1] <= '9') --at;
  if (at == end || at == 0 || entry[at - 1] != '-') return -1;
  end = at - 1;
  at = end;
  while (at > 0 && entry[at - 1] >= '0' && entry[at - 1] <= '9') --at;
  if (at == end || end - at > 9 || at < 2 || entry[at - 1] != '.') return -1;
  long process = 0;
  for (std::size_t i = at; i < end; ++i) process = process * 10 + (entry[i] - '0');
  return process;
}

// A program that never calls remove_set_aside_files() leaves none behind.
void remove_set_aside_files_at_exit() {
  static bool registered = false;
  if (!registered) registered = std::atexit(remove_set_aside_files) == 0;
}

}  // namespace

void temporary_name_for(const char* name, long process, int k, char (&out)[240]) {
  if (!unique_name(name, process, k, kTemporarySuffix, out)) out[0] = '\0';
}

bool ReplacingFile::open(const char* name) {
  discard();
  drop_previous();
  ignore_signals_of_writing();
  failed_ = false;
  reason_ = "";
  if (std::strlen(name) >= sizeof target_ - 1) {
    fail("the name is too long");
    return false;
  }
  std::strcpy(target_, name);
  if (is_folder(target_)) {
    fail(std::strerror(EISDIR));
    return false;
  }
  // The first free name of this process's candidates: whatever holds the
  // others (a folder, a file of an earlier run with the same number) stays.
  int error = EEXIST;
  for (int k = 0; k < kTemporaryCandidates && descriptor_ < 0 && error == EEXIST; ++k) {
    if (!unique_name(target_, own_process(), k, kTemporarySuffix, temporary_)) {
      fail("the name is too long");
      return false;
    }
    descriptor_ = create_exclusive(temporary_);
    if (descriptor_ < 0) error = errno;
  }
  if (descriptor_ < 0) {
    fail(error == EEXIST ? "every name for its temporary is taken" : std::strerror(error));
    return false;
  }
  slot_ = take_slot(temporary_, false);
  written_ = 0;
  writeback_started_ = 0;
  return true;
}

bool ReplacingFile::write(const char* data, std::size_t size) {
  if (descriptor_ < 0 || failed_) return false;
  while (size > 0) {
    const long written = write_some(descriptor_, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      fail(written < 0 ? std::strerror(errno) : "the device accepts no more bytes");
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
    written_ += static_cast<std::uint64_t>(written);
  }
  start_writeback();
  return true;
}

// Starts the disk's writing of every whole chunk written since the last
// start, so that the sync before the rename finds little left to write. It
// waits for the chunk before those, which bounds the pages not yet written
// to about two chunks. A hint only: the sync before the rename is what
// makes the file durable, and it reports any error.
void ReplacingFile::start_writeback() {
#if defined(__linux__) && defined(SYNC_FILE_RANGE_WRITE)
  if (written_ - writeback_started_ < kWritebackChunk) return;
  const std::uint64_t end = written_ - written_ % kWritebackChunk;
  if (writeback_started_ > kWritebackChunk) {
    sync_file_range(descriptor_, 0, static_cast<off_t>(writeback_started_ - kWritebackChunk),
                    SYNC_FILE_RANGE_WAIT_BEFORE);
  }
  sync_file_range(descriptor_, static_cast<off_t>(writeback_started_), static_cast<off_t>(end - writeback_started_),
                  SYNC_FILE_RANGE_WRITE);
  writeback_started_ = end;
#endif
}

// Syncs and closes the temporary; false, with the temporary removed, when a
// write or the sync failed.
bool ReplacingFile::finish_temporary() {
  if (descriptor_ < 0) return false;
  if (!failed_ && sync_descriptor(descriptor_) != 0) fail(std::strerror(errno));
  committed_identity_ = identity_of(descriptor_);
  const int closed = close_descriptor(descriptor_);
  descriptor_ = -1;
  if (closed != 0 && !failed_) fail(std::strerror(errno));
  if (failed_) {
    remove_name(temporary_);
    forget_temporary();
    return false;
  }
  return true;
}

void ReplacingFile::forget_temporary() {
  release_slot(slot_);
  slot_ = -1;
}

bool ReplacingFile::commit() {
  if (!finish_temporary()) return false;
  // The previous file leaves by a link, so the rename does not free it.
  char aside[240] = {};
  int aside_slot = -1;
#ifdef _WIN32
  if (set_aside_ && is_regular_file(target_)) {
    for (int k = 0; k < kTemporaryCandidates && aside_slot < 0; ++k) {
      if (unique_name(target_, own_process(), k, kSetAsideSuffix, aside) && CreateHardLinkA(aside, target_, nullptr)) {
        aside_slot = take_slot(aside, true);
        remove_set_aside_files_at_exit();
      }
    }
  }
#else
  if (set_aside_ && is_regular_file(target_)) {
    for (int k = 0; k < kTemporaryCandidates && aside_slot < 0; ++k) {
      if (!unique_name(target_, own_process(), k, kSetAsideSuffix, aside)) break;
      if (::link(target_, aside) == 0) {
        aside_slot = take_slot(aside, true);
        remove_set_aside_files_at_exit();
      } else if (errno != EEXIST) {
        break;  // no links here: the rename frees it
      }
    }
  }
#endif
  const char* why = "";
  const bool replaced = replace_target(temporary_, target_, why);
  if (!replaced) {
    fail(why);
    remove_name(temporary_);
    if (aside_slot >= 0) {
      remove_name(aside);
      release_slot(aside_slot);
    }
  } else if (sync_ == Sync::FileAndFolder) {
    sync_folder_of(target_);
  }
  forget_temporary();
  return replaced;
}

bool same_contents_version(const FileStamp& now, const FileStamp& then) {
  return now.exists == then.exists && now.identity == then.identity && now.size == then.size &&
         now.modified == then.modified;
}

bool ReplacingFile::commit_keeping_previous(PreviousFile& previous, const FileStamp* expected) {
  previous = PreviousFile{};
  if (!finish_temporary()) return false;
#ifndef _WIN32
  // Held from before the look at the target until after the look at what
  // came back: a writer that opens the previous file meanwhile is seen.
  const ReadLease lease(target_);
  const bool writer_waits_before = lease.broken();
#else
  const bool writer_waits_before = false;
#endif
  const FileStamp now = expected != nullptr ? stamp_file(target_) : FileStamp{};
  if ((now.exists && !same_contents_version(now, *expected)) || (expected != nullptr && writer_waits_before)) {
    previous.withheld = true;
    remove_name(temporary_);
    forget_temporary();
    return true;
  }
#ifdef __linux__
  // The previous file first leaves the target's name for a set-aside one
  // and is looked at there; only then does the new file take the free name,
  // and neither rename replaces anything. A program that reads the target
  // meanwhile finds no file, never the new one in place of a file that
  // changed; a file put there meanwhile keeps the name. Where the system
  // cannot rename so, the exchange below is made instead.
  char aside[240] = {};
  bool named = false;
  for (int k = 0; k < kTemporaryCandidates && !named; ++k) {
    struct stat status;
    named = unique_name(target_, own_process(), k, kSetAsideSuffix, aside) && lstat(aside, &status) != 0 &&
            errno == ENOENT;
  }
  if (named && rename_with(target_, aside, kNoReplace) == 0) {
    PreviousFile seen;
    const Held held = look_at_previous(aside, lease, seen);
    const bool changed = held == Held::RegularFile && expected != nullptr &&
                         (!same_contents_version(seen.stamp, *expected) || seen.first_byte == kBeingWritten);
    if (held == Held::Folder || changed) {
      // It gets its name back, unless a newer file took the name meanwhile.
      if (rename_with(aside, target_, kNoReplace) != 0 && held != Held::Folder) remove_name(aside);
      remove_name(temporary_);
      forget_temporary();
      if (held == Held::Folder) {
        fail(std::strerror(EISDIR));
        return false;
      }
      previous.withheld = true;
      return true;
    }
    if (rename_with(temporary_, target_, kNoReplace) != 0) {
      const int error = errno;
      remove_name(temporary_);
      forget_temporary();
      if (error == EEXIST) {
        // A file put there while the name was free is newer than the
        // previous one, which is not needed any more.
        remove_name(aside);
        previous.withheld = true;
        return true;
      }
      if (rename_with(aside, target_, kNoReplace) != 0) remove_name(aside);
      fail(std::strerror(error));
      return false;
    }
    if (sync_ == Sync::FileAndFolder) sync_folder_of(target_);
    // The previous file is kept by its set-aside name from here on.
    std::strcpy(temporary_, aside);
    release_slot(slot_);
    slot_ = take_slot(temporary_, false);
    holds_previous_ = true;
    previous = seen;
    // A writer that opened it after the look waits for the lease: what it
    // writes must reach the target.
    if (previous.regular && lease.broken()) previous.first_byte = kBeingWritten;
    return true;
  }
  if (named && errno == ENOENT) {
    // No previous file: the new one takes the name unless a file was put
    // there meanwhile.
    if (rename_with(temporary_, target_, kNoReplace) == 0) {
      if (sync_ == Sync::FileAndFolder) sync_folder_of(target_);
      forget_temporary();
      return true;
    }
    if (errno == EEXIST) {
      remove_name(temporary_);
      forget_temporary();
      previous.withheld = true;
      return true;
    }
  }
#endif
#ifdef _WIN32
  bool named = false;
  for (int k = 0; k < kTemporaryCandidates && !named; ++k) {
    named = unique_name(target_, own_process(), k, kSetAsideSuffix, backup_) &&
            GetFileAttributesA(backup_) == INVALID_FILE_ATTRIBUTES;
  }
  const char* held = named ? backup_ : temporary_;
#else
  const char* held = temporary_;
#endif
  const char* why = "";
  const int exchanged = exchange_target(temporary_, target_, held, why);
  if (exchanged < 0) {
    fail(why);
    remove_name(temporary_);
    forget_temporary();
    return false;
  }
  if (sync_ == Sync::FileAndFolder) sync_folder_of(target_);
  if (exchanged == 0) {
    forget_temporary();
    return true;
  }
#ifdef _WIN32
  std::strcpy(temporary_, held);
  release_slot(slot_);
  slot_ = take_slot(temporary_, false);
  const DWORD attributes = GetFileAttributesA(temporary_);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    MoveFileExA(temporary_, target_, MOVEFILE_REPLACE_EXISTING);  // not expected: ReplaceFile refuses folders
    fail(std::strerror(EISDIR));
    forget_temporary();
    return false;
  }
  holds_previous_ = true;
  unsigned char byte = 0;
  const char* reason = "";
  const FirstByte first = read_first_byte(temporary_, byte, &previous.stamp, &reason);
  previous.regular = first != FirstByte::Unreadable;
  if (first == FirstByte::Value) previous.first_byte = byte;
#else
  holds_previous_ = true;
  if (look_at_previous(temporary_, lease, previous) == Held::Folder) {
    // A folder held the name: it gets its name back, and the answer fails.
    exchange_target(temporary_, target_, nullptr, why);
    holds_previous_ = false;
    previous = PreviousFile{};
    fail(std::strerror(EISDIR));
    remove_name(temporary_);
    forget_temporary();
    return false;
  }
#endif
  return true;
}

void ReplacingFile::put_previous_back() {
  if (!holds_previous_) return;
  holds_previous_ = false;
#ifdef _WIN32
  // The committed file goes to the backup's old name, the previous returns.
  char committed[240] = {};
  bool named = false;
  for (int k = 0; k < kTemporaryCandidates && !named; ++k) {
    named = unique_name(target_, own_process(), k, kTemporarySuffix, committed) &&
            GetFileAttributesA(committed) == INVALID_FILE_ATTRIBUTES;
  }
  const char* why = "";
  if (named && exchange_target(temporary_, target_, committed, why) == 1) {
    remove_name(committed);
  } else {
    remove_name(temporary_);
  }
#else
  const char* why = "";
  if (exchange_target(temporary_, target_, nullptr, why) == 1) {
    // What came back is the committed file, or a newer one put there
    // meanwhile, which takes the name again.
    const int descriptor = ::open(temporary_, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const bool ours = descriptor >= 0 && identity_of(descriptor) == committed_identity_;
    if (descriptor >= 0) ::close(descriptor);
    if (!ours) exchange_target(temporary_, target_, nullptr, why);
  }
  remove_name(temporary_);
#endif
  forget_temporary();
}

void ReplacingFile::drop_previous() {
  if (!holds_previous_) return;
  holds_previous_ = false;
  remove_name(temporary_);
  forget_temporary();
}

void ReplacingFile::discard() {
  if (descriptor_ < 0) return;
  close_descriptor(descriptor_);
  descriptor_ = -1;
  remove_name(temporary_);
  forget_temporary();
}

// Keeps the pointer, not a copy: the text must be a literal or a library buffer that outlasts the
// call.
void ReplacingFile::fail(const char* why) {
  failed_ = true;
  reason_ = why;
}

void remove_stale_temporaries() {
  const long self = own_process();
  for_each_entry([&](const char* entry) {
    long owner = owner_of(entry, kTemporarySuffix);
    if (owner < 0) owner = owner_of(entry, kSetAsideSuffix);
    const std::size_t length = std::strlen(entry);
    const std::size_t suffix = std::strlen(kTemporarySuffix);
    const bool earlier_release = owner < 0 && length > suffix &&
                                 std::strcmp(entry + length - suffix, kTemporarySuffix) == 0;
    if ((earlier_release || (owner >= 0 && owner != self && process_is_gone(owner))) && is_regular_file(entry)) {
      remove_name(entry);
    }
  });
}

void remove_set_aside_files() {
  for (int i = 0; i < kSlots; ++i) {
    if (slot_used[i] != 0 && slot_set_aside[i] != 0) {
      remove_name(slot_names[i]);
      slot_used[i] = 0;
    }
  }
}

void remove_open_temporaries_for_signal() {
  for (int i = 0; i < kSlots; ++i) {
    if (slot_used[i] != 0) remove_name(slot_names[i]);
  }
}

}  // namespace platform
