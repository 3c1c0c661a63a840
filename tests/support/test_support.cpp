/*
 * Gives the tests their disposable folders, prescription sheets, byte-exact file access and child
 * processes. A typical test enters a ScratchDir, saves a Sheet there, runs a job or a program,
 * then reads the report back and cuts it into lines and cells. Files are read and written in
 * binary mode, because the CR LF ends that Sheet writes and report_lines looks for must pass
 * unchanged on every platform. The working directory belongs to the whole process, so entering a
 * scratch folder affects all relative paths until that object dies.
 */
#include "support/test_support.h"

#ifdef _WIN32
#include "support/windows_process.h"
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test_support {

namespace fs = std::filesystem;

#ifdef _WIN32
namespace {

// The drive of the working folder at start. A cross build's tests are given
// build paths without a drive ("/work/..."), which Windows resolves against
// the current drive; the scratch folders therefore stay on this drive, so
// that those paths keep their meaning while a test works inside one.
const fs::path initial_root = fs::current_path().root_path();

// A non-empty LENS_TEST_TMPDIR wins. It is made absolute at once, because a relative path would
// change meaning after enter().
fs::path scratch_parent() {
  if (const char* chosen = std::getenv("LENS_TEST_TMPDIR"); chosen != nullptr && *chosen != '\0') {
    return fs::absolute(chosen);
  }
  const fs::path temporary = fs::temp_directory_path();
  // With the temporary folder on C: and the start on Z:, the names differ and Z:\tmp is tried
  // next. If that is no folder, the temporary folder is used despite its drive.
  if (temporary.root_name() == initial_root.root_name()) return temporary;
  std::error_code ignored;
  const fs::path beside = initial_root / "tmp";
  if (fs::is_directory(beside, ignored)) return beside;
  return temporary;
}

}  // namespace
#endif

ScratchDir::ScratchDir() {
#ifdef _WIN32
  static std::atomic<unsigned> counter{0};
  const fs::path parent = scratch_parent();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, "lens-test-%lu-%u-%llu", static_cast<unsigned long>(GetCurrentProcessId()),
                  counter.fetch_add(1), static_cast<unsigned long long>(GetTickCount64()));
    const fs::path candidate = parent / name;
    std::error_code error;
    // True only when this call made the folder, so one that already exists is never adopted. The
    // next attempt has a new counter value and therefore a new name.
    if (fs::create_directory(candidate, error)) {
      path_ = candidate.string();
      return;
    }
  }
  throw std::runtime_error("cannot create a scratch folder");
#else
  std::string pattern = (fs::temp_directory_path() / "lens-test-XXXXXX").string();
  // mkdtemp overwrites the six X's in place, so the pattern must be a writable string and
  // afterwards holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
#endif
}

// Steps out of the folder before deleting it, since Windows does not remove a process's current
// directory. An empty previous_ means enter() was never called and there is nowhere to return to.
ScratchDir::~ScratchDir() {
  if (!previous_.empty()) fs::current_path(previous_);
  std::error_code ignored;
  // A test may have taken rights away from the folder; without them its entries could not be
  // listed or deleted.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

void ScratchDir::enter() {
  // Only the first call records the way back. A second one would otherwise store the scratch
  // folder itself, which is about to be deleted.
  if (previous_.empty()) previous_ = fs::current_path().string();
  fs::current_path(path_);
}

// Column and row count from zero and must not be negative. The sheet grows just as far as needed,
// so rows may differ in length.
Sheet& Sheet::set(int column, int row, const std::string& text) {
  if (static_cast<int>(rows_.size()) <= row) rows_.resize(row + 1);
  auto& cells = rows_[row];
  if (static_cast<int>(cells.size()) <= column) cells.resize(column + 1);
  cells[column] = text;
  return *this;
}

Sheet& Sheet::set(int column, int row, double value) { return set(column, row, exact(value)); }

// A row without cells still yields its CR LF, which keeps later rows on their own line: a lone "x"
// at column 2, row 1 gives "\r\n\t\tx\r\n".
std::string Sheet::text() const {
  std::string out;
  for (const auto& cells : rows_) {
    for (std::size_t c = 0; c < cells.size(); ++c) {
      if (c > 0) out += '\t';
      out += cells[c];
    }
    out += "\r\n";
  }
  return out;
}

void Sheet::save(const std::string& path) const { write_file(path, text()); }

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool file_exists(const std::string& path) { return fs::exists(path); }

void copy_file(const std::string& from, const std::string& to) {
#ifdef _WIN32
  // libstdc++'s copy_file on Windows refuses to overwrite ("File exists")
  // whatever the options: let Windows copy, replacing the target.
  if (!CopyFileA(from.c_str(), to.c_str(), FALSE)) {
    throw fs::filesystem_error("cannot copy file", fs::path(from), fs::path(to),
                               std::error_code(static_cast<int>(GetLastError()), std::system_category()));
  }
#else
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
#endif
}

void remove_path(const std::string& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

// A closing CR LF adds no empty last line: "a\r\nb\r\n" and "a\r\nb" both give two lines. Empty
// lines in between are kept.
std::vector<std::string> report_lines(const std::string& report) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < report.size()) {
    const std::size_t end = report.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(report.substr(start));
      break;
    }
    lines.push_back(report.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Unlike report_lines, keeps what follows the last separator even when empty: "a\t" gives two
// cells, and an empty line gives one empty cell.
std::vector<std::string> split_cells(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = line.find('\t', start);
    if (end == std::string::npos) {
      cells.push_back(line.substr(start));
      return cells;
    }
    cells.push_back(line.substr(start, end - start));
    start = end + 1;
  }
}

// The extra arguments go into the command line unquoted, so one string can carry several; the
// caller quotes where needed.
int run_lens_run(const std::string& dir, const std::string& extra_arguments) {
#ifdef _WIN32
  // As the shell line below: standard output shared, standard error dropped.
  const std::string program = LENS_RUN_PATH;
  const std::string command_line = windows::quote_argument(program) + " " + extra_arguments + " " +
                                   windows::quote_argument(dir);
  // The child writes to the same standard output, so text still buffered here must go out first to
  // keep its place.
  std::fflush(stdout);
  HANDLE process = windows::start_process(program, command_line, nullptr,
                                          windows::inherit_standard(STD_INPUT_HANDLE, false),
                                          windows::inherit_standard(STD_OUTPUT_HANDLE, true),
                                          windows::open_inheritable(nullptr, true));
  if (process == nullptr) return -1;
  WaitForSingleObject(process, INFINITE);
  const int status = windows::exit_status(process);
  CloseHandle(process);
  return status;
#else
  const std::string command = std::string("\"") + LENS_RUN_PATH + "\" " + extra_arguments + " \"" + dir +
                              "\" 2>/dev/null";
  const int status = std::system(command.c_str());
  // std::system returns a wait status, not the exit code, so the code has to be extracted; a shell
  // ended by a signal gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

int run_program(const std::string& program, const std::string& arguments, const std::string& stdout_path,
                const std::string& stderr_path) {
#ifdef _WIN32
  HANDLE process = windows::start_process(program, windows::quote_argument(program) + " " + arguments, nullptr,
                                          windows::open_inheritable(nullptr, false),
                                          windows::open_inheritable(stdout_path.c_str(), true),
                                          windows::open_inheritable(stderr_path.c_str(), true));
  if (process == nullptr) return -1;
  WaitForSingleObject(process, INFINITE);
  const int status = windows::exit_status(process);
  CloseHandle(process);
  return status;
#else
  const std::string command = "\"" + program + "\" " + arguments + " </dev/null >\"" + stdout_path + "\" 2>\"" +
                              stderr_path + "\"";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

bool temporary_exists(const std::string& path) {
  const std::filesystem::path target(path);
  // A bare file name has no parent path, so the current directory is searched.
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  const std::string prefix = target.filename().string() + ".";
  std::error_code error;
  // If the folder cannot be opened, the error code leaves an end iterator and the answer is false.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    const auto ends_with = [&](const std::string& suffix) {
      return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    // The prefix includes the dot, so for "a.xls" the name "a.xls.7-0.lens-tmp" counts but
    // "a.xlsx.7-0.lens-tmp" does not.
    if (name.rfind(prefix, 0) == 0 && (ends_with(".lens-tmp") || ends_with(".lens-old"))) return true;
  }
  return false;
}

std::string exact(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace test_support
