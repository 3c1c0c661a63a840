/*
 * Blocks the calling thread for at least the given milliseconds.
 */
#include "platform/sleep.h"

#include <chrono>
#include <thread>

namespace platform {

void sleep_milliseconds(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace platform
