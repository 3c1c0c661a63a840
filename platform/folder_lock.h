// One engine per folder: an exclusive lock on a lock file in the working
// folder, held until the process ends (flock on POSIX, LockFileEx on
// Windows). The lock file itself stays in the folder; it holds nothing.
#pragma once

namespace platform {

constexpr const char* kLockFile = "lens-engine.lock";

enum class FolderLock {
  Taken,        // this process now serves the folder
  HeldByOther,  // another engine or lens-run serves it
  Unavailable,  // the lock file cannot be created or used (`reason` says why)
};

// Takes the lock without waiting. Taking it again in the same process is a
// no-op that returns Taken.
FolderLock lock_working_folder(const char** reason);

}  // namespace platform
