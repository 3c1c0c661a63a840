#include "platform/stop_signals.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <initializer_list>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "platform/replacing_file.h"

namespace platform {

namespace {

// Written by the handler, read by the job's stop check on any thread: a
// lock-free atomic is both async-signal-safe and free of data races.
std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

[[noreturn]] void end_now(int signal_number) {
#ifdef _WIN32
  std::_Exit(128 + signal_number);
#else
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
  _exit(128 + signal_number);
#endif
}

extern "C" void note_stop_signal(int signal_number) {
  if (received.load() != 0) {
    remove_open_temporaries_for_signal();
    end_now(signal_number);
  }
  received.store(signal_number);
#ifdef _WIN32
  std::signal(signal_number, note_stop_signal);  // the C runtime resets it
#endif
}

}  // namespace

void catch_stop_signals() {
#ifdef _WIN32
  std::signal(SIGINT, note_stop_signal);
  std::signal(SIGTERM, note_stop_signal);
  std::signal(SIGBREAK, note_stop_signal);
#else
  struct sigaction action = {};
  action.sa_handler = note_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a wait for the flag returns at once
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
#endif
}

int stop_signal_received() { return received.load(std::memory_order_relaxed); }

void end_by_stop_signal() {
  remove_open_temporaries_for_signal();
  const int signal_number = received.load();
  end_now(signal_number != 0 ? signal_number : SIGTERM);
}

}  // namespace platform
