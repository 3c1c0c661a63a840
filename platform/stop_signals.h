// SIGINT, SIGTERM and SIGHUP (Ctrl+C and Ctrl+Break on Windows) as a request
// to stop: the first one is only noted, so that the running job ends at its
// next loop boundary and drops its report (job_interruption.h); a second one
// removes the open temporaries and ends the process at once.
#pragma once

namespace platform {

void catch_stop_signals();

// The signal received, 0 for none.
int stop_signal_received();

// Ends the process as the signal would have ended it: by the signal itself
// on POSIX, with status 128 + the signal's number on Windows.
[[noreturn]] void end_by_stop_signal();

}  // namespace platform
