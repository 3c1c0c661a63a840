// lens-image DIR mtf|psf|ee [options]: the image quality of the prescription in DIR.
#include <cstdio>

#include "image/image_tool.h"
#include "platform/binary_output.h"
#include "platform/diagnostics.h"

int main(int argc, char** argv) {
  platform::use_binary_mode(stdout);
  platform::use_binary_mode(stderr);
  // The engine's loader says what it corrects in the prescription; under
  // this tool's name.
  platform::set_program_name("lens-image");
  return image::run_lens_image(argc, argv, stdout, stderr);
}
