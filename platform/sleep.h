// The pause between two polls of the flag file.
#pragma once

namespace platform {

void sleep_milliseconds(int milliseconds);

}  // namespace platform
