/*
 * Turns Windows error codes into one-line messages; compiles to nothing elsewhere.
 */
#include "platform/system_error.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace platform {

const char* windows_error_text(unsigned long error) {
  static char text[256];
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                      text, sizeof text, nullptr);
  if (length == 0) {
    std::snprintf(text, sizeof text, "Windows error %lu", error);
    return text;
  }
  std::size_t end = std::strlen(text);
  // System messages end in a full stop and a line break: "Access is denied.\r\n" becomes "Access
  // is denied".
  while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r' || text[end - 1] == ' ' || text[end - 1] == '.')) {
    text[--end] = '\0';
  }
  return text;
}

}  // namespace platform
#endif
