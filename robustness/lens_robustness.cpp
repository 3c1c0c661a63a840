// Runs lens-run over thousands of generated hostile folders, or over kept
// fixture folders, and checks every run: exit status 0 (4 where no report is
// due), no sanitizer report, nothing on standard output, standard error holding exactly the engine's
// lines for what it corrected or refused, and a report with the line and
// cell structure of its job for the counts that were loaded.
//
//   lens-robustness [--seed S] [--count N] [--jobs P] [--lens-run PATH]
//                   [--failures DIR] [--work DIR] [--timeout SECONDS] [--keep]
//   lens-robustness --replay FIXTURE... [--jobs P] [--lens-run PATH]
//   lens-robustness --write SEED DIR      (the folder of one seed, as a fixture)
//   lens-robustness --describe SEED
//   lens-robustness --check DIR          (the report in DIR against its sheets)
//
// Sheet i of a run has the seed S + i; a failure names its seed, and
// `--write` turns it into a fixture folder.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "apps/tool_command_line.h"
#include "robustness/report_checker.h"
#include "robustness/sheet_generator.h"

// POSIX leaves the declaration of this array to the program that uses it. child_environment walks
// it up to its null entry to build the environment for lens-run.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace robustness;

// Binary mode keeps CR, LF and NUL bytes as they are, so contents can be compared byte for byte. A
// file that cannot be opened gives an empty string, so a caller that must tell a missing file from
// an empty one asks the file system first, as read_fixture does.
std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Replaces the whole file, so no tail of longer earlier contents is left behind. Binary mode
// matters because the line ends of a generated sheet are part of what is tested.
void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The command line as main parsed it. main fills sequential_path and plain_path last, once
// lens_run is final; from then on the workers share the struct and only read it.
struct Options {
  std::string lens_run = LENS_RUN_DEFAULT;
  unsigned long long seed = 1;
  long long count = 1000;
  int jobs = 8;
  // Seconds allowed to one process. A case that is repeated on the second path gets the full time
  // again.
  double timeout = 300;
  std::string failures;
  std::string work;  // where the scratch folders go; default a fresh folder in /tmp
  bool keep = false;
  // When this is not empty, the folders named here are run instead of generated ones, and seed and
  // count go unused.
  std::vector<std::string> replay;
  bool sequential_path = false;  // lens-run offers "--threads 1"
  bool plain_path = false;       // lens-run offers "--plain", its reference path
};

// How the second run of a case is asked for.
const char* second_path_name(const Options& options) { return options.plain_path ? "--plain" : "--threads 1"; }

// Whether this lens-run has `option`, from its help text.
bool offers_option(const std::string& lens_run, const char* option) {
  // The single quotes keep spaces in the path together for the shell that popen starts. Only
  // standard output is searched; standard error is dropped.
  const std::string command = "'" + lens_run + "' --help 2>/dev/null";
  std::FILE* help = popen(command.c_str(), "r");
  // A shell that cannot be started counts as an option not offered, so no second run is asked for.
  // A lens-run that does not start leaves the text empty and gives the same answer.
  if (help == nullptr) return false;
  std::string text;
  char buffer[512];
  std::size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, help)) > 0) text.append(buffer, count);
  pclose(help);
  return text.find(option) != std::string::npos;
}

// A folder to run: the generated one, or a fixture read back from disk.
struct Case {
  // "seed N" or "fixture DIR". run_all cuts the five characters of "seed " off to name the failure
  // folder, so that prefix must keep its length.
  std::string name;
  GeneratedFolder folder;
};

// Fixture folders hold "IN_FM.txt" and "IN_FM2.txt" as they were generated
// (an absent file is a missing one) and "folder.txt" naming the entries that
// were folders instead of files.
void write_fixture(const GeneratedFolder& folder, const fs::path& dir, const std::string& note) {
  fs::create_directories(dir);
  // Collects a line for each entry that was a folder. A missing entry leaves neither a file nor a
  // line, and read_fixture turns just that back into Entry::Missing.
  std::string manifest;
  if (folder.prescription_entry == Entry::File) write_bytes(dir / "IN_FM.txt", folder.prescription);
  if (folder.prescription_entry == Entry::Directory) manifest += "IN_FM.txt directory\n";
  if (folder.settings_entry == Entry::File) write_bytes(dir / "IN_FM2.txt", folder.settings);
  if (folder.settings_entry == Entry::Directory) manifest += "IN_FM2.txt directory\n";
  if (folder.report_is_directory) manifest += "OUT_M.xls directory\n";
  if (!manifest.empty()) write_bytes(dir / "folder.txt", manifest);
  // read_fixture does not open the note, so its wording can change freely.
  write_bytes(dir / "note.txt", note);
}

// The inverse of write_fixture. The manifest is asked before the disk: an entry it names is a
// folder whatever lies at that path. The bytes of an entry are filled only for Entry::File and
// stay empty otherwise.
GeneratedFolder read_fixture(const fs::path& dir) {
  GeneratedFolder folder;
  const std::string manifest = fs::exists(dir / "folder.txt") ? read_bytes(dir / "folder.txt") : "";
  auto entry = [&](const char* name, std::string& bytes) {
    if (manifest.find(std::string(name) + " directory") != std::string::npos) return Entry::Directory;
    if (!fs::is_regular_file(dir / name)) return Entry::Missing;
    bytes = read_bytes(dir / name);
    return Entry::File;
  };
  folder.prescription_entry = entry("IN_FM.txt", folder.prescription);
  folder.settings_entry = entry("IN_FM2.txt", folder.settings);
  folder.report_is_directory = manifest.find("OUT_M.xls directory") != std::string::npos;
  return folder;
}

// Lays the entries out on disk as lens-run will find them; a missing entry makes nothing. run_once
// calls it for each run, so a second run starts in a folder without the first run's report.
void materialise(const GeneratedFolder& folder, const fs::path& dir) {
  fs::create_directories(dir);
  auto place = [&](const char* name, Entry entry, const std::string& bytes) {
    if (entry == Entry::File) write_bytes(dir / name, bytes);
    if (entry == Entry::Directory) fs::create_directories(dir / name);
  };
  place("IN_FM.txt", folder.prescription_entry, folder.prescription);
  place("IN_FM2.txt", folder.settings_entry, folder.settings);
  // A folder at the report's path keeps lens-run from opening the report for writing; run_once
  // then demands that this folder is still there and still empty.
  if (folder.report_is_directory) fs::create_directories(dir / "OUT_M.xls");
}

// The environment of lens-run: any sanitizer report ends the run at once with
// an abort, so that it cannot pass unseen.
std::vector<std::string> child_environment() {
  std::vector<std::string> env;
  std::string asan =
      "halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:"
      "check_initialization_order=1:strict_init_order=1:disable_coredump=1";
  std::string ubsan = "halt_on_error=1:abort_on_error=1:print_stacktrace=1:report_error_type=1";
  // Other variables pass through unchanged. The two sanitizer variables are held back and appended
  // once at the end, so the child sees a single entry for each.
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.rfind("ASAN_OPTIONS=", 0) == 0) {
      // The sanitizers read their options from left to right and a later setting wins, so the
      // settings from here go last. A caller's "halt_on_error=0" is followed by "halt_on_error=1"
      // and has no effect, while an option not named here, such as a suppressions path, is kept.
      // 13 is the length of "ASAN_OPTIONS=".
      asan = entry.substr(13) + ":" + asan;
    } else if (entry.rfind("UBSAN_OPTIONS=", 0) == 0) {
      ubsan = entry.substr(14) + ":" + ubsan;
    } else {
      env.push_back(entry);
    }
  }
  env.push_back("ASAN_OPTIONS=" + asan);
  env.push_back("UBSAN_OPTIONS=" + ubsan);
  return env;
}

// Three outcomes are told apart: finished with a waitpid status, finished with the status -1 when
// nothing could be started, and not finished when the child was killed at the deadline.
struct RunResult {
  bool finished = false;  // false: killed after the timeout
  int status = 0;         // waitpid status
};

// Starts one lens-run and polls it until it ends or its time is up. Either way out of the loop has
// waited for the child, so no zombie is left and the files `out` and `err` are no longer being
// written when the caller reads them.
RunResult run_lens_run(const Options& options, const std::vector<std::string>& env, const fs::path& dir,
                       const fs::path& out, const fs::path& err, bool sequential) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Reading from /dev/null ends at once, so the child cannot wait for a terminal. Its output goes
  // to files, not pipes, because nobody reads while the loop below polls, and a child that prints
  // much would block on a full pipe.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // posix_spawn takes pointers to non-const characters, hence the casts. They point into literals,
  // `dir` and `env`, which all outlive the call.
  std::vector<char*> argv = {const_cast<char*>("lens-run")};
  // "--plain" goes first when lens-run offers both options. second_path_name chooses in the same
  // order, so the messages name the option that was really passed.
  if (sequential && options.plain_path) {
    argv.push_back(const_cast<char*>("--plain"));
  } else if (sequential) {
    argv.push_back(const_cast<char*>("--threads"));
    argv.push_back(const_cast<char*>("1"));
  }
  argv.push_back(const_cast<char*>(dir.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  // The error comes back as the return value, not in errno. The path is used as it stands, without
  // a search through PATH.
  const int spawned = posix_spawn(&pid, options.lens_run.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  RunResult result;
  if (spawned != 0) {
    result.finished = true;
    result.status = -1;
    return result;
  }
  // A steady clock, so that a change of the system time neither shortens nor stretches the limit.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.timeout);
  for (;;) {
    int status = 0;
    // With WNOHANG the call returns 0 while the child still runs, so one thread can watch the
    // child and the clock together. The short sleep at the end of the loop keeps the polling
    // cheap.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      result.finished = true;
      result.status = status;
      return result;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      // SIGKILL cannot be caught or ignored, so the blocking waitpid after it comes back. The
      // status it gives is dropped, since `finished` stays false and run_once reads no further.
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Keeps a failure message short: at most `count` lines, each indented by four spaces. A shorter
// text gives fewer lines.
std::string first_lines(const std::string& text, int count) {
  std::string out;
  std::istringstream in(text);
  std::string line;
  for (int i = 0; i < count && std::getline(in, line); ++i) out += "    " + line + "\n";
  return out;
}

// run_case fills `expectation` before the first run, and run_once reads it from here. non_finite
// can only go from false to true, so it also holds what a second run found.
struct Outcome {
  std::string failure;  // "" when the run passed
  Expectation expectation;
  bool non_finite = false;  // the report holds a not-a-number or an infinity
  bool compared = false;    // a second run on the sequential path gave the same report
};

// One run of lens-run in `dir` and every check of it; "" when it passed.
// `report` receives the report's bytes, `stderr_bytes` its standard error.
std::string run_once(const Options& options, const std::vector<std::string>& env, const Case& c, const fs::path& dir,
                     bool sequential, Outcome& outcome, std::string& report_bytes, std::string& stderr_bytes) {
  materialise(c.folder, dir);
  // The two capture files lie beside the case folder, not in it, so lens-run meets only the
  // entries of the case. For a case in ".../7" they are ".../7.out" and ".../7.err".
  const fs::path out = dir.string() + ".out";
  const fs::path err = dir.string() + ".err";
  const FolderState state = c.folder.state();
  const Expectation& e = outcome.expectation;

  const RunResult run = run_lens_run(options, env, dir, out, err, sequential);
  const std::string stdout_bytes = read_bytes(out);
  stderr_bytes = read_bytes(err);
  fs::remove(out);
  fs::remove(err);

  // The checks go from cause to consequence. A hang, a failed start, a sanitizer report or a
  // signal would also spoil the exit status or the report, so the first one found is the message
  // given.
  if (!run.finished) return "no end after " + std::to_string(static_cast<int>(options.timeout)) + " s: a hang";
  if (run.status == -1) return "cannot start " + options.lens_run;
  // Looked for ahead of the signal, because abort_on_error ends such a run with SIGABRT and the
  // message would otherwise name only the signal as the reason.
  if (stderr_bytes.find("Sanitizer") != std::string::npos || stderr_bytes.find("runtime error") != std::string::npos) {
    return "sanitizer report:\n" + first_lines(stderr_bytes, 14);
  }
  if (WIFSIGNALED(run.status)) {
    return "killed by signal " + std::to_string(WTERMSIG(run.status)) + "\n" + first_lines(stderr_bytes, 14);
  }
  // lens-run's status says whether it wrote a report: 0 yes, 4 no.
  const bool writes_report = e.report == Expectation::Report::Empty || e.report == Expectation::Report::Lines;
  // An unwritable report counts as no report: a folder at OUT_M.xls must give status 4, just as a
  // JOB outside 1..6 must.
  if (WEXITSTATUS(run.status) != (writes_report ? 0 : 4)) {
    return "exit status " + std::to_string(WEXITSTATUS(run.status)) + "\n" + first_lines(stderr_bytes, 14);
  }
  if (!stdout_bytes.empty()) return "standard output is not empty: " + first_lines(stdout_bytes, 3);
  const std::string stderr_problem = check_stderr(e, stderr_bytes);
  if (!stderr_problem.empty()) return stderr_problem;

  const fs::path report = dir / "OUT_M.xls";
  switch (e.report) {
    case Expectation::Report::None:
      // Where the case put a folder at OUT_M.xls, it must still be there and empty; in any other
      // case nothing may exist at that path.
      if (c.folder.report_is_directory ? !fs::is_directory(report) || !fs::is_empty(report) : fs::exists(report)) {
        return "JOB " + std::to_string(e.job) + " runs no job, yet OUT_M.xls was written";
      }
      break;
    case Expectation::Report::Unwritable:
      if (!fs::is_directory(report) || !fs::is_empty(report)) return "the folder OUT_M.xls was changed";
      break;
    case Expectation::Report::Empty:
    case Expectation::Report::Lines: {
      if (!fs::is_regular_file(report)) return "no report OUT_M.xls";
      report_bytes = read_bytes(report);
      // The %f columns spell these values in lower case, the %E and %G columns in upper case. A
      // hit is counted for the summary and is no failure, since hostile sheets may well lead to
      // such values.
      for (const char* word : {"nan", "NAN", "inf", "INF"}) {
        outcome.non_finite = outcome.non_finite || report_bytes.find(word) != std::string::npos;
      }
      const std::string problem = check_report(c.folder.prescription, c.folder.settings, state, report_bytes);
      if (!problem.empty()) return problem;
      break;
    }
  }
  // The engine must not have touched the input files.
  if (c.folder.prescription_entry == Entry::File && read_bytes(dir / "IN_FM.txt") != c.folder.prescription) {
    return "IN_FM.txt was changed";
  }
  if (c.folder.settings_entry == Entry::File && read_bytes(dir / "IN_FM2.txt") != c.folder.settings) {
    return "IN_FM2.txt was changed";
  }
  return "";
}

// Runs the case; it runs a second time on the reference path ("--plain";
// with an older lens-run the optimisation jobs on "--threads 1"), whose
// report and standard error must be the same.
Outcome run_case(const Options& options, const std::vector<std::string>& env, const Case& c, const fs::path& dir) {
  Outcome outcome;
  // Worked out from the sheets alone before lens-run starts, so nothing the program writes can
  // influence what is expected of it.
  outcome.expectation = expect_report(c.folder.prescription, c.folder.settings, c.folder.state());
  std::string report;
  std::string err;
  outcome.failure = run_once(options, env, c, dir, false, outcome, report, err);
  const int job = outcome.expectation.job;
  const bool optimises = job == 2 || job == 3 || job == 5 || job == 6;
  // With "--plain" on offer the jobs 1 to 6 are all repeated; with only "--threads" a case of job
  // 4, for example, runs once.
  const bool spreads = optimises || (options.plain_path && (job == 1 || job == 4));
  if (!outcome.failure.empty() || !spreads || !options.sequential_path) return outcome;

  const fs::path plain = dir.string() + "-plain";
  // Stays empty when no report is due, as `report` does. For an unwritable OUT_M.xls the two
  // therefore agree, and only standard error is really compared.
  std::string plain_report;
  std::string plain_err;
  outcome.failure = run_once(options, env, c, plain, true, outcome, plain_report, plain_err);
  const std::string second = second_path_name(options);
  if (!outcome.failure.empty()) {
    outcome.failure = "with " + second + ": " + outcome.failure;
  } else if (plain_report != report) {
    outcome.failure = "the report with " + second + " differs from the report with the default threads";
  } else if (plain_err != err) {
    outcome.failure = "standard error with " + second + " differs from standard error with the default threads";
  }
  // The second folder is removed only after a match. After a difference it stays next to the first
  // one, so the two reports can be compared by hand.
  if (outcome.failure.empty()) {
    outcome.compared = true;
    fs::remove_all(plain);
  }
  return outcome;
}

// Shared by the workers of run_all, which change it under `lock`. After the threads are joined,
// run_all reads it without the lock.
struct Tally {
  std::mutex lock;
  // Counts cases, not processes: a case that ran a second time on the reference path adds one here
  // and one to `compared`.
  long long runs = 0;
  long long by_job[8] = {};  // jobs 1..6, [0] none, [7] unreadable prescription
  // The sum of the lines the sheets call for, not of lines read back, so a failed case adds its
  // expected number too.
  long long report_lines = 0;
  long long empty_reports = 0;
  long long no_report = 0;
  long long unwritable = 0;
  long long failures = 0;
  long long non_finite = 0;
  long long compared = 0;
};

const apps::ToolDescription kTool = {
    "lens-robustness",
    "usage: lens-robustness [--seed S] [--count N] [--jobs P] [--lens-run PATH] [--failures DIR]\n"
    "                       [--work DIR] [--timeout SECONDS] [--keep]\n"
    "       lens-robustness --replay FIXTURE... [--jobs P] [--lens-run PATH]\n"
    "       lens-robustness --write SEED DIR\n"
    "       lens-robustness --describe SEED\n"
    "       lens-robustness --check DIR\n"
    "       lens-robustness --help | --version\n",
    "Generates hostile prescription and settings sheets from seeds S, S+1, ...\n"
    "(N of them, P at a time), runs lens-run on each in a folder of its own and\n"
    "checks the structure of every report against the sheets. A failing case is\n"
    "written as a fixture folder into --failures DIR; --replay runs such\n"
    "fixtures again. --write makes the folder of one seed, --describe tells what\n"
    "the seed generates, --check checks the report already in a folder.\n"
    "\n"
    "Exit status: 0 every report agreed; 1 a report did not; 2 a wrong call.\n",
};

// The number given to OPTION; a wrong call (status 2) when TEXT is not
// wholly one.
template <typename Number>
Number number_of(const std::string& option, const std::string& text,
                 Number (*convert)(const std::string&, std::size_t*)) {
  // The std::sto... functions stop at the first character they cannot use: "12x" converts to 12
  // with `used` at 2, while the text has 3 characters, and is refused. Text without a number and a
  // value out of range throw instead, and end in the same wrong call.
  try {
    std::size_t used = 0;
    const Number value = convert(text, &used);
    if (used == text.size()) return value;
  } catch (const std::exception&) {
  }
  std::exit(apps::wrong_call(kTool, stderr, "%s takes a number, not \"%s\"", option.c_str(), text.c_str()));
}

// The standard functions have a further parameter or several overloads, and a default argument is
// no part of a function pointer's type. These wrappers give number_of the plain two-parameter form
// it takes.
unsigned long long to_seed(const std::string& text, std::size_t* used) { return std::stoull(text, used); }
long long to_count(const std::string& text, std::size_t* used) { return std::stoll(text, used); }
int to_jobs(const std::string& text, std::size_t* used) { return std::stoi(text, used); }
double to_seconds(const std::string& text, std::size_t* used) { return std::stod(text, used); }

int run_all(const Options& options, const std::vector<Case>& cases, long long generated_count) {
  std::string pattern = (options.work.empty() ? std::string("/tmp") : options.work) + "/lens-robustness.XXXXXX";
  // mkdtemp makes only the last part of the path, so the folder above it has to exist first.
  if (!options.work.empty()) fs::create_directories(options.work);
  // The six X are replaced in place, so the call needs the string's own buffer, and `made` points
  // into `pattern`.
  const char* made = mkdtemp(pattern.data());
  if (made == nullptr) {
    std::perror("mkdtemp");
    return 2;
  }
  const fs::path root = made;
  const std::vector<std::string> env = child_environment();
  const long long total = cases.empty() ? generated_count : static_cast<long long>(cases.size());
  std::atomic<long long> next{0};
  Tally tally;
  const auto started = std::chrono::steady_clock::now();

  auto worker = [&] {
    for (;;) {
      // Each index goes to exactly one worker, and a slow case holds up only its own thread. Every
      // worker draws one index too many before it stops: with 10 cases and 8 workers the counter
      // ends at 18.
      const long long i = next.fetch_add(1);
      if (i >= total) return;
      Case c;
      if (cases.empty()) {
        // Unsigned arithmetic, so seeds near the largest value wrap round to 0 instead of
        // overflowing.
        const unsigned long long seed = options.seed + static_cast<unsigned long long>(i);
        c.name = "seed " + std::to_string(seed);
        c.folder = generate_folder(seed);
      } else {
        c = cases[static_cast<std::size_t>(i)];
      }
      // Named by the index, not by the case, so two workers never share a folder even when the
      // same fixture is listed twice.
      const fs::path dir = root / std::to_string(i);
      const Outcome outcome = run_case(options, env, c, dir);
      // Taken only after the run, so the lens-run processes work in parallel. It is held to the
      // end of the turn, which keeps the lines of two failures from mixing.
      std::lock_guard<std::mutex> hold(tally.lock);
      ++tally.runs;
      const FolderState state = c.folder.state();
      const int job = outcome.expectation.job;
      // The job number comes from a hostile sheet and may be any int, so it is folded into 0..7
      // before it is used as an index. A missing prescription goes to [7] whatever its job; JOB 9
      // in a readable one goes to [0].
      ++tally.by_job[!state.prescription_present ? 7 : (job >= 1 && job <= 6 ? job : 0)];
      switch (outcome.expectation.report) {
        case Expectation::Report::None: ++tally.no_report; break;
        case Expectation::Report::Empty: ++tally.empty_reports; break;
        case Expectation::Report::Unwritable: ++tally.unwritable; break;
        case Expectation::Report::Lines: tally.report_lines += outcome.expectation.lines; break;
      }
      if (outcome.non_finite) ++tally.non_finite;
      if (outcome.compared) ++tally.compared;
      if (!outcome.failure.empty()) {
        ++tally.failures;
        std::printf("FAIL %s (%s): %s\n", c.name.c_str(), describe(c.folder).c_str(), outcome.failure.c_str());
        std::fflush(stdout);
        // A replayed case is not written again, since it already is a fixture folder. Generated
        // "seed 42" becomes the folder "seed-42".
        if (!options.failures.empty() && cases.empty()) {
          write_fixture(c.folder, fs::path(options.failures) / ("seed-" + c.name.substr(5)),
                        "Generated by lens-robustness, " + c.name + ".\n" + describe(c.folder) +
                            "\nFailure: " + outcome.failure + "\n");
        }
      } else if (!options.keep) {
        fs::remove_all(dir);
      }
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < options.jobs; ++t) threads.emplace_back(worker);
  for (std::thread& t : threads) t.join();
  // After a failure the root stays, because the folder of the failed case lies in it and its path
  // is printed below.
  if (!options.keep && tally.failures == 0) fs::remove_all(root);

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf(
      "%lld runs in %.1f s (%d at a time): job 1: %lld, 2: %lld, 3: %lld, 4: %lld, 5: %lld, 6: %lld, "
      "no job: %lld, unreadable IN_FM.txt: %lld\n",
      tally.runs, seconds, options.jobs, tally.by_job[1], tally.by_job[2], tally.by_job[3], tally.by_job[4],
      tally.by_job[5], tally.by_job[6], tally.by_job[0], tally.by_job[7]);
  std::printf(
      "reports checked: %lld lines in full reports (%lld reports with not-a-number or infinite values), "
      "%lld empty reports, %lld runs with no report, %lld with OUT_M.xls unwritable\n",
      tally.report_lines, tally.non_finite, tally.empty_reports, tally.no_report, tally.unwritable);
  if (options.sequential_path) {
    std::printf("%s runs repeated with %s, same report and standard error: %lld\n",
                options.plain_path ? "job" : "optimisation", second_path_name(options), tally.compared);
  }
  if (tally.failures > 0) {
    std::printf("%lld FAILED; scratch folders kept in %s\n", tally.failures, root.c_str());
    return 1;
  }
  std::printf("all passed\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A negative answer means that the arguments are still to be parsed; otherwise it is the exit
  // status.
  const int answered = apps::answer_help_or_version(kTool, argc, argv, stdout);
  if (answered >= 0) return answered;
  Options options;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the argument after the current option and moves `i` onto it, so that the loop's own
    // ++i then steps past it.
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) {
        std::exit(apps::wrong_call(kTool, stderr, "%s needs a value", a.c_str()));
      }
      return args[++i];
    };
    if (a == "--seed") {
      options.seed = number_of(a, value(), to_seed);
    } else if (a == "--count") {
      options.count = number_of(a, value(), to_count);
    } else if (a == "--jobs") {
      // At least one worker: with 0 or a negative number no thread would start and no case would
      // run.
      options.jobs = std::max(1, number_of(a, value(), to_jobs));
    } else if (a == "--lens-run") {
      options.lens_run = value();
    } else if (a == "--failures") {
      options.failures = value();
    } else if (a == "--timeout") {
      options.timeout = number_of(a, value(), to_seconds);
    } else if (a == "--work") {
      options.work = value();
    } else if (a == "--keep") {
      options.keep = true;
    } else if (a == "--replay") {
      while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) options.replay.push_back(args[++i]);
    } else if (a == "--write" && i + 2 < args.size()) {
      // "--write", "--check" and "--describe" act on the spot and return, so arguments after their
      // own are not read.
      const unsigned long long seed = number_of(a, args[i + 1], to_seed);
      const GeneratedFolder folder = generate_folder(seed);
      write_fixture(folder, args[i + 2],
                    "Generated by lens-robustness, seed " + std::to_string(seed) + ".\n" + describe(folder) + "\n");
      return 0;
    } else if (a == "--check" && i + 1 < args.size()) {
      // Checks the report already in a folder against the sheets beside it.
      const fs::path dir = args[i + 1];
      const GeneratedFolder folder = read_fixture(dir);
      const std::string problem = check_report(folder.prescription, folder.settings, folder.state(),
                                               read_bytes(dir / "OUT_M.xls"));
      std::printf("%s\n", problem.empty() ? "report agrees with the sheets" : problem.c_str());
      return problem.empty() ? 0 : 1;
    } else if (a == "--describe" && i + 1 < args.size()) {
      std::printf("%s\n", describe(generate_folder(number_of(a, args[i + 1], to_seed))).c_str());
      return 0;
    } else if (a == "--write" || a == "--check" || a == "--describe") {
      // Reached only with too few arguments left, since the branches above take these three
      // options when enough follow.
      return apps::wrong_call(kTool, stderr, "%s needs %s", a.c_str(),
                              a == "--write" ? "a seed and a folder" : "a value");
    } else {
      return apps::wrong_call(kTool, stderr, "unexpected argument \"%s\"", a.c_str());
    }
  }
  // Asked once, after the whole command line is read, because a late "--lens-run" changes which
  // program has to answer.
  options.sequential_path = offers_option(options.lens_run, "--threads");
  options.plain_path = offers_option(options.lens_run, "--plain");
  if (!options.replay.empty()) {
    // The fixtures are read into memory before the first run, so the workers need only their own
    // copy of a case.
    std::vector<Case> cases;
    for (const std::string& dir : options.replay) {
      cases.push_back(Case{"fixture " + dir, read_fixture(dir)});
    }
    return run_all(options, cases, 0);
  }
  return run_all(options, {}, options.count);
}
