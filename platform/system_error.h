// The system's own words for a failure, for the lines on standard error.
#pragma once

namespace platform {

constexpr const char* kNotRegularFile = "not a regular file";

#ifdef _WIN32
// The text Windows gives for an error code (GetLastError), without its line
// end; kept until the next call.
const char* windows_error_text(unsigned long error);
#endif

}  // namespace platform
