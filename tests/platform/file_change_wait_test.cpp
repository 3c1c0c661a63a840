// Waiting for the flag file to change: a rename into place or a rewrite ends
// the wait early; without a change the wait lasts its time and says so.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/file_change_wait.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace test_support;

// Waits with a long timeout while another thread changes the folder after a
// moment; true when the wait ended by a change, not by its timeout.
template <typename Change>
bool woken_by(const ScratchDir& dir, Change change) {
  platform::FileChangeWait wait("flag.txt");
  if (!wait.notifies()) return true;  // nothing to test: plain sleeps
  std::thread changer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    change(dir);
  });
  const bool woken = wait.wait(30000);
  changer.join();
  return woken;
}

TEST(FileChangeWait, ARenameIntoPlaceOrARewriteEndsTheWait) {
  ScratchDir dir;
  dir.enter();
  write_file(dir.file("flag.txt"), "0");
  EXPECT_TRUE(woken_by(dir, [](const ScratchDir& d) {
    write_file(d.file("flag.tmp"), "1");
    fs::rename(d.file("flag.tmp"), d.file("flag.txt"));
  }));
  EXPECT_TRUE(woken_by(dir, [](const ScratchDir& d) { write_file(d.file("flag.txt"), "3"); }));
  EXPECT_TRUE(woken_by(dir, [](const ScratchDir& d) { fs::remove(d.file("flag.txt")); }));
}

TEST(FileChangeWait, WithoutAChangeTheWaitTimesOut) {
  ScratchDir dir;
  dir.enter();
  write_file(dir.file("flag.txt"), "0");
  platform::FileChangeWait wait("flag.txt");
  EXPECT_FALSE(wait.wait(30));
}

#ifdef __linux__
TEST(FileChangeWait, OtherFilesOfTheFolderDoNotEndTheWait) {
  ScratchDir dir;
  dir.enter();
  platform::FileChangeWait wait("flag.txt");
  ASSERT_TRUE(wait.notifies());
  write_file(dir.file("OUT_M.xls"), "report");
  EXPECT_FALSE(wait.wait(50));
}

TEST(FileChangeWait, AChangeBeforeTheWaitIsNotLost) {
  ScratchDir dir;
  dir.enter();
  platform::FileChangeWait wait("flag.txt");
  ASSERT_TRUE(wait.notifies());
  write_file(dir.file("flag.txt"), "1");
  EXPECT_TRUE(wait.wait(30000));
}
#endif

}  // namespace
