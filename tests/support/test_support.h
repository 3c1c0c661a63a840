// Helpers shared by the tests: scratch folders, sheets written as the
// spreadsheet saves them, whole files as bytes, and the engine's binaries.
#pragma once

#include <string>
#include <vector>

#include "input/prescription_cells.h"

namespace test_support {

// A fresh empty folder under the system's temporary folder, removed on
// destruction. While `enter()` is active the process works inside it.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Makes the folder the working directory until the object dies.
  void enter();

 private:
  std::string path_;
  std::string previous_;
};

// A sheet as (column, row) -> text, saved as tab-separated lines with CR LF.
class Sheet {
 public:
  Sheet& set(int column, int row, const std::string& text);
  Sheet& set(int column, int row, double value);
  // A named cell of the prescription (input/prescription_cells.h).
  Sheet& set(input::CellAddress cell, const std::string& text) { return set(cell.column, cell.row, text); }
  Sheet& set(input::CellAddress cell, double value) { return set(cell.column, cell.row, value); }
  std::string text() const;
  void save(const std::string& path) const;

 private:
  std::vector<std::vector<std::string>> rows_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);
void copy_file(const std::string& from, const std::string& to);
void remove_path(const std::string& path);
// True when a temporary of the file at `path` ("<name>.<pid>-<k>.lens-tmp"
// beside it) or a set-aside copy of it (".lens-old") is there.
bool temporary_exists(const std::string& path);

// Splits a report into its lines (CR LF removed) and a line into cells.
std::vector<std::string> report_lines(const std::string& report);
std::vector<std::string> split_cells(const std::string& line);

// Runs lens-run on `dir`; returns its exit status.
int run_lens_run(const std::string& dir, const std::string& extra_arguments = "");

// Runs `program` with `arguments` (written as on a command line, each one
// quoted where it needs it), standard input empty, standard output and
// standard error into the two files; returns its exit status, -1 when it
// could not be started. On Windows without a shell in between.
int run_program(const std::string& program, const std::string& arguments, const std::string& stdout_path,
                const std::string& stderr_path);

// Formats with "%.17g" so that a double survives the trip through a sheet.
std::string exact(double value);

}  // namespace test_support
