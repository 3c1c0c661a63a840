// Output streams that pass their bytes through unchanged. The C runtime of
// Windows opens the standard streams in text mode, where every "\n" becomes
// "\r\n"; the tools whose output scripts read print the same bytes on every
// system.
#pragma once

#include <cstdio>

namespace platform {

// Puts `stream` into binary mode; nothing to do outside Windows.
void use_binary_mode(std::FILE* stream);

}  // namespace platform
