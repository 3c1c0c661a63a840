// lens-import: a .zmx lens file to the engine's prescription "IN_FM.txt".
#pragma once

#include <cstdio>

namespace zmx {

// Exit statuses.
constexpr int kImported = 0;
constexpr int kRefused = 1;    // the file cannot be imported; nothing written
constexpr int kWrongCall = 2;  // bad arguments, FILE unreadable, IN_FM.txt not writable

// Lens files larger than this are refused unread.
constexpr long kMaxFileBytes = 32L * 1024 * 1024;

// The whole tool: arguments as main gets them; the summary to `out`,
// messages (each prefixed "lens-import: ") to `err`.
int run_lens_import(int argc, char** argv, std::FILE* out, std::FILE* err);

}  // namespace zmx
