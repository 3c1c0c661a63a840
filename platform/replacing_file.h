// A file written whole or not at all: the bytes go to a temporary file beside
// the target ("<name>.lens-tmp"), which replaces the target by one rename
// when everything is written. A kill, a full disk or a write error leaves the
// target as it was; the temporary is removed on every error path and on a
// stop signal (stop_signals.h), and a stale one left by a hard kill is removed
// by remove_stale_temporary at the next start.
//
// The rename replaces whatever holds the target's name (a file, a symbolic
// link, a FIFO): nothing is ever written through a link. A folder in the
// target's place is refused before anything is written.
#pragma once

#include <cstddef>

namespace platform {

constexpr const char* kTemporarySuffix = ".lens-tmp";

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ~ReplacingFile() { discard(); }

  // Creates the temporary for `name` (at most 200 bytes). False, with
  // reason(), when the target is a folder or the temporary cannot be created.
  bool open(const char* name);
  bool is_open() const { return descriptor_ >= 0; }

  // False, with reason(), on a failed or short write; later writes are
  // dropped and commit() then refuses.
  bool write(const char* data, std::size_t size);

  // Closes the temporary and renames it over the target. On Windows a target
  // held open by another program is retried for about a second. False, with
  // the target unchanged and the temporary removed, when that fails.
  bool commit();

  // Closes and removes the temporary; the target stays as it was.
  void discard();

  // The system's text for the last failure.
  const char* reason() const { return reason_; }

 private:
  void fail(const char* why);

  int descriptor_ = -1;
  int slot_ = -1;  // where the temporary's name is kept for the signal handler
  bool failed_ = false;
  const char* reason_ = "";
  char target_[208] = {};
  char temporary_[224] = {};
};

// Removes "<name>.lens-tmp" if a killed process left it behind. Call only
// while holding the folder's lock (folder_lock.h).
void remove_stale_temporary(const char* name);

// Removes every temporary still open in this process; async-signal-safe.
void remove_open_temporaries_for_signal();

}  // namespace platform
