// The engine's life: the flag-file handshake with the front end.
//
//   "0"  written at start and in answer to "3": ready
//   "1"  load the prescription, run its job, answer "2"
//   "3"  answer "0"
//   "Z"  sleep once more and end with status 0
// Anything else, an empty file or one that cannot be read: nothing.
#pragma once

namespace control {

constexpr const char* kFlagFile = "flag.txt";
constexpr int kPollPeriodMilliseconds = 1000;

// The whole body of the engine's main function; returns 0 after "Z".
int run_command_loop();

// The same loop with another sleep between polls, for tests.
int run_command_loop_with_period(int period_milliseconds);

}  // namespace control
