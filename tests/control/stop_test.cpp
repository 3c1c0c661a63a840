// Stopping long jobs: a "Z" written while a job runs stops it at its next
// step, keeps the previous report and ends the engine with status 0; lens-run
// and the engine stop the same way on SIGINT, SIGTERM and SIGHUP; a hard kill
// keeps the previous report too, and its temporary is removed at the next
// start. Each job below would run for hours.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "control/control_fixtures.h"
#include "support/engine_process.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace test_support;

const char kPrevious[] = "previous report";

using control_test::wait_until;

constexpr int kLargestCount = 2147483647;

struct LongJob {
  const char* name;
  std::function<void(const ScratchDir&)> write_sheets;
  bool announced_as_large;  // its report would exceed 100 MB
};

void PrintTo(const LongJob& job, std::ostream* out) { *out << job.name; }

const LongJob kLongJobs[] = {
    {"SpotDiagramOfAHundredThousandRings",
     [](const ScratchDir& dir) {
       Lens lens = control_test::one_plane_lens(1);
       lens.nscan = 100000;
       save_prescription(dir, lens);
     },
     true},
    {"CurvatureJobOfABillionIterations",
     [](const ScratchDir& dir) {
       control_test::write_search_sheets(dir, {2, 0, 0, 1000000000});
     },
     true},
    {"SpacingSearchOfTheLargestCycleCount",
     [](const ScratchDir& dir) {
       control_test::write_search_sheets(dir, {6, kLargestCount, 3, 1});
     },
     true},
    {"OneSpacingSearchOfTheLargestInnerCount",
     [](const ScratchDir& dir) {
       control_test::write_search_sheets(dir, {5, 0, kLargestCount, 1});
     },
     false},
};

// Starts the engine on the folder and has it begin the job there: it has
// begun when it writes its report beside the previous one.
void start_job(const ScratchDir& dir, EngineProcess& engine) {
  ASSERT_TRUE(engine.wait_for_flag("0"));
  engine.write_flag("1");
  ASSERT_TRUE(wait_until([&] { return temporary_exists(dir.file("OUT_M.xls")); }, 30));
}

class StopByFlag : public ::testing::TestWithParam<LongJob> {};

TEST_P(StopByFlag, ZStopsTheJobKeepsThePreviousReportAndEndsTheEngine) {
  ScratchDir dir;
  GetParam().write_sheets(dir);
  write_file(dir.file("OUT_M.xls"), kPrevious);
  EngineProcess engine(dir.path());
  start_job(dir, engine);

  engine.write_flag("Z");
  EXPECT_EQ(engine.wait_for_exit(30), 0);
  EXPECT_EQ(read_file(dir.file("OUT_M.xls")), kPrevious);
  EXPECT_FALSE(temporary_exists(dir.file("OUT_M.xls")));
  EXPECT_EQ(engine.read_flag(), "Z");
  const std::string errors = read_file(engine.stderr_path());
  EXPECT_NE(errors.find("stopped"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("will write a report of about") != std::string::npos, GetParam().announced_as_large) << errors;
}

INSTANTIATE_TEST_SUITE_P(Jobs, StopByFlag, ::testing::ValuesIn(kLongJobs),
                         [](const ::testing::TestParamInfo<LongJob>& param_info) {
                           return std::string(param_info.param.name);
                         });

#ifndef _WIN32

// lens-run started in the background on a folder, its standard error in a file.
class LensRunProcess {
 public:
  LensRunProcess(const std::string& dir, const std::string& stderr_path) {
    pid_ = fork();
    if (pid_ == 0) {
      const int err = open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err >= 0) dup2(err, 2);
      execl(LENS_RUN_PATH, "lens-run", dir.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~LensRunProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The raw wait status.
  int wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }
  void signal(int signal_number) const { kill(pid_, signal_number); }

 private:
  pid_t pid_ = -1;
};

struct StopSignal {
  const char* name;
  int number;
};

void PrintTo(const StopSignal& stop, std::ostream* out) { *out << stop.name; }

class StopBySignal : public ::testing::TestWithParam<StopSignal> {};

TEST_P(StopBySignal, LensRunDropsTheReportAndEndsByTheSignal) {
  ScratchDir dir;
  kLongJobs[0].write_sheets(dir);
  write_file(dir.file("OUT_M.xls"), kPrevious);
  LensRunProcess run(dir.path(), dir.file("err.txt"));
  ASSERT_TRUE(wait_until([&] { return temporary_exists(dir.file("OUT_M.xls")); }, 30));
  run.signal(GetParam().number);
  const int status = run.wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().number) << status;
  EXPECT_EQ(read_file(dir.file("OUT_M.xls")), kPrevious);
  EXPECT_FALSE(temporary_exists(dir.file("OUT_M.xls")));
  EXPECT_NE(read_file(dir.file("err.txt")).find("lens-run: stopped by a signal"), std::string::npos);
}

TEST_P(StopBySignal, TheEngineDropsTheReportAndEndsByTheSignal) {
  ScratchDir dir;
  kLongJobs[0].write_sheets(dir);
  write_file(dir.file("OUT_M.xls"), kPrevious);
  EngineProcess engine(dir.path());
  start_job(dir, engine);
  engine.send_signal(GetParam().number);
  EXPECT_EQ(engine.wait_for_exit(30), -1);  // no exit status: ended by the signal
  EXPECT_FALSE(engine.running());
  EXPECT_EQ(engine.terminating_signal(), GetParam().number);
  EXPECT_EQ(read_file(dir.file("OUT_M.xls")), kPrevious);
  EXPECT_FALSE(temporary_exists(dir.file("OUT_M.xls")));
  EXPECT_EQ(engine.read_flag(), "1");  // no answer
}

INSTANTIATE_TEST_SUITE_P(Signals, StopBySignal,
                         ::testing::Values(StopSignal{"Interrupt", SIGINT}, StopSignal{"Terminate", SIGTERM},
                                           StopSignal{"HangUp", SIGHUP}),
                         [](const ::testing::TestParamInfo<StopSignal>& param_info) {
                           return std::string(param_info.param.name);
                         });

TEST(StopBySignal, AnIdleEngineEndsAtOnce) {
  ScratchDir dir;
  EngineProcess engine(dir.path());
  ASSERT_TRUE(engine.wait_for_flag("0"));
  engine.send_signal(SIGTERM);
  engine.wait_for_exit(30);
  EXPECT_FALSE(engine.running());
  EXPECT_EQ(engine.terminating_signal(), SIGTERM);
  EXPECT_EQ(engine.read_flag(), "0");
}

// A hard kill cannot be caught: the previous report stays all the same (the
// job wrote beside it), and the next engine removes what the killed one left.
TEST(HardKill, KeepsThePreviousReportAndTheNextStartCleansUp) {
  ScratchDir dir;
  kLongJobs[0].write_sheets(dir);
  write_file(dir.file("OUT_M.xls"), kPrevious);
  {
    EngineProcess engine(dir.path());
    start_job(dir, engine);
    engine.send_signal(SIGKILL);
    engine.wait_for_exit(30);
    EXPECT_EQ(engine.terminating_signal(), SIGKILL);
  }
  EXPECT_EQ(read_file(dir.file("OUT_M.xls")), kPrevious);
  EXPECT_TRUE(temporary_exists(dir.file("OUT_M.xls")));

  control_test::write_one_plane_prescription(dir.file("IN_FM.txt"), 4);
  EngineProcess next(dir.path());
  ASSERT_TRUE(next.wait_for_flag("0"));
  EXPECT_FALSE(temporary_exists(dir.file("OUT_M.xls")));
  EXPECT_EQ(read_file(dir.file("OUT_M.xls")), kPrevious);
  next.write_flag("1");
  ASSERT_TRUE(next.wait_for_flag("2"));
  EXPECT_EQ(read_file(dir.file("OUT_M.xls")).rfind("\x94\x67\x92\xB7", 0), 0u);
  next.write_flag("Z");
  EXPECT_EQ(next.wait_for_exit(), 0);
}

#endif

}  // namespace
