// No command is lost to an answer: a "Z" or a new "1" written at any moment
// around a job's end, by each kind of writer a front end may be, is acted on
// once. Each trial starts an engine, asks for a short job and writes the
// second command after a random delay drawn around the job's length.
//
// LENS_RACE_TRIALS sets the trials per writer and command (default 8); the
// robustness suite runs hundreds.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include "control/control_fixtures.h"
#include "support/engine_process.h"
#include "support/test_support.h"

namespace {

using namespace test_support;
using Clock = std::chrono::steady_clock;

enum class Writer { InPlace, TruncateThenWrite, Rename };

const char* writer_name(Writer writer) {
  switch (writer) {
    case Writer::InPlace: return "in place";
    case Writer::TruncateThenWrite: return "truncate then write";
    case Writer::Rename: return "rename";
  }
  return "";
}

// Writes `command` into the flag as that kind of front end does.
void write_command(const ScratchDir& dir, Writer writer, char command) {
  const std::string flag = dir.file("flag.txt");
  switch (writer) {
    case Writer::InPlace: {
      const int descriptor = ::open(flag.c_str(), O_WRONLY | O_CREAT, 0666);
      ASSERT_GE(descriptor, 0);
      ASSERT_EQ(::write(descriptor, &command, 1), 1);
      ::close(descriptor);
      break;
    }
    case Writer::TruncateThenWrite: {  // as a spreadsheet macro's "Open ... For Output"
      std::FILE* file = std::fopen(flag.c_str(), "wb");
      ASSERT_NE(file, nullptr);
      std::fputc(command, file);
      std::fclose(file);
      break;
    }
    case Writer::Rename: {
      const std::string beside = dir.file("flag.front-end");
      write_file(beside, std::string(1, command));
      ASSERT_EQ(std::rename(beside.c_str(), flag.c_str()), 0);
      break;
    }
  }
}

int trials() {
  const char* text = std::getenv("LENS_RACE_TRIALS");
  const int count = text != nullptr ? std::atoi(text) : 8;
  return count > 0 ? count : 8;
}

// The first job: a spot diagram of a few thousand rays, a few milliseconds.
void write_first_job(const ScratchDir& dir) {
  Lens lens = control_test::one_plane_lens(1);
  lens.nscan = 40;
  prescription_sheet(lens).save(dir.file("IN_FM.txt"));
}

// The second job: fans of job 4 with NSCAN above its limit, so that every
// run of it says one line: the lines count its runs.
Lens second_job() {
  Lens lens = control_test::one_plane_lens(4);
  lens.nscan = 51;
  return lens;
}
constexpr const char* kSecondJobLine = "NSCAN 51 is above";

// The report of the second job, made by lens-run; empty when it failed.
std::string second_job_report() {
  ScratchDir reference;
  save_prescription(reference, second_job());
  if (run_lens_run(reference.path()) != 0) return "";
  return read_file(reference.file("OUT_M.xls"));
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// How long the first job takes from "1" to "2", measured once.
double first_job_milliseconds() {
  static double measured = -1;
  if (measured >= 0) return measured;
  ScratchDir dir;
  write_first_job(dir);
  EngineProcess engine(dir.path());
  EXPECT_TRUE(engine.wait_for_flag("0"));
  const Clock::time_point start = Clock::now();
  engine.write_flag("1");
  EXPECT_TRUE(engine.wait_for_flag("2"));
  measured = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  engine.write_flag("Z");
  engine.wait_for_exit();
  return measured;
}

class CommandRace : public ::testing::TestWithParam<Writer> {};

// An engine ends about a second after "Z": the trials run several at a time.
TEST_P(CommandRace, AStopWrittenAroundAJobsEndEndsTheEngine) {
  const Writer writer = GetParam();
  const double job = first_job_milliseconds();
  constexpr int kAtOnce = 8;
  std::atomic<int> next{0};
  std::atomic<int> lost{0};
  std::mutex report;
  std::string failures;
  const auto run = [&] {
    for (int trial = next++; trial < trials(); trial = next++) {
      std::mt19937_64 random(20270101 + 1000 * static_cast<int>(writer) + trial);
      const double wait = std::uniform_real_distribution<double>(0, 2 * job + 2)(random);
      ScratchDir dir;
      write_first_job(dir);
      EngineProcess engine(dir.path());
      if (!engine.wait_for_flag("0")) continue;
      engine.write_flag("1");
      std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(wait));
      write_command(dir, writer, 'Z');
      if (engine.wait_for_exit(15) != 0) {
        ++lost;
        std::lock_guard<std::mutex> hold(report);
        failures += "trial " + std::to_string(trial) + ": \"Z\" written " + std::to_string(wait) + " ms after \"1\"\n";
      }
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kAtOnce; ++t) threads.emplace_back(run);
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(lost.load(), 0) << writer_name(writer) << " (the job takes " << job << " ms), lost:\n" << failures;
}

// One engine serves every trial: the first job, then at a random moment the
// second sheet and a new "1". The first "2" read after the new "1" must
// bring the second job's report.
TEST_P(CommandRace, ANewRequestWrittenAroundAJobsEndIsServedOnce) {
  const Writer writer = GetParam();
  const double job = first_job_milliseconds();
  std::mt19937_64 random(20270202 + static_cast<int>(writer));
  std::uniform_real_distribution<double> delay(0, 2 * job + 2);
  const std::string second_report = second_job_report();
  ASSERT_FALSE(second_report.empty());
  ScratchDir dir;
  EngineProcess engine(dir.path());
  ASSERT_TRUE(engine.wait_for_flag("0"));
  std::size_t served = 0;
  for (int trial = 0; trial < trials(); ++trial) {
    write_first_job(dir);
    engine.write_flag("1");
    const double wait = delay(random);
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(wait));
    // The front end puts the new sheet in place, then asks again.
    const std::string sheet = dir.file("IN_FM.new");
    prescription_sheet(second_job()).save(sheet);
    ASSERT_EQ(std::rename(sheet.c_str(), dir.file("IN_FM.txt").c_str()), 0);
    write_command(dir, writer, '1');
    const std::string context = std::string(writer_name(writer)) + ", trial " + std::to_string(trial) +
                                ": \"1\" written " + std::to_string(wait) + " ms after the first (the job takes " +
                                std::to_string(job) + " ms)";
    ASSERT_TRUE(engine.wait_for_flag("2", 15)) << context;
    EXPECT_TRUE(read_file(dir.file("OUT_M.xls")) == second_report) << context << ": the earlier report came back";
    // The second sheet runs once for the new "1", and once more when the
    // first "1" was read after the sheet was replaced; never a third time.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(engine.read_flag(), "2") << context;
    const std::size_t runs = count_of(read_file(engine.stderr_path()), kSecondJobLine);
    EXPECT_TRUE(runs == served + 1 || runs == served + 2)
        << context << ": the second sheet ran " << runs - served << " times";
    served = runs;
    if (::testing::Test::HasFailure()) break;
  }
  engine.write_flag("Z");
  EXPECT_EQ(engine.wait_for_exit(), 0);
}

// One "1" written while the engine is idle is served once, by every kind of
// writer: the flag's stamp is taken after its byte is read, so a write that
// lands between the two is not seen as a second request.
TEST_P(CommandRace, ARequestWrittenOnceIsServedOnce) {
  const Writer writer = GetParam();
  ScratchDir dir;
  save_prescription(dir, second_job());
  EngineProcess engine(dir.path());
  ASSERT_TRUE(engine.wait_for_flag("0"));
  for (int trial = 0; trial < trials(); ++trial) {
    write_command(dir, writer, '1');
    ASSERT_TRUE(engine.wait_for_flag("2", 15)) << writer_name(writer) << ", trial " << trial;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(count_of(read_file(engine.stderr_path()), kSecondJobLine), static_cast<std::size_t>(trial + 1))
        << writer_name(writer) << ", trial " << trial << ": served more than once";
  }
  engine.write_flag("Z");
  EXPECT_EQ(engine.wait_for_exit(), 0);
}

#ifdef __linux__
// The race made certain: the engine runs under strace with every rename it
// makes held back 300 ms, and the "Z" is written while its answer waits in
// that rename. The "Z" must end the engine all the same. Skipped where
// strace is not installed.
TEST_P(CommandRace, AStopWrittenWhileTheAnswerIsHeldBackEndsTheEngine) {
  const Writer writer = GetParam();
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  ScratchDir dir;
  control_test::write_one_plane_prescription(dir.file("IN_FM.txt"), 1);
  write_file(dir.file("OUT_M.xls"), "previous report");
  const std::string command =
      "strace -f -qq -o /dev/null -e trace=rename,renameat,renameat2 "
      "-e inject=rename,renameat,renameat2:delay_enter=300000 \"" +
      std::string(LENS_ENGINE_PATH) + "\" \"" + dir.path() + "\" </dev/null >/dev/null 2>\"" + dir.path() +
      ".strace-err\"";
  std::atomic<int> status{-1};
  std::thread engine([&] {
    const int raw = std::system(command.c_str());
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  });
  const auto flag_is = [&](const char* text) {
    return control_test::wait_until(
        [&] { return file_exists(dir.file("flag.txt")) && read_file(dir.file("flag.txt")) == text; }, 20);
  };
  ASSERT_TRUE(flag_is("0"));
  write_file(dir.file("flag.new"), "1");
  ASSERT_EQ(std::rename(dir.file("flag.new").c_str(), dir.file("flag.txt").c_str()), 0);
  // The report is in place: the engine is now on its way to the answer,
  // whose rename is held back.
  ASSERT_TRUE(control_test::wait_until([&] { return read_file(dir.file("OUT_M.xls")) != "previous report"; }, 20));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  write_command(dir, writer, 'Z');
  const bool ended = control_test::wait_until([&] { return status.load() >= 0; }, 20);
  if (!ended) {
    write_file(dir.file("flag.new"), "Z");  // let it end now
    std::rename(dir.file("flag.new").c_str(), dir.file("flag.txt").c_str());
  }
  engine.join();
  remove_path(dir.path() + ".strace-err");
  EXPECT_TRUE(ended) << writer_name(writer) << ": the \"Z\" written during the held-back answer was lost";
  EXPECT_EQ(status.load(), 0);
}

// The answer's window made certain: every renameat2 of the engine (the
// flag's answer) is held back 300 ms, and the new sheet and a new "1" are
// written while the answer to the first "1" waits in it. A front end that
// polls the flag from then on must never see "2" with the earlier report.
TEST_P(CommandRace, ANewRequestWrittenWhileTheAnswerIsHeldBackNeverSeesTheEarlierReport) {
  const Writer writer = GetParam();
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  const std::string second_report = second_job_report();
  ASSERT_FALSE(second_report.empty());
  ScratchDir dir;
  write_first_job(dir);
  write_file(dir.file("OUT_M.xls"), "previous report");
  const std::string command =
      "strace -f -qq -o /dev/null -e trace=renameat2 -e inject=renameat2:delay_enter=300000 \"" +
      std::string(LENS_ENGINE_PATH) + "\" \"" + dir.path() + "\" </dev/null >/dev/null 2>\"" + dir.path() +
      ".strace-err\"";
  std::atomic<int> status{-1};
  std::thread engine([&] {
    const int raw = std::system(command.c_str());
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  });
  const auto flag_text = [&] { return file_exists(dir.file("flag.txt")) ? read_file(dir.file("flag.txt")) : ""; };
  ASSERT_TRUE(control_test::wait_until([&] { return flag_text() == "0"; }, 20));
  write_file(dir.file("flag.new"), "1");
  ASSERT_EQ(std::rename(dir.file("flag.new").c_str(), dir.file("flag.txt").c_str()), 0);
  // The first report is in place: the answer to the first "1" is on its way.
  ASSERT_TRUE(control_test::wait_until([&] { return read_file(dir.file("OUT_M.xls")) != "previous report"; }, 20));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::string sheet = dir.file("IN_FM.new");
  prescription_sheet(second_job()).save(sheet);
  ASSERT_EQ(std::rename(sheet.c_str(), dir.file("IN_FM.txt").c_str()), 0);
  std::atomic<bool> polling{true};
  std::atomic<int> stale{0};
  std::thread front_end([&] {
    while (polling) {
      if (flag_text() == "2" && read_file(dir.file("OUT_M.xls")) != second_report) ++stale;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  write_command(dir, writer, '1');
  const bool answered = control_test::wait_until(
      [&] { return flag_text() == "2" && read_file(dir.file("OUT_M.xls")) == second_report; }, 20);
  polling = false;
  front_end.join();
  write_file(dir.file("flag.new"), "Z");
  std::rename(dir.file("flag.new").c_str(), dir.file("flag.txt").c_str());
  engine.join();
  remove_path(dir.path() + ".strace-err");
  EXPECT_TRUE(answered) << writer_name(writer) << ": the new \"1\" was not answered with its report";
  EXPECT_EQ(stale.load(), 0) << writer_name(writer) << ": \"2\" was read with the earlier report";
  EXPECT_EQ(status.load(), 0);
}
#endif

INSTANTIATE_TEST_SUITE_P(Writers, CommandRace,
                         ::testing::Values(Writer::InPlace, Writer::TruncateThenWrite, Writer::Rename),
                         [](const ::testing::TestParamInfo<Writer>& param_info) {
                           switch (param_info.param) {
                             case Writer::InPlace: return std::string("InPlace");
                             case Writer::TruncateThenWrite: return std::string("TruncateThenWrite");
                             case Writer::Rename: return std::string("Rename");
                           }
                           return std::string();
                         });

}  // namespace

#endif
