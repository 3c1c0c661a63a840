// What the lens-image tests share: the tool run on a folder, its TSV read
// back, and the reference cases copied into scratch folders.
#pragma once

#include <string>
#include <vector>

#include "support/test_support.h"

namespace image_test {

struct ToolResult {
  int status;
  std::string out;
  std::string err;
};

// lens-image with `arguments` (after the folder), in `dir`.
ToolResult run_lens_image(const std::string& dir, const std::string& arguments);

// A TSV table: its header cells and its rows of cells.
struct Table {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};
Table parse_table(const std::string& text);

// The folder of a reference case in the sources, and a copy of its
// prescription in `dir`.
std::string reference_folder(const std::string& name);
void copy_reference_case(const std::string& name, const test_support::ScratchDir& dir);

}  // namespace image_test
