// lens-import FILE.zmx [DIR]: a .zmx lens file to "IN_FM.txt" in DIR.
#include <cstdio>

#include "platform/binary_output.h"
#include "zmx/import_tool.h"

int main(int argc, char** argv) {
  platform::use_binary_mode(stdout);
  platform::use_binary_mode(stderr);
  return zmx::run_lens_import(argc, argv, stdout, stderr);
}
