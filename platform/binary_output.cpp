/*
 * Stops newline translation on Windows, flushing first so that earlier text keeps its old mode.
 */
#include "platform/binary_output.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace platform {

void use_binary_mode(std::FILE* stream) {
#ifdef _WIN32
  std::fflush(stream);
  _setmode(_fileno(stream), _O_BINARY);
#else
  (void)stream;
#endif
}

}  // namespace platform
