// lens-info [--tsv] [DIR]: the first-order data of the prescription in DIR.
#include <cstdio>

#include "paraxial/info_tool.h"

int main(int argc, char** argv) { return paraxial::run_lens_info(argc, argv, stdout, stderr); }
