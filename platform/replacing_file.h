// A file written whole or not at all: the bytes go to a temporary file beside
// the target, which replaces the target by one rename when everything is
// written and synced to the disk. A kill, a full disk, a file size limit or a
// write error leaves the target as it was; the temporary is removed on every
// error path and on a stop signal (stop_signals.h), and one left by a hard
// kill is removed by remove_stale_temporaries at the next start.
//
// Every temporary is unique to its writer: "<name>.<pid>-<k>.lens-tmp", the
// first k from 0 that can be created exclusively. No process ever writes in,
// renames or removes another one's temporary, and whatever else holds such
// a name (a folder, a FIFO) is passed over, not reported.
//
// The rename replaces whatever holds the target's name (a file, a symbolic
// link, a FIFO): nothing is ever written through a link. A folder in the
// target's place is refused before anything is written. The file is synced
// before the rename (so a power cut leaves the old file or the new one, not
// an empty one), and with Sync::FileAndFolder the folder after it (so the
// new name survives the cut too). On Linux the disk's writing of the bytes
// is started every few megabytes as they are written, so that the sync
// before the rename has little left to do.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/file_access.h"

namespace platform {

constexpr const char* kTemporarySuffix = ".lens-tmp";
// A previous file kept under a second name until it may be removed.
constexpr const char* kSetAsideSuffix = ".lens-old";

enum class Sync { FileAndFolder, File };

// `PreviousFile::first_byte` of a file that another program waits to open
// for writing: whatever it holds now, it is about to change.
constexpr int kBeingWritten = -2;

// What held the target's name before commit_keeping_previous().
struct PreviousFile {
  bool withheld = false;  // the target had changed, or a writer waited to open
                          // it: nothing was committed
  bool regular = false;   // a regular file, now kept aside for a look
  FileStamp stamp;        // its version, taken after its first byte was read
  int first_byte = -1;    // -1 when it was empty or could not be read;
                          // kBeingWritten
};

class ReplacingFile {
 public:
  explicit ReplacingFile(Sync sync = Sync::FileAndFolder) : sync_(sync) {}
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ~ReplacingFile() {
    discard();
    drop_previous();
  }

  // Creates the temporary for `name` (at most 200 bytes). False, with
  // reason(), when the target is a folder or no temporary can be created.
  bool open(const char* name);
  bool is_open() const { return descriptor_ >= 0; }

  // The previous file leaves by a second name (a hard link made before the
  // rename), so that the rename does not free a large file on this thread;
  // remove_set_aside_files() removes it later. Call before commit().
  void set_previous_aside() { set_aside_ = true; }

  // False, with reason(), on a failed or short write; later writes are
  // dropped and commit() then refuses.
  bool write(const char* data, std::size_t size);

  // Syncs and closes the temporary and renames it over the target. On
  // Windows a target held open by another program is retried for about a
  // second. False, with the target unchanged and the temporary removed,
  // when that fails.
  bool commit();

  // As commit(), but the file that held the target's name is kept for a
  // look: once no other program holds it open for writing, `previous`
  // tells what it held. On Linux it first leaves the name for a set-aside
  // one and is looked at there, and the new file takes the free name after
  // (both renameat2 RENAME_NOREPLACE): a file that changed gets its name
  // back before the new one is ever in place, and one put there while the
  // name was free keeps it (`previous.withheld`). Elsewhere, and where
  // those renames are refused, the two are exchanged in one step
  // (RENAME_EXCHANGE, ReplaceFile with a backup on Windows).
  // On Linux a read lease is held on it from before the check of `expected`
  // until after the look, so that a writer that opens it meanwhile waits
  // and is seen.
  // Then either put_previous_back() or drop_previous(). Where the system
  // cannot exchange, this is commit() and `previous.regular` is false.
  // With `expected`, the commit is withheld (the temporary removed,
  // `previous.withheld` set) when the target is there but no longer that
  // version just
  // before the exchange, so that a change seen then never shows the new
  // file even for a moment.
  bool commit_keeping_previous(PreviousFile& previous, const FileStamp* expected = nullptr);
  // Gives the previous file its name back, in place of the one just
  // committed (unless a newer file has taken the name meanwhile).
  void put_previous_back();
  // Removes the previous file.
  void drop_previous();

  // Closes and removes the temporary; the target stays as it was.
  void discard();

  // The system's text for the last failure.
  const char* reason() const { return reason_; }

 private:
  void fail(const char* why);
  void start_writeback();
  bool finish_temporary();
  void forget_temporary();

  Sync sync_;
  bool set_aside_ = false;
  int descriptor_ = -1;
  std::uint64_t written_ = 0;            // bytes in the temporary
  std::uint64_t writeback_started_ = 0;  // the disk's writing of these started
  int slot_ = -1;                        // where the temporary's name is kept for the signal handler
  bool failed_ = false;
  bool holds_previous_ = false;  // the previous file is at temporary_
  std::uint64_t committed_identity_ = 0;
  const char* reason_ = "";
  char target_[208] = {};
  char temporary_[240] = {};
#ifdef _WIN32
  char backup_[240] = {};  // where ReplaceFile puts the previous file
#endif
};

// Removes, in the working folder, the temporaries and set-aside files that
// killed processes left behind: regular files named as above whose process
// is gone (and the "<name>.lens-tmp" of earlier releases). Those of a live
// process are left alone. Call only while holding the folder's lock
// (folder_lock.h).
void remove_stale_temporaries();

// Removes the previous files this process has set aside (set_previous_aside).
void remove_set_aside_files();

// Removes every temporary and set-aside file still open in this process;
// async-signal-safe.
void remove_open_temporaries_for_signal();

// The name of the temporary `name` would get as the k-th candidate in this
// process (for tests that take a name before the writer does).
void temporary_name_for(const char* name, long process, int k, char (&out)[240]);

// True when `now` is the version `then` except for its status time, which
// a rename changes.
bool same_contents_version(const FileStamp& now, const FileStamp& then);

// How many bytes a writer writes before it starts the disk's writing of
// them (on Linux), so that the sync before the rename has little left.
constexpr std::uint64_t kWritebackChunk = std::uint64_t{8} << 20;

// How many names are tried for one temporary before giving up.
constexpr int kTemporaryCandidates = 16;

}  // namespace platform
