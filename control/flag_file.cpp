/*
 * Turns the platform's one-byte file calls into commands and answers. Both methods report failures
 * themselves, so the caller sees only a zero command or false. Whether a read failure was already
 * reported is remembered between calls, while each failed write is reported.
 */
#include "control/flag_file.h"

#include "platform/diagnostics.h"

namespace control {

FlagReading FlagFile::read() {
  FlagReading reading;
  unsigned char byte = 0;
  const char* reason = "";
  switch (platform::read_first_byte(kFlagFile, byte, &reading.stamp, &reason)) {
    case platform::FirstByte::Value:
      reading.command = byte;
      unreadable_reported_ = false;
      break;
    // An empty file counts as readable, so a later read failure is reported afresh.
    case platform::FirstByte::Empty: unreadable_reported_ = false; break;
    case platform::FirstByte::Unreadable:
      if (!unreadable_reported_) {
        platform::report_problem("cannot read \"%s\": %s; no command until it can be read", kFlagFile, reason);
        unreadable_reported_ = true;
      }
      break;
  }
  return reading;
}

bool FlagFile::write(unsigned char value) {
  const char* reason = "";
  if (platform::write_single_byte(kFlagFile, value, &reason)) return true;
  platform::report_problem("cannot write \"%c\" to \"%s\": %s; the answer is skipped", value, kFlagFile, reason);
  return false;
}

}  // namespace control
