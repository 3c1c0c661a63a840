// The engine's life: the flag-file handshake with the front end.
//
//   "0"  written at start and in answer to "3": ready
//   "1"  load the prescription, run its job, answer "2"
//   "3"  answer "0"
//   "Z"  sleep once more and end with status 0
// Anything else, an empty file or one that cannot be read: nothing.
//
// Between commands the loop waits for a change of the flag (file_change_wait.h),
// and polls at least once per period. While a job runs it watches the flag:
// a "Z" stops the job, which leaves the previous report, and ends the loop; a
// new "1" is served as soon as the job ends, in place of the answer "2". No
// command is lost to an answer: one written while the answer is being put in
// place (in place, truncated and rewritten, or renamed over the flag) is kept
// in the flag and read next (flag_file.h). A
// command whose answer cannot be written (a read-only folder) is not run
// again until the flag changes. A stop signal (platform/stop_signals.h) ends
// the loop like a "Z", without the last sleep. A working folder that is
// deleted (or deleted and made again) ends the loop, after one line, with
// kFolderGoneStatus.
#pragma once

#include "control/flag_file.h"

namespace control {

constexpr int kPollPeriodMilliseconds = 1000;

// Exit status when the served folder was deleted under the engine.
constexpr int kFolderGoneStatus = 5;

// The whole body of the engine's main function; returns 0 after "Z".
int run_command_loop();

// How the loop waits between commands: for a change of the flag, polling at
// least once per period; or by sleeping whole periods, as it does in a folder
// where change notifications do not work.
enum class FlagWait { ChangeNotification, PollingOnly };

// The same loop with another period or way of waiting, for tests and
// benchmarks; the engine itself always waits for change notifications.
int run_command_loop_with_period(int period_milliseconds, FlagWait wait = FlagWait::ChangeNotification);

}  // namespace control
