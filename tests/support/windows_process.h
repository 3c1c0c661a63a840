// Windows only: starting a program with chosen standard streams and working
// folder, for test_support.cpp and engine_process.cpp. Header-only, so that
// every test program that compiles those two files gets it without a build
// change.
#pragma once

#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace test_support {
namespace windows {

// An inheritable handle on the null device, or on `path` (created or
// truncated) when it is given.
inline HANDLE open_inheritable(const char* path, bool for_writing) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileA(path == nullptr ? "NUL" : path, for_writing ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                     path == nullptr ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// An inheritable duplicate of this process's standard handle, or the null
// device when there is none.
inline HANDLE inherit_standard(DWORD which, bool for_writing) {
  HANDLE own = GetStdHandle(which);
  HANDLE copy = INVALID_HANDLE_VALUE;
  if (own != nullptr && own != INVALID_HANDLE_VALUE &&
      DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
    return copy;
  }
  return open_inheritable(nullptr, for_writing);
}

// A program argument quoted the way the C runtime's command-line parser reads
// it back: backslashes doubled only before a quote, quotes escaped.
inline std::string quote_argument(const std::string& argument) {
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') quoted.append(2 * backslashes + 1, '\\');
    else quoted.append(backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  quoted += '"';
  return quoted;
}

// Starts `program` with the command line `command_line` (which names the
// program first) in `directory` (null: this process's), with the given
// standard handles, which it closes. Returns the process handle, or null.
inline HANDLE start_process(const std::string& program, std::string command_line, const char* directory, HANDLE input,
                            HANDLE output, HANDLE error) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = error;
  PROCESS_INFORMATION started{};
  const BOOL ok = CreateProcessA(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, directory,
                                 &startup, &started);
  for (HANDLE h : {input, output, error}) {
    if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  if (!ok) return nullptr;
  CloseHandle(started.hThread);
  return started.hProcess;
}

// The exit status of a finished process.
inline int exit_status(HANDLE process) {
  DWORD code = 0;
  if (!GetExitCodeProcess(process, &code)) return -1;
  return static_cast<int>(code);
}

}  // namespace windows
}  // namespace test_support

#endif  // _WIN32
