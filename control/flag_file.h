// The engine's side of "flag.txt": reading the command with the stamp of the
// version read, and writing an answer by rename. A flag that cannot be read
// is reported once, and again only after it could be read in between.
#pragma once

#include "platform/file_access.h"

namespace control {

constexpr const char* kFlagFile = "flag.txt";

struct FlagReading {
  unsigned char command = 0;  // the first byte; 0 for none (empty or unreadable)
  platform::FileStamp stamp;  // the version that was read
};

class FlagFile {
 public:
  FlagReading read();
  // Writes the one-byte answer; false, after one line on standard error, when
  // it could not be written.
  bool write(unsigned char value);

 private:
  bool unreadable_reported_ = false;
};

}  // namespace control
