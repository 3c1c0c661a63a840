// The real lens-engine binary, started in a folder and driven from outside
// through "flag.txt" exactly as the spreadsheet drives it.
#pragma once

#include <sys/types.h>

#include <string>

namespace test_support {

class EngineProcess {
 public:
  // Starts the engine in `dir`; with `folder_argument` it is started in the
  // parent folder instead and given `dir` as its argument.
  explicit EngineProcess(const std::string& dir, bool folder_argument = false);
  ~EngineProcess();  // kills it if still running
  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;

  void write_flag(const std::string& content) const;
  std::string read_flag() const;
  // Polls until the flag file holds exactly `content`; false after the timeout.
  bool wait_for_flag(const std::string& content, double timeout_seconds = 10) const;
  // Waits for the process to end; its exit status, or -1 after the timeout.
  int wait_for_exit(double timeout_seconds = 10);
  bool running();
#ifndef _WIN32
  // Sends a signal to the engine; after wait_for_exit, terminating_signal()
  // is the signal that ended it, 0 when it exited.
  void send_signal(int signal_number) const;
  int terminating_signal() const { return signal_; }
#endif
  const std::string& stderr_path() const { return stderr_path_; }
  // The engine's process number while it runs.
  long process_id() const { return static_cast<long>(pid_); }

 private:
  std::string dir_;
  std::string stderr_path_;
  pid_t pid_ = -1;
  int status_ = -1;
  int signal_ = 0;
#ifdef _WIN32
  void* process_ = nullptr;  // the process handle while it is held
#endif
};

}  // namespace test_support
