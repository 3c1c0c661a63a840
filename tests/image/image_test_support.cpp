/*
 * Runs the lens-image program on a folder and hands back its exit status and both output streams
 * as text. Its tab-separated output can then be split into header and rows, and reference
 * prescriptions are located or copied for it to work on.
 */
#include "image/image_test_support.h"

#include <sstream>

namespace image_test {

ToolResult run_lens_image(const std::string& dir, const std::string& arguments) {
  // The logs get a folder of their own, so tests that compare `dir` before and after do not find
  // them there.
  test_support::ScratchDir logs;
  const int status = test_support::run_program(LENS_IMAGE_PATH, "\"" + dir + "\" " + arguments, logs.file("out"),
                                               logs.file("err"));
  return ToolResult{status, test_support::read_file(logs.file("out")), test_support::read_file(logs.file("err"))};
}

Table parse_table(const std::string& text) {
  Table table;
  std::istringstream lines(text);
  std::string line;
  bool first = true;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    std::vector<std::string> cells;
    std::string cell;
    // "a\t\tb" gives three cells, the middle one empty, but "a\t" gives one: getline reports no
    // empty cell after a final tab.
    std::istringstream split(line);
    while (std::getline(split, cell, '\t')) cells.push_back(cell);
    if (first) {
      table.header = cells;
      first = false;
    } else {
      table.rows.push_back(cells);
    }
  }
  return table;
}

std::string reference_folder(const std::string& name) {
  return std::string(LENS_SOURCE_DIR) + "/tests/image/reference/" + name;
}

void copy_reference_case(const std::string& name, const test_support::ScratchDir& dir) {
  test_support::copy_file(reference_folder(name) + "/IN_FM.txt", dir.file("IN_FM.txt"));
}

}  // namespace image_test
