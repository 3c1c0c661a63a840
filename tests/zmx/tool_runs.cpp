/*
 * Starts the two command-line tools for the tests, collects what they print, and reads their
 * results back. Each run leaves its exit status and both output streams in a ToolRun, whose TSV
 * text can then be searched for one figure. Loading a prescription fills the engine's global
 * model, so a test must load before it inspects that model.
 */
#include "zmx/tool_runs.h"

#include <cstdlib>
#include <unistd.h>
#include <stdexcept>

#include "input/prescription_loader.h"
#include "platform/working_directory.h"

namespace zmx_test {

namespace {

ToolRun run_tool(const char* program, const test_support::ScratchDir& scratch, const std::string& arguments) {
  const std::string out_path = scratch.file(".tool.out");
  const std::string err_path = scratch.file(".tool.err");
  ToolRun run;
  run.status = test_support::run_program(program, arguments, out_path, err_path);
  run.out = test_support::read_file(out_path);
  run.err = test_support::read_file(err_path);
  test_support::remove_path(out_path);
  test_support::remove_path(err_path);
  return run;
}

}  // namespace

ToolRun run_import(const test_support::ScratchDir& scratch, const std::string& arguments) {
  return run_tool(LENS_IMPORT_PATH, scratch, arguments);
}

ToolRun run_info(const test_support::ScratchDir& scratch, const std::string& arguments) {
  return run_tool(LENS_INFO_PATH, scratch, arguments);
}

std::string sample_path(const std::string& name) { return std::string(LENS_SOURCE_DIR) + "/tests/zmx/samples/" + name; }

void load_prescription_from(const std::string& dir) {
  char previous[4096];
  if (getcwd(previous, sizeof previous) == nullptr) throw std::runtime_error("no working directory");
  // The loader takes no path and reads from the working directory, hence the change and the return
  // after it.
  if (!platform::change_working_directory(dir.c_str())) throw std::runtime_error("cannot enter " + dir);
  input::load_prescription();
  platform::change_working_directory(previous);
}

double tsv_value(const std::string& tsv, const std::string& quantity, int column) {
  std::size_t start = 0;
  while (start < tsv.size()) {
    std::size_t end = tsv.find('\n', start);
    if (end == std::string::npos) end = tsv.size();
    const std::string line = tsv.substr(start, end - start);
    start = end + 1;
    const std::vector<std::string> cells = test_support::split_cells(line);
    // Cell 0 is the quantity's name, so column 0 is in cell 1 and a row needs at least column + 2
    // cells; shorter rows are passed over and the search goes on.
    if (!cells.empty() && cells[0] == quantity && static_cast<int>(cells.size()) > column + 1) {
      return std::strtod(cells[static_cast<std::size_t>(column) + 1].c_str(), nullptr);
    }
  }
  throw std::runtime_error("lens-info printed no " + quantity);
}

}  // namespace zmx_test
