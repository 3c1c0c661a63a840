#include "control/flag_file.h"

#include "platform/diagnostics.h"
#include "platform/replacing_file.h"

namespace control {

namespace {

// The rename that moved the file aside changed its status time, not its
// identity, size, contents or modification time.
bool is_the_request(const platform::PreviousFile& previous, const FlagReading& request) {
  const int request_byte = request.command == 0 ? -1 : request.command;
  return request.stamp.exists && platform::same_contents_version(previous.stamp, request.stamp) &&
         previous.first_byte == request_byte;
}

}  // namespace

FlagReading FlagFile::read() {
  FlagReading reading;
  unsigned char byte = 0;
  const char* reason = "";
  switch (platform::read_first_byte(kFlagFile, byte, &reading.stamp, &reason)) {
    case platform::FirstByte::Value:
      reading.command = byte;
      reported_reason_.clear();
      break;
    case platform::FirstByte::Empty: reported_reason_.clear(); break;
    case platform::FirstByte::Unreadable:
      // Once for each reason: a flag that becomes unreadable for another
      // reason is told again.
      if (reported_reason_ != reason) {
        platform::report_problem("cannot read \"%s\": %s; no command until it can be read", kFlagFile, reason);
        reported_reason_ = reason;
      }
      break;
  }
  return reading;
}

Answer FlagFile::answer(unsigned char value, const FlagReading& request) {
  platform::ReplacingFile file(platform::Sync::File);
  const char byte = static_cast<char>(value);
  platform::PreviousFile previous;
  // A flag that is no longer the request is not answered at all; one that
  // changes between that look and the exchange comes back and is looked at.
  const platform::FileStamp* expected = request.stamp.exists ? &request.stamp : nullptr;
  if (!file.open(kFlagFile) || !file.write(&byte, 1) || !file.commit_keeping_previous(previous, expected)) {
    platform::report_problem("cannot write \"%c\" to \"%s\": %s; the answer is skipped", value, kFlagFile,
                             file.reason());
    return Answer::Failed;
  }
  if (previous.withheld) return Answer::CommandArrived;
  if (previous.regular && !is_the_request(previous, request)) {
    file.put_previous_back();
    return Answer::CommandArrived;
  }
  file.drop_previous();
  return Answer::Written;
}

}  // namespace control
