// A sheet whose extension columns hold only zeros (written "0", "-0" or left
// empty) and columns of notes gives the reference report byte for byte: its
// surfaces are the spheres they were, traced by the same statements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/prescription_cells.h"
#include "support/test_support.h"

namespace {

using namespace test_support;

// The sheet with every line cut at its line feed, CR kept apart.
std::string with_zero_columns(const std::string& sheet) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < sheet.size()) {
    std::size_t end = sheet.find('\n', start);
    if (end == std::string::npos) end = sheet.size();
    lines.push_back(sheet.substr(start, end - start));
    start = end + 1;
  }
  const char* headers[] = {"K", "a2", "notes", "A4", "A16"};
  const char* zeros[] = {"0", "-0", "", "0.0", "-0e0"};
  for (std::size_t r = 0; r < lines.size(); ++r) {
    const int row = static_cast<int>(r);
    if (row != input::kHeaderRow && row < input::kFirstSurfaceRow) continue;
    std::string& line = lines[r];
    const bool cr = !line.empty() && line.back() == '\r';
    if (cr) line.pop_back();
    int fields = 1;
    for (const char c : line) fields += c == '\t' ? 1 : 0;
    for (; fields <= input::kFirstExtensionColumn; ++fields) line += '\t';
    for (int c = 0; c < 5; ++c) {
      if (c > 0) line += '\t';
      line += row == input::kHeaderRow ? headers[c] : (c == 2 ? "a note" : zeros[(c + r) % 5]);
    }
    if (cr) line += '\r';
  }
  std::string out;
  for (std::size_t r = 0; r < lines.size(); ++r) out += lines[r] + (r + 1 < lines.size() ? "\n" : "");
  return out + (sheet.empty() || sheet.back() != '\n' ? "" : "\n");
}

TEST(ZeroExtensionColumns, GiveTheReferenceReportByteForByte) {
  for (const char* name : {"j1_two_mirror", "j1_tilted_plate", "j2_triplet", "j4_triplet_field", "j6_doublet"}) {
    SCOPED_TRACE(name);
    const std::string source = std::string(LENS_GOLDEN_DIR) + "/" + name;
    ScratchDir dir;
    write_file(dir.file("IN_FM.txt"), with_zero_columns(read_file(source + "/IN_FM.txt")));
    if (file_exists(source + "/IN_FM2.txt")) copy_file(source + "/IN_FM2.txt", dir.file("IN_FM2.txt"));
    EXPECT_EQ(run_lens_run(dir.path()), 0);
    EXPECT_TRUE(read_file(dir.file("OUT_M.xls")) == read_file(source + "/expected_OUT_M.xls"));
  }
}

}  // namespace
