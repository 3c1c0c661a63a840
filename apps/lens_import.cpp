// lens-import FILE.zmx [DIR]: a .zmx lens file to "IN_FM.txt" in DIR.
#include <cstdio>

#include "zmx/import_tool.h"

int main(int argc, char** argv) { return zmx::run_lens_import(argc, argv, stdout, stderr); }
