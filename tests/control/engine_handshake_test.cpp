// The real engine driven through "flag.txt" from another process, as the
// spreadsheet drives it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "control/control_fixtures.h"
#include "support/engine_process.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace test_support;

void sleep_seconds(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

void write_prescription(const std::string& path, int job) { control_test::write_one_plane_prescription(path, job); }

TEST(EngineHandshake, StaleRequestAtStartIsDiscarded) {
  ScratchDir dir;
  write_prescription(dir.file("IN_FM.txt"), 1);
  write_file(dir.file("flag.txt"), "1");
  EngineProcess engine(dir.path());
  ASSERT_TRUE(engine.wait_for_flag("0"));
  sleep_seconds(1.5);
  EXPECT_EQ(engine.read_flag(), "0");
  EXPECT_FALSE(file_exists(dir.file("OUT_M.xls")));
  engine.write_flag("Z");
  EXPECT_EQ(engine.wait_for_exit(), 0);
}

TEST(EngineHandshake, FullExchangeAndStop) {
  ScratchDir dir;
  write_prescription(dir.file("IN_FM.txt"), 1);
  EngineProcess engine(dir.path());
  ASSERT_TRUE(engine.wait_for_flag("0"));

  // "1" followed by more text counts as "1".
  engine.write_flag("1\r\n");
  ASSERT_TRUE(engine.wait_for_flag("2"));
  EXPECT_TRUE(file_exists(dir.file("OUT_M.xls")));

  // "3" is answered by "0", and again.
  engine.write_flag("3");
  ASSERT_TRUE(engine.wait_for_flag("0"));
  engine.write_flag("3");
  ASSERT_TRUE(engine.wait_for_flag("0"));

  // Contents that are no command stay as they are. The engine sees each
  // change at once, so a short look shows what it did with it.
  for (const char* idle : {"", "2", "0", "z", "x"}) {
    engine.write_flag(idle);
    sleep_seconds(0.3);
    EXPECT_EQ(engine.read_flag(), idle) << "flag content \"" << idle << "\"";
  }

  // "Z": nothing is written and the engine ends with status 0.
  engine.write_flag("Z");
  EXPECT_EQ(engine.wait_for_exit(), 0);
  EXPECT_EQ(engine.read_flag(), "Z");
}

// A front end that writes the flag in place: the engine may see the file
// empty first (no command), then the character, which it serves.
TEST(EngineHandshake, AFlagWrittenInPlaceInTwoStepsIsServed) {
  ScratchDir dir;
  write_prescription(dir.file("IN_FM.txt"), 1);
  EngineProcess engine(dir.path());
  ASSERT_TRUE(engine.wait_for_flag("0"));
  for (const char* command : {"1", "3"}) {
    write_file(dir.file("flag.txt"), "");
    sleep_seconds(0.1);
    EXPECT_TRUE(engine.running());
    write_file(dir.file("flag.txt"), command);
    ASSERT_TRUE(engine.wait_for_flag(std::string(command) == "1" ? "2" : "0")) << command;
  }
  EXPECT_TRUE(file_exists(dir.file("OUT_M.xls")));
  engine.write_flag("Z");
  EXPECT_EQ(engine.wait_for_exit(), 0);
}

TEST(EngineHandshake, JobNumbersWithoutJobAnswerTwoAndLeaveReport) {
  ScratchDir dir;
  write_file(dir.file("OUT_M.xls"), "previous report");
  EngineProcess engine(dir.path());
  ASSERT_TRUE(engine.wait_for_flag("0"));
  for (int job : {0, 7, -1}) {
    write_prescription(dir.file("IN_FM.txt"), job);
    engine.write_flag("1");
    ASSERT_TRUE(engine.wait_for_flag("2")) << "JOB " << job;
    EXPECT_EQ(read_file(dir.file("OUT_M.xls")), "previous report") << "JOB " << job;
    engine.write_flag("3");
    ASSERT_TRUE(engine.wait_for_flag("0"));
  }
  engine.write_flag("Z");
  EXPECT_EQ(engine.wait_for_exit(), 0);
}

TEST(EngineHandshake, TwoRequestsInARowReadThePrescriptionEachTime) {
  ScratchDir dir;
  EngineProcess engine(dir.path());
  ASSERT_TRUE(engine.wait_for_flag("0"));
  write_prescription(dir.file("IN_FM.txt"), 1);
  engine.write_flag("1");
  ASSERT_TRUE(engine.wait_for_flag("2"));
  const std::string first = read_file(dir.file("OUT_M.xls"));
  EXPECT_FALSE(first.empty());

  write_prescription(dir.file("IN_FM.txt"), 4);
  engine.write_flag("1");
  ASSERT_TRUE(engine.wait_for_flag("2"));
  const std::string second = read_file(dir.file("OUT_M.xls"));
  EXPECT_NE(first, second);
  EXPECT_EQ(second.rfind("\x94\x67\x92\xB7", 0), 0u);  // job 4 begins with its wavelength heading
  engine.write_flag("Z");
  EXPECT_EQ(engine.wait_for_exit(), 0);
}

// The reference sequences: every step fed in order to one engine process.
TEST(EngineHandshake, GoldenSequencesOnOneProcess) {
  ASSERT_TRUE(fs::is_directory(LENS_GOLDEN_DIR)) << "the reference cases belong to the repository";
  int sequences = 0;
  for (const auto& entry : fs::directory_iterator(LENS_GOLDEN_DIR)) {
    if (!entry.is_directory() || !fs::exists(entry.path() / "01")) continue;
    ++sequences;
    SCOPED_TRACE(entry.path().filename().string());
    ScratchDir dir;
    EngineProcess engine(dir.path());
    ASSERT_TRUE(engine.wait_for_flag("0"));
    std::vector<fs::path> steps;
    for (const auto& step : fs::directory_iterator(entry.path())) {
      if (step.is_directory()) steps.push_back(step.path());
    }
    std::sort(steps.begin(), steps.end());
    for (const fs::path& step : steps) {
      SCOPED_TRACE(step.filename().string());
      copy_file((step / "IN_FM.txt").string(), dir.file("IN_FM.txt"));
      if (fs::exists(step / "IN_FM2.txt")) {
        copy_file((step / "IN_FM2.txt").string(), dir.file("IN_FM2.txt"));
      } else {
        remove_path(dir.file("IN_FM2.txt"));
      }
      engine.write_flag("1");
      ASSERT_TRUE(engine.wait_for_flag("2", 60));
      if (fs::exists(step / "expected_OUT_M.xls")) {
        EXPECT_EQ(read_file(dir.file("OUT_M.xls")), read_file((step / "expected_OUT_M.xls").string()));
      }
      engine.write_flag("3");
      ASSERT_TRUE(engine.wait_for_flag("0"));
    }
    engine.write_flag("Z");
    EXPECT_EQ(engine.wait_for_exit(), 0);
  }
  EXPECT_GT(sequences, 0) << "no reference sequence found";
}

}  // namespace
