// The real engine against a front end that misbehaves: the flag file deleted,
// replaced by a folder or rewritten while a job runs, input files missing or
// folders, the report a folder. In every case the engine keeps polling,
// answers correctly once the files are back, and ends only on "Z".
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "control/control_fixtures.h"
#include "support/engine_process.h"
#include "support/lens_fixture.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace test_support;

using control_test::wait_until;

std::string engine_stderr(const EngineProcess& engine) {
  return file_exists(engine.stderr_path()) ? read_file(engine.stderr_path()) : "";
}

bool stderr_mentions(const EngineProcess& engine, const std::string& text, double timeout_seconds = 10) {
  return wait_until([&] { return engine_stderr(engine).find(text) != std::string::npos; }, timeout_seconds);
}

std::size_t count_occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

bool is_empty_directory(const std::string& path) { return fs::is_directory(path) && fs::is_empty(path); }

// Removes a file or folder. Windows refuses to delete a file while the
// engine holds it open for its one-byte read, so try again a moment later.
void remove_entry(const std::string& path) {
  ASSERT_TRUE(wait_until([&] {
    remove_path(path);
    return !fs::exists(path);
  })) << "cannot remove "
      << path;
}

// "flag.txt" replaced by an empty folder of the same name.
void make_flag_a_directory(const ScratchDir& dir) {
  remove_entry(dir.file("flag.txt"));
  fs::create_directory(dir.file("flag.txt"));
}

// Names the cases of a table by their `name` field, in test names and in
// failure messages.
struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& param) const {
    return param.param.name;
  }
};

void write_ray_trace_sheet(const std::string& path) { control_test::write_one_plane_prescription(path, 1); }

bool is_ray_trace_report(const std::string& report) {
  return report.rfind(
             "\x94\x67\x92\xB7"
             "1",
             0) == 0;
}

void write_search_sheets(const ScratchDir& dir, int cycles) {
  control_test::write_search_sheets(dir, control_test::SearchJob{6, cycles, 3, 1});
}

// The exchange that must work again after every fault: "1" answered by "2"
// with a fresh report, "3" answered by "0".
void expect_serves_requests(const ScratchDir& dir, EngineProcess& engine) {
  write_ray_trace_sheet(dir.file("IN_FM.txt"));
  remove_entry(dir.file("OUT_M.xls"));
  engine.write_flag("1");
  ASSERT_TRUE(engine.wait_for_flag("2"));
  EXPECT_TRUE(is_ray_trace_report(read_file(dir.file("OUT_M.xls"))));
  engine.write_flag("3");
  ASSERT_TRUE(engine.wait_for_flag("0"));
}

void expect_stops_on_z(EngineProcess& engine) {
  EXPECT_TRUE(engine.running()) << "the engine ended before it read \"Z\"";
  engine.write_flag("Z");
  EXPECT_EQ(engine.wait_for_exit(), 0);
}

// ---------------------------------------------------------------------------
// The flag file broken while the engine is idle.

struct IdleFlagFault {
  const char* name;
  std::function<void(const ScratchDir&)> make;     // breaks "flag.txt"
  std::function<void(const ScratchDir&)> restore;  // takes the break away again
  const char* reason;                              // the one named for it
};

void PrintTo(const IdleFlagFault& fault, std::ostream* out) { *out << fault.name; }

class IdleFlagFaults : public ::testing::TestWithParam<IdleFlagFault> {};

TEST_P(IdleFlagFaults, EngineKeepsPollingWritesNothingAndRecovers) {
  const IdleFlagFault& fault = GetParam();
  ScratchDir dir;
  EngineProcess engine(dir.path());
  ASSERT_TRUE(engine.wait_for_flag("0"));

  fault.make(dir);
  // The flag that cannot be read is reported once, not at every poll, and
  // nothing is written in its place while polling goes on.
  // (A replacement may show the flag missing first: each reason once.)
  ASSERT_TRUE(stderr_mentions(engine, "cannot read \"flag.txt\""));
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  const std::string errors = engine_stderr(engine);
  EXPECT_LE(count_occurrences(errors, "cannot read \"flag.txt\": No such file"), 1u) << errors;
  EXPECT_EQ(count_occurrences(errors, std::string("cannot read \"flag.txt\": ") + fault.reason), 1u) << errors;
  EXPECT_TRUE(engine.running());
  EXPECT_FALSE(fs::is_regular_file(dir.file("flag.txt")));
  EXPECT_FALSE(file_exists(dir.file("OUT_M.xls")));

  fault.restore(dir);
  expect_serves_requests(dir, engine);
  expect_stops_on_z(engine);
}

const IdleFlagFault kIdleFlagFaults[] = {
    {"Deleted", [](const ScratchDir& d) { remove_entry(d.file("flag.txt")); }, [](const ScratchDir&) {},
     "No such file or directory"},
    {"ReplacedByDirectory", make_flag_a_directory, [](const ScratchDir& d) { remove_entry(d.file("flag.txt")); },
     "Is a directory"},
#ifndef _WIN32
    // A FIFO is refused without blocking in its open.
    {"ReplacedByFifo",
     [](const ScratchDir& d) {
       remove_entry(d.file("flag.txt"));
       ASSERT_EQ(mkfifo(d.file("flag.txt").c_str(), 0644), 0);
     },
     [](const ScratchDir& d) { remove_entry(d.file("flag.txt")); }, "not a regular file"},
#endif
};

INSTANTIATE_TEST_SUITE_P(Flag, IdleFlagFaults, ::testing::ValuesIn(kIdleFlagFaults), CaseName());

// ---------------------------------------------------------------------------
// The flag file changed while a job runs. A new "1" is served as soon as the
// job ends, in place of its answer; a "3" is not lost either: the report is
// put in place and the "3" answered by "0"; a deleted flag is answered by
// "2" when the job ends; a flag that has become a folder cannot take the
// answer, which is skipped. (A "Z" stops the job: stop_test.cpp.)

enum class AfterJob { Answered, AnsweredZero, AnswerSkipped, ServedAgain };

struct RunningJobFault {
  const char* name;
  std::function<void(const ScratchDir&, EngineProcess&)> act;
  AfterJob after;
  std::function<void(const ScratchDir&)> restore;
};

void PrintTo(const RunningJobFault& fault, std::ostream* out) { *out << fault.name; }

class FlagDuringJob : public ::testing::TestWithParam<RunningJobFault> {};

constexpr int kCyclesOfFirstRun = 100;
constexpr int kCyclesOfSecondRun = 5;

TEST_P(FlagDuringJob, AnswerFollowsTheJobAndPollingGoesOn) {
  const RunningJobFault& fault = GetParam();
  ScratchDir dir;
  write_search_sheets(dir, kCyclesOfFirstRun);
  write_file(dir.file("OUT_M.xls"), "previous report");
  EngineProcess engine(dir.path());
  ASSERT_TRUE(engine.wait_for_flag("0"));

  engine.write_flag("1");
  // The job has begun when it writes its report beside the old one; it is
  // still running while the flag holds the request.
  ASSERT_TRUE(wait_until([&] { return temporary_exists(dir.file("OUT_M.xls")); }));
  ASSERT_EQ(engine.read_flag(), "1") << "the job ended too soon for this test";
  fault.act(dir, engine);

  // The job takes about a second, far longer on a loaded machine or under
  // an emulator.
  if (fault.after == AfterJob::AnswerSkipped) {
    ASSERT_TRUE(stderr_mentions(engine, "cannot write \"2\"", 300));
    ASSERT_TRUE(stderr_mentions(engine, "cannot read \"flag.txt\""));
  } else {
    ASSERT_TRUE(engine.wait_for_flag(fault.after == AfterJob::AnsweredZero ? "0" : "2", 300));
  }
  // The last job ran to its end and wrote its whole report: heading, column
  // header and one row per cycle.
  const int cycles = fault.after == AfterJob::ServedAgain ? kCyclesOfSecondRun : kCyclesOfFirstRun;
  EXPECT_EQ(report_lines(read_file(dir.file("OUT_M.xls"))).size(), 2u + cycles + 1u);
  EXPECT_FALSE(temporary_exists(dir.file("OUT_M.xls")));
  EXPECT_TRUE(engine.running());

  fault.restore(dir);
  if (fault.after != AfterJob::AnswerSkipped) {
    // The answer is no command: it stays until the front end writes again.
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    EXPECT_EQ(engine.read_flag(), fault.after == AfterJob::AnsweredZero ? "0" : "2");
  }
  expect_serves_requests(dir, engine);
  expect_stops_on_z(engine);
}

INSTANTIATE_TEST_SUITE_P(
    Flag, FlagDuringJob,
    ::testing::Values(
        RunningJobFault{"RewrittenToAcknowledge", [](const ScratchDir&, EngineProcess& e) { e.write_flag("3"); },
                        AfterJob::AnsweredZero, [](const ScratchDir&) {}},
        RunningJobFault{"NewRequest",
                        [](const ScratchDir& d, EngineProcess& e) {
                          write_search_sheets(d, kCyclesOfSecondRun);
                          e.write_flag("1");
                        },
                        AfterJob::ServedAgain, [](const ScratchDir&) {}},
        RunningJobFault{"Deleted", [](const ScratchDir& d, EngineProcess&) { remove_entry(d.file("flag.txt")); },
                        AfterJob::Answered, [](const ScratchDir&) {}},
        RunningJobFault{"ReplacedByDirectory", [](const ScratchDir& d, EngineProcess&) { make_flag_a_directory(d); },
                        AfterJob::AnswerSkipped, [](const ScratchDir& d) { remove_entry(d.file("flag.txt")); }}),
    CaseName());

// ---------------------------------------------------------------------------
// Input files missing or folders: the loader reads an empty grid.

struct InputFault {
  const char* name;
  const char* file;  // the input file taken away
  bool directory;    // a folder in its place, else simply missing
  int job;           // the job of the prescription that is present
};

void PrintTo(const InputFault& fault, std::ostream* out) { *out << fault.name; }

class InputFaults : public ::testing::TestWithParam<InputFault> {};

TEST_P(InputFaults, JobRunsOnAnEmptyGridAndAnswersTwo) {
  const InputFault& fault = GetParam();
  ScratchDir dir;
  if (fault.job == 2) {
    // A curvature job whose settings read as all zero: no iteration, so
    // the report holds its heading and its column header only.
    Lens lens;
    lens.job = 2;
    lens.waves = {587.6};
    lens.weights = {1};
    lens.surfaces = {{optics::kSphere, 0, 10, "", 0, {1}},
                     {optics::kSphere, 0.02, 0, "V", 0, {1.5}},
                     {optics::kSphere, 0, 0, "", 0, {1}}};
    save_prescription(dir, lens);
  } else {
    write_ray_trace_sheet(dir.file("IN_FM.txt"));
  }
  remove_path(dir.file(fault.file));
  if (fault.directory) fs::create_directory(dir.file(fault.file));
  write_file(dir.file("OUT_M.xls"), "previous report");
  EngineProcess engine(dir.path());
  ASSERT_TRUE(engine.wait_for_flag("0"));

  engine.write_flag("1");
  ASSERT_TRUE(engine.wait_for_flag("2"));
  EXPECT_TRUE(stderr_mentions(engine, std::string("\"") + fault.file + "\""));
  const std::string report = read_file(dir.file("OUT_M.xls"));
  if (std::string(fault.file) == "IN_FM.txt") {
    // JOB reads as 0: no job runs and the report is left as it was.
    EXPECT_EQ(report, "previous report");
  } else {
    const std::vector<std::string> lines = report_lines(report);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "No\tE\tXa\tXs\tYa\tYs\t1/R(0)\t");
  }
  engine.write_flag("3");
  ASSERT_TRUE(engine.wait_for_flag("0"));

  if (fault.directory) remove_entry(dir.file(fault.file));
  expect_serves_requests(dir, engine);
  expect_stops_on_z(engine);
}

INSTANTIATE_TEST_SUITE_P(Inputs, InputFaults,
                         ::testing::Values(InputFault{"PrescriptionMissing", "IN_FM.txt", false, 1},
                                           InputFault{"PrescriptionIsDirectory", "IN_FM.txt", true, 1},
                                           InputFault{"SettingsMissing", "IN_FM2.txt", false, 2},
                                           InputFault{"SettingsIsDirectory", "IN_FM2.txt", true, 2}),
                         CaseName());

// ---------------------------------------------------------------------------
// The report cannot be created: the job still runs, nothing is written, the
// answer is "2" and standard error says why.

TEST(ReportFault, ReportIsDirectory) {
  ScratchDir dir;
  write_ray_trace_sheet(dir.file("IN_FM.txt"));
  fs::create_directory(dir.file("OUT_M.xls"));
  EngineProcess engine(dir.path());
  ASSERT_TRUE(engine.wait_for_flag("0"));

  engine.write_flag("1");
  ASSERT_TRUE(engine.wait_for_flag("2"));
  EXPECT_TRUE(stderr_mentions(engine, "\"OUT_M.xls\""));
  EXPECT_TRUE(is_empty_directory(dir.file("OUT_M.xls")));
  engine.write_flag("3");
  ASSERT_TRUE(engine.wait_for_flag("0"));

  remove_entry(dir.file("OUT_M.xls"));
  expect_serves_requests(dir, engine);
  expect_stops_on_z(engine);
}

}  // namespace
