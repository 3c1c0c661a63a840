/*
 * Writes prefixed one-line messages to standard error, cutting the message text at 511 characters.
 */
#include "platform/diagnostics.h"

#include <cstdarg>
#include <cstdio>

namespace platform {

namespace {
const char* prefix = "lens-engine";
}

// Keeps the pointer, not a copy, so the name must outlive later reports.
void set_program_name(const char* name) { prefix = name; }
const char* program_name() { return prefix; }

void report_problem(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::fprintf(stderr, "%s: %s\n", prefix, line);
  std::fflush(stderr);
}

}  // namespace platform
