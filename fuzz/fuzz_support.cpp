/*
 * Gives the fuzz targets a private working folder and turns raw input bytes into the sheet files
 * that the loaders read there. Entering the folder comes first, since files are written by bare
 * name into the current directory and clearing uses the path saved on entry. Saving a grid and
 * collecting the fields beyond it are separate passes, which the bounded-sheet writer joins again
 * line by line.
 */
#include "fuzz/fuzz_support.h"

#include <dirent.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fuzz {

namespace {

std::string scratch_folder;
std::string target_name = "fuzz";

void remove_scratch_folder() {
  if (scratch_folder.empty()) return;
  clear_scratch_folder();
  // The process leaves the folder first, and rmdir succeeds only once the folder is empty.
  if (chdir("/") == 0) rmdir(scratch_folder.c_str());
}

}  // namespace

void fail(const char* what) {
  const std::string message = target_name + ": " + what;
  __sanitizer_report_error_summary(message.c_str());
  // abort runs no atexit handlers, so the scratch files survive a failure.
  std::abort();
}

void enter_scratch_folder(const char* target) {
  target_name = target;
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/lens-" + target + "-XXXXXX";
  if (mkdtemp(&pattern[0]) == nullptr || chdir(pattern.c_str()) != 0) fail("cannot make and enter a scratch folder");
  scratch_folder = pattern;
  std::atexit(remove_scratch_folder);
}

void clear_scratch_folder() {
  DIR* folder = opendir(scratch_folder.c_str());
  if (folder == nullptr) return;
  while (const dirent* entry = readdir(folder)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    std::remove((scratch_folder + "/" + entry->d_name).c_str());
  }
  closedir(folder);
}

SplitInput split_input(const std::uint8_t* data, std::size_t size) {
  const auto* form_feed = static_cast<const std::uint8_t*>(std::memchr(data, '\f', size));
  if (form_feed == nullptr) return {data, size, data, size};
  const std::size_t first = static_cast<std::size_t>(form_feed - data);
  // Both parts point into the caller's bytes. For "AB\fCD", first is 2 and the settings get 5 - 2
  // - 1 = 2 bytes; later form feeds stay in them.
  return {data, first, form_feed + 1, size - first - 1};
}

void write_whole_file(const char* name, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(name, "wb");
  if (file == nullptr) fail("cannot create an input file in the scratch folder");
  if (size > 0 && std::fwrite(data, 1, size, file) != size) fail("cannot write an input file");
  // Buffered bytes may reach the disk only here, so a full disk can first show at the close.
  if (std::fclose(file) != 0) fail("cannot write an input file");
}

std::string saved_sheet(const input::CellGrid& grid) {
  std::string text;
  std::string pending_rows;
  for (int r = 0; r < grid.rows; ++r) {
    int last = -1;
    for (int c = 0; c < grid.columns; ++c) {
      if (grid.cell(c, r)[0] != '\0') last = c;
    }
    for (int c = 0; c <= last; ++c) {
      if (c > 0) pending_rows += '\t';
      pending_rows += grid.cell(c, r);
    }
    pending_rows += "\r\n";
    // Blank rows wait in pending_rows until a later row holds text, so inner blanks survive and
    // trailing ones are dropped.
    if (last >= 0) {
      text += pending_rows;
      pending_rows.clear();
    }
  }
  return text;
}

// The fields of each line of the input from the grid's last column on, kept
// whole: the prescription's extension columns (K, A1..A16 named in the
// header row), which the grid folds into its last column.
std::vector<std::string> fields_past_the_grid(const std::uint8_t* data, std::size_t size, int columns) {
  std::vector<std::string> lines(1);
  int column = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const char byte = static_cast<char>(data[i]);
    if (byte == '\n') {
      lines.emplace_back();
      column = 0;
    } else if (byte == '\t') {
      // With 3 columns, "a\tb\tc\td" yields "c\td": the tab before the last column is not kept,
      // later ones are.
      if (column >= columns - 1) lines.back() += '\t';
      ++column;
    } else if (column >= columns - 1) {
      lines.back() += byte;
    }
  }
  return lines;
}

}  // namespace fuzz
