#include "platform/diagnostics.h"

#include <cstdarg>
#include <cstdio>

namespace platform {

void report_problem(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::fprintf(stderr, "lens-engine: %s\n", line);
  std::fflush(stderr);
}

}  // namespace platform
