/*
 * Runs the engine as a child process and talks to it through flag.txt in its folder, with separate
 * Windows and POSIX code for starting, probing and killing it and shared polling loops at the end.
 * The constructor returns without waiting for the engine to be ready, so a test waits for the
 * first flag before it writes one. The probe in running also records the exit status and sets pid_
 * to -1, which later calls take to mean that the process has ended.
 */
#include "support/engine_process.h"

#ifdef _WIN32
#include "support/windows_process.h"
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "support/test_support.h"

namespace test_support {

#ifdef _WIN32

EngineProcess::EngineProcess(const std::string& dir, bool folder_argument) : dir_(dir), stderr_path_(dir + ".stderr") {
  const std::string program = LENS_ENGINE_PATH;
  std::string command = windows::quote_argument(program);
  if (folder_argument) command += " " + windows::quote_argument(dir);
  const std::string start_folder = folder_argument ? dir + "/.." : dir;
  HANDLE process = windows::start_process(program, command, start_folder.c_str(),
                                          windows::open_inheritable(nullptr, false),
                                          windows::open_inheritable(nullptr, true),
                                          windows::open_inheritable(stderr_path_.c_str(), true));
  if (process == nullptr) throw std::runtime_error("cannot start " + program);
  process_ = process;
  pid_ = static_cast<pid_t>(GetProcessId(process));
}

EngineProcess::~EngineProcess() {
  // Termination is asynchronous, so the wait makes sure the process has let go of its stderr file
  // before that file is removed.
  if (running()) {
    TerminateProcess(static_cast<HANDLE>(process_), 1);
    WaitForSingleObject(static_cast<HANDLE>(process_), INFINITE);
  }
  if (process_ != nullptr) CloseHandle(static_cast<HANDLE>(process_));
  std::remove(stderr_path_.c_str());
}

void EngineProcess::write_flag(const std::string& content) const {
  // Write beside and rename, as a careful front end would, so that the engine
  // never sees a half-written file. Windows refuses to replace a file that the
  // engine holds open for its one-byte read: try again a moment later.
  const std::string temporary = dir_ + "/flag.tmp";
  const std::string flag = dir_ + "/flag.txt";
  write_file(temporary, content);
  // The 500 tries, 2 ms apart, give the engine at least a second to close the file.
  for (int attempt = 0; attempt < 500; ++attempt) {
    if (MoveFileExA(temporary.c_str(), flag.c_str(), MOVEFILE_REPLACE_EXISTING)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

bool EngineProcess::running() {
  if (process_ == nullptr || pid_ <= 0) return false;
  // A zero timeout makes this a poll. The handle stays open after the end is noted, and the
  // destructor closes it.
  if (WaitForSingleObject(static_cast<HANDLE>(process_), 0) == WAIT_OBJECT_0) {
    status_ = windows::exit_status(static_cast<HANDLE>(process_));
    pid_ = -1;
    return false;
  }
  return true;
}

#else

EngineProcess::EngineProcess(const std::string& dir, bool folder_argument) : dir_(dir), stderr_path_(dir + ".stderr") {
  const std::string start_folder = folder_argument ? dir + "/.." : dir;
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // The child leaves with _exit so that it neither flushes stdio buffers copied from the test
    // process nor runs its exit handlers. Status 126 means the folder could not be entered, 127
    // that the engine could not be executed.
    if (chdir(start_folder.c_str()) != 0) _exit(126);
    const int err = open(stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0) dup2(err, 2);
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
    }
    if (folder_argument) execl(LENS_ENGINE_PATH, "lens-engine", dir.c_str(), static_cast<char*>(nullptr));
    execl(LENS_ENGINE_PATH, "lens-engine", static_cast<char*>(nullptr));
    _exit(127);
  }
}

EngineProcess::~EngineProcess() {
  // running reaps a child that has already ended; one still alive is killed and then waited for,
  // so no zombie is left.
  if (running()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
  }
  unlink(stderr_path_.c_str());
}

void EngineProcess::write_flag(const std::string& content) const {
  // Write beside and rename, as a careful front end would, so that the engine
  // never sees a half-written file.
  const std::string temporary = dir_ + "/flag.tmp";
  write_file(temporary, content);
  std::rename(temporary.c_str(), (dir_ + "/flag.txt").c_str());
}

void EngineProcess::send_signal(int signal_number) const {
  // The guard matters because kill with pid -1 would signal every process the test may signal.
  if (pid_ > 0) kill(pid_, signal_number);
}

bool EngineProcess::running() {
  if (pid_ <= 0) return false;
  int status = 0;
  // WNOHANG returns 0 while the child lives. Once it is reaped its pid may be reused, hence the
  // reset to -1 below.
  const pid_t done = waitpid(pid_, &status, WNOHANG);
  if (done == pid_) {
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    pid_ = -1;
    return false;
  }
  return true;
}

#endif

std::string EngineProcess::read_flag() const { return read_file(dir_ + "/flag.txt"); }

bool EngineProcess::wait_for_flag(const std::string& content, double timeout_seconds) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    // The flag may not exist yet, so its presence is checked before it is read.
    if (file_exists(dir_ + "/flag.txt") && read_flag() == content) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

int EngineProcess::wait_for_exit(double timeout_seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    // On POSIX a child ended by a signal also gives -1 here, and terminating_signal tells that
    // from a timeout.
    if (!running()) return status_;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

}  // namespace test_support
