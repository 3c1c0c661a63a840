#include "control/command_loop.h"

#include <optional>

#include "control/job_dispatch.h"
#include "platform/diagnostics.h"
#include "platform/file_change_wait.h"
#include "platform/job_interruption.h"
#include "platform/sleep.h"
#include "platform/stop_signals.h"

namespace control {

namespace {

// The flag as the running job's request left it, and as the stop check last
// saw it: only a change is read again.
platform::FileStamp request_stamp;
platform::FileStamp last_seen_stamp;

// Installed while a job runs: a stop signal, or a "Z" in a flag that has
// changed since the request.
bool flag_asks_to_stop() {
  if (platform::stop_signal_received() != 0) return true;
  const platform::FileStamp stamp = platform::stamp_file(kFlagFile);
  if (stamp == last_seen_stamp) return false;
  last_seen_stamp = stamp;
  unsigned char byte = 0;
  return platform::read_first_byte(kFlagFile, byte) == platform::FirstByte::Value && byte == 'Z';
}

// What the loop does after a job.
enum class AfterJob { Answer, Stop, ServeAgain };

AfterJob serve_request(FlagFile& flag, const FlagReading& request) {
  request_stamp = request.stamp;
  last_seen_stamp = request.stamp;
  platform::clear_job_stop();
  platform::install_stop_check(flag_asks_to_stop);
  run_requested_job();
  platform::install_stop_check(nullptr);
  if (platform::job_was_stopped()) {
    platform::report_problem("the job was stopped before its end; the previous report is kept");
    return AfterJob::Stop;
  }
  // A command written while the job ran is not overwritten by the answer.
  const FlagReading now = flag.read();
  if (now.stamp != request_stamp) {
    if (now.command == 'Z') return AfterJob::Stop;
    if (now.command == '1') return AfterJob::ServeAgain;
  }
  return AfterJob::Answer;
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
  const auto answer = [&](unsigned char value, const platform::FileStamp& taken) {
    has_spent = !flag.write(value);
    if (has_spent) spent = taken;
  };

  answer('0', platform::stamp_file(kFlagFile));  // discards a command left from before the start
  for (;;) {
    if (platform::stop_signal_received() != 0) return 0;
    const FlagReading reading = flag.read();
    unsigned char command = has_spent && reading.stamp == spent ? 0 : reading.command;
    if (command == '1') {
      const AfterJob after = serve_request(flag, reading);
      if (after == AfterJob::ServeAgain) continue;
      if (after == AfterJob::Stop) {
        if (platform::stop_signal_received() != 0) return 0;
        command = 'Z';
      } else {
        answer('2', reading.stamp);
      }
    } else if (command == '3') {
      answer('0', reading.stamp);
    }
    if (command == 'Z') {
      platform::sleep_milliseconds(period_milliseconds);
      return 0;
    }
    if (change) {
      change->wait(period_milliseconds);
    } else {
      platform::sleep_milliseconds(period_milliseconds);
    }
  }
}

int run_command_loop() { return run_command_loop_with_period(kPollPeriodMilliseconds); }

}  // namespace control
