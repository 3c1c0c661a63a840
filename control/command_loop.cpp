#include "control/command_loop.h"

#include "control/job_dispatch.h"
#include "platform/diagnostics.h"
#include "platform/file_access.h"
#include "platform/sleep.h"

namespace control {

namespace {

void write_flag(unsigned char value) {
  if (!platform::write_single_byte(kFlagFile, value)) {
    platform::report_problem("cannot write \"%c\" to \"%s\"; the answer is skipped", value, kFlagFile);
  }
}

// The first byte of the flag file; 0 for none (empty or unreadable).
unsigned char read_flag() {
  unsigned char byte = 0;
  switch (platform::read_first_byte(kFlagFile, byte)) {
    case platform::FirstByte::Value: return byte;
    case platform::FirstByte::Empty: return 0;
    case platform::FirstByte::Unreadable:
      platform::report_problem("cannot read \"%s\"; no command this cycle", kFlagFile);
      return 0;
  }
  return 0;
}

}  // namespace

int run_command_loop_with_period(int period_milliseconds) {
  write_flag('0');  // discards a command left from before the start
  for (;;) {
    const unsigned char command = read_flag();
    if (command == '1') {
      run_requested_job();
      write_flag('2');
    } else if (command == '3') {
      write_flag('0');
    }
    platform::sleep_milliseconds(period_milliseconds);
    if (command == 'Z') return 0;
  }
}

int run_command_loop() { return run_command_loop_with_period(kPollPeriodMilliseconds); }

}  // namespace control
