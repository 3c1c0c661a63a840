// lens-info [--tsv] [DIR]: the first-order data of the prescription in DIR.
#include <cstdio>

#include "paraxial/info_tool.h"
#include "platform/binary_output.h"
#include "platform/diagnostics.h"

int main(int argc, char** argv) {
  platform::use_binary_mode(stdout);
  platform::use_binary_mode(stderr);
  // The engine's loader says what it corrects in the prescription; under
  // this tool's name.
  platform::set_program_name("lens-info");
  return paraxial::run_lens_info(argc, argv, stdout, stderr);
}
