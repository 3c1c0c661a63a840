// One engine per folder, whatever the folder holds. On Linux and the other
// POSIX systems the lock is an flock on the working folder itself, which no
// one can swap, delete or replace while the process is in it; an flock on
// "lens-engine.lock" is taken too, so that an engine of an earlier release
// that locks only the file is kept out. On Windows the lock file is held
// open without sharing write or delete, so that it cannot be removed,
// renamed or replaced while held, and locked with LockFileEx.
//
// The lock is held until the process ends. release_working_folder() removes
// the lock file at a normal end; one left by a crash is harmless and taken
// over by the next start.
#pragma once

namespace platform {

constexpr const char* kLockFile = "lens-engine.lock";

enum class FolderLock {
  Taken,        // this process now serves the folder
  HeldByOther,  // another engine or lens-run serves it
  Unavailable,  // no lock can be held here (`reason` says why)
};

// Takes the lock without waiting. Taking it again in the same process is a
// no-op that returns Taken.
FolderLock lock_working_folder(const char** reason);

// Removes the lock file if it is still the one this process holds, then
// lets the lock go. Call at a normal end.
void release_working_folder();

}  // namespace platform
