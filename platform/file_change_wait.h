// Waiting for a file in the working folder to change, with the system's
// file-change notification: inotify on Linux, a change notification handle
// on Windows. The folder is watched rather than the file, so a file replaced
// by a rename is seen as well as one rewritten in place. Where notifications
// are not available the wait is a plain sleep, so a caller that polls after
// every wait behaves as it would with sleeps alone.
#pragma once

namespace platform {

class FileChangeWait {
 public:
  explicit FileChangeWait(const char* name);
  ~FileChangeWait();
  FileChangeWait(const FileChangeWait&) = delete;
  FileChangeWait& operator=(const FileChangeWait&) = delete;

  bool notifies() const { return handle_ != nullptr || descriptor_ >= 0; }

  // Returns as soon as the file may have changed since the last wait (true),
  // or after `timeout_milliseconds` without a change (false). A signal also
  // ends the wait early. On Windows any change in the folder wakes it.
  bool wait(int timeout_milliseconds);

 private:
  char name_[256] = {};
  int descriptor_ = -1;     // inotify
  void* handle_ = nullptr;  // Windows change notification
};

}  // namespace platform
