/*
 * Blocks a caller until the working folder reports a change or a timeout runs out, with one
 * implementation chosen per platform at compile time. The constructor sets up a single watch on
 * the folder, wait() consumes its notifications, and the destructor releases it. If the watch
 * cannot be set up, the member keeps its empty value and wait() becomes a sleep that returns
 * false. A true result is a hint to look at the file again, not proof that it changed.
 */
#include "platform/file_change_wait.h"

#include <cstring>

#include "platform/sleep.h"

#ifdef _WIN32
#include <windows.h>
#elif defined(__linux__)
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#endif

namespace platform {

#ifdef _WIN32

FileChangeWait::FileChangeWait(const char* name) {
  std::strncpy(name_, name, sizeof name_ - 1);
  const HANDLE handle = FindFirstChangeNotificationA(".", FALSE,
                                                     FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE |
                                                         FILE_NOTIFY_CHANGE_SIZE);
  // Failure is reported as INVALID_HANDLE_VALUE, which is not null, so it must be kept out of
  // handle_: the null tests elsewhere mean "no watch".
  if (handle != INVALID_HANDLE_VALUE) handle_ = handle;
}

FileChangeWait::~FileChangeWait() {
  if (handle_ != nullptr) FindCloseChangeNotification(static_cast<HANDLE>(handle_));
}

bool FileChangeWait::wait(int timeout_milliseconds) {
  if (handle_ == nullptr) {
    sleep_milliseconds(timeout_milliseconds);
    return false;
  }
  const DWORD result = WaitForSingleObject(static_cast<HANDLE>(handle_), static_cast<DWORD>(timeout_milliseconds));
  if (result != WAIT_OBJECT_0) return false;
  // Re-arms the handle, so that the next wait() responds to a later change.
  FindNextChangeNotification(static_cast<HANDLE>(handle_));
  return true;
}

#elif defined(__linux__)

FileChangeWait::FileChangeWait(const char* name) {
  std::strncpy(name_, name, sizeof name_ - 1);
  descriptor_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (descriptor_ < 0) return;
  const unsigned events = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                          IN_DELETE_SELF | IN_MOVE_SELF;
  if (inotify_add_watch(descriptor_, ".", events) < 0) {
    close(descriptor_);
    descriptor_ = -1;
  }
}

FileChangeWait::~FileChangeWait() {
  if (descriptor_ >= 0) close(descriptor_);
}

namespace {

// Reads every queued event; true when one concerns `name` (or events were
// lost, or the folder itself moved).
bool drain_events(int descriptor, const char* name) {
  // Aligned for the event headers read in place; 4096 bytes hold at least one event with the
  // longest file name, which read() requires.
  alignas(inotify_event) char buffer[4096];
  bool relevant = false;
  for (;;) {
    const ssize_t count = read(descriptor, buffer, sizeof buffer);
    // The descriptor is non-blocking, so an empty queue ends the loop here instead of hanging.
    if (count <= 0) return relevant;
    for (ssize_t at = 0; at < count;) {
      const inotify_event* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if ((event->mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0 ||
          (event->len > 0 && std::strcmp(event->name, name) == 0)) {
        relevant = true;
      }
      // Events vary in length: a 16-byte header with a 16-byte padded name moves `at` on by 32.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

}  // namespace

bool FileChangeWait::wait(int timeout_milliseconds) {
  if (descriptor_ < 0) {
    sleep_milliseconds(timeout_milliseconds);
    return false;
  }
  using Clock = std::chrono::steady_clock;
  // A fixed deadline keeps a stream of events for other files from extending the wait.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_milliseconds);
  for (;;) {
    // Draining before poll() catches changes queued since the previous call, and empties the queue
    // so that poll() sleeps until something new arrives.
    if (drain_events(descriptor_, name_)) return true;
    const long long left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd ready = {descriptor_, POLLIN, 0};
    const int result = poll(&ready, 1, static_cast<int>(left));
    if (result < 0 && errno == EINTR) return true;  // a signal: let the caller look
    if (result <= 0) return false;
  }
}

#else

FileChangeWait::FileChangeWait(const char* name) { std::strncpy(name_, name, sizeof name_ - 1); }
FileChangeWait::~FileChangeWait() = default;
bool FileChangeWait::wait(int timeout_milliseconds) {
  sleep_milliseconds(timeout_milliseconds);
  return false;
}

#endif

}  // namespace platform
