// Taking the working folder before serving it: one engine (or lens-run) per
// folder, and the temporaries of a process that was killed there removed.
#pragma once

namespace control {

// Exit status of a program that finds its folder served by another one.
constexpr int kFolderBusyStatus = 3;

// Locks the working folder and removes stale temporaries. Returns -1 when
// the program may go on, else kFolderBusyStatus after one line on standard
// error that names the folder. A folder whose lock file cannot be created
// (a read-only folder) is served without the lock, after one line saying so.
int claim_working_folder();

}  // namespace control
