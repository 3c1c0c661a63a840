// Taking the working folder before serving it: one engine (or lens-run) per
// folder, and the temporaries of processes that were killed there removed.
#pragma once

namespace control {

// Exit status of a program that finds its folder served by another one, or
// cannot lock a folder it could write in.
constexpr int kFolderBusyStatus = 3;

// Locks the working folder and removes stale temporaries. Returns -1 when
// the program may go on, else kFolderBusyStatus after one line on standard
// error that names the folder. Where no lock can be held (the lock file is
// a folder or a FIFO on a system that locks only files), the folder is
// served without the lock only when nothing can be written in it anyway
// (a read-only folder), after one line saying so; otherwise nothing is done.
int claim_working_folder();

// Removes the lock file at a normal end (platform/folder_lock.h).
void release_working_folder();

}  // namespace control
