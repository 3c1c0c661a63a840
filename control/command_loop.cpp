#include "control/command_loop.h"

#include <optional>

#include "control/job_dispatch.h"
#include "platform/diagnostics.h"
#include "platform/file_change_wait.h"
#include "platform/job_interruption.h"
#include "platform/replacing_file.h"
#include "platform/sleep.h"
#include "platform/stop_signals.h"
#include "platform/working_directory.h"

namespace control {

namespace {

// The flag as the stop check last saw it: only a change is read again.
platform::FileStamp last_seen_stamp;

// Installed while a job runs: a stop signal, or a "Z" in a flag that has
// changed since the request.
bool flag_asks_to_stop() {
  if (platform::stop_signal_received() != 0) return true;
  const platform::FileStamp stamp = platform::stamp_file(kFlagFile);
  if (stamp == last_seen_stamp) return false;
  unsigned char byte = 0;
  const bool stop = platform::read_first_byte(kFlagFile, byte, &last_seen_stamp) == platform::FirstByte::Value &&
                    byte == 'Z';
  return stop;
}

// Runs the job; false when it was stopped.
bool serve_request(const FlagReading& request) {
  last_seen_stamp = request.stamp;
  platform::clear_job_stop();
  platform::install_stop_check(flag_asks_to_stop);
  run_requested_job();
  platform::install_stop_check(nullptr);
  if (platform::job_was_stopped()) {
    platform::report_problem("the job was stopped before its end; the previous report is kept");
    return false;
  }
  return true;
}

}  // namespace

int run_command_loop_with_period(int period_milliseconds, FlagWait wait) {
  std::optional<platform::FileChangeWait> change;
  if (wait == FlagWait::ChangeNotification) change.emplace(kFlagFile);
  FlagFile flag;
  // The version of the flag whose command has been taken but could not be
  // answered; it stays unserved until the flag changes.
  bool has_spent = false;
  platform::FileStamp spent;
  // True when the answer is in place, or withdrawn for a command that came
  // meanwhile (which the loop reads next, at once).
  // A request whose answer was withdrawn for a command on its way (a writer
  // that waits to open the flag) is spent too: only the write makes it new.
  const auto answer = [&](unsigned char value, const FlagReading& request) {
    const Answer result = flag.answer(value, request);
    has_spent = result != Answer::Written;
    if (has_spent) spent = request.stamp;
    return result;
  };

  // Discards a command left from before the start.
  {
    FlagReading start;
    start.stamp = platform::stamp_file(kFlagFile);
    unsigned char byte = 0;
    if (platform::read_first_byte(kFlagFile, byte, &start.stamp) == platform::FirstByte::Value) start.command = byte;
    answer('0', start);
  }
  for (;;) {
    if (platform::stop_signal_received() != 0) return 0;
    if (platform::working_folder_is_gone()) {
      platform::report_problem("the folder \"%s\" was deleted or replaced; a new one is not served; the engine ends",
                               platform::remembered_folder().c_str());
      return kFolderGoneStatus;
    }
    const FlagReading reading = flag.read();
    unsigned char command = has_spent && platform::same_contents_version(reading.stamp, spent) ? 0 : reading.command;
    bool look_again = false;
    if (command == '1') {
      if (!serve_request(reading)) {
        if (platform::stop_signal_received() != 0) return 0;
        command = 'Z';
      } else {
        look_again = answer('2', reading) == Answer::CommandArrived;
        // The old report, kept by a second name during the rename, is freed
        // now that the front end has its answer.
        platform::remove_set_aside_files();
      }
    } else if (command == '3') {
      look_again = answer('0', reading) == Answer::CommandArrived;
    }
    if (command == 'Z') {
      platform::sleep_milliseconds(period_milliseconds);
      return 0;
    }
    if (look_again) continue;
    if (change) {
      change->wait(period_milliseconds);
    } else {
      platform::sleep_milliseconds(period_milliseconds);
    }
  }
}

int run_command_loop() { return run_command_loop_with_period(kPollPeriodMilliseconds); }

}  // namespace control
