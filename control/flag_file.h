// The engine's side of "flag.txt": reading the command with the stamp of the
// version read, and answering so that no command is lost and no answer
// is shown for a command the front end has since replaced. A flag
// that cannot be read is reported once for each reason, and again after it
// could be read in between.
#pragma once

#include <string>

#include "platform/file_access.h"

namespace control {

constexpr const char* kFlagFile = "flag.txt";

struct FlagReading {
  unsigned char command = 0;  // the first byte; 0 for none (empty or unreadable)
  platform::FileStamp stamp;  // the version that was read
};

// What became of an answer.
enum class Answer {
  Written,         // the answer is in the flag
  Failed,          // it could not be written (one line said why)
  CommandArrived,  // the front end wrote a command after `request` was read:
                   // it stays in the flag, unanswered, for the loop to read
};

class FlagFile {
 public:
  FlagReading read();
  // Puts the one-byte answer to `request` in the flag. The file it replaces
  // comes back and is looked at once nobody writes it any more: when it is
  // no longer the version of `request` (a command was written in place, or
  // a new file put there, while the job ran or the answer was being made),
  // that file gets its name back and the answer is withdrawn.
  Answer answer(unsigned char value, const FlagReading& request);

 private:
  std::string reported_reason_;  // why it could not be read, as last told
};

}  // namespace control
