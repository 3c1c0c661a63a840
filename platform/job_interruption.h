// Stopping a running job from outside: the jobs call job_stop_requested() at
// their loop boundaries (between iterations, rows, ray batches); the program
// around them installs the check that decides (the engine looks at its flag
// file, lens-run at its stop signals).
//
// The installed check runs at most once every kStopCheckPeriodMilliseconds
// of work, so a call costs a clock reading. Once a check has said stop, every
// later call says stop until clear_job_stop(), so the loops of a job unwind
// one after another and the report is dropped (reports/report_file.h).
//
// Safe to call from any thread: one caller at a time runs the check.
#pragma once

namespace platform {

constexpr int kStopCheckPeriodMilliseconds = 5;

using StopCheck = bool (*)();

// The check to run; null (the default) never stops a job.
void install_stop_check(StopCheck check);

// Forgets a stop of an earlier job; called before each job starts.
void clear_job_stop();

// True when the running job should end now, without its report.
bool job_stop_requested();

// True once job_stop_requested() has said so, without checking again.
bool job_was_stopped();

}  // namespace platform
