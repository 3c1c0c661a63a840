// The command loop run in this process on a thread, with each way of waiting
// between commands: the handshake is the same whichever way it waits.
#include <gtest/gtest.h>

#include <thread>

#include "control/command_loop.h"
#include "control/control_fixtures.h"
#include "support/test_support.h"

namespace {

using namespace test_support;

// Each test runs once per way of waiting, with the mode as its parameter, and both modes must show
// the same flag sequence: "0" at start, "2" after "1", "0" after "3".
class CommandLoopWait : public ::testing::TestWithParam<control::FlagWait> {};

TEST_P(CommandLoopWait, ServesEachCommandAndEndsAtZ) {
  ScratchDir dir;
  dir.enter();
  control_test::write_one_plane_prescription(dir.file("IN_FM.txt"), 1);
  int status = -1;
  // The loop works in the current folder, so the folder is entered and the prescription written
  // before the thread starts.
  std::thread loop([&status] { status = control::run_command_loop_with_period(50, GetParam()); });
  const auto flag_is = [&dir](const char* content) {
    return control_test::wait_until([&] { return read_file(dir.file("flag.txt")) == content; }, 5);
  };
  // These checks are EXPECT, not ASSERT: an early return would destroy a thread that is still
  // joinable, which calls std::terminate.
  EXPECT_TRUE(flag_is("0"));
  write_file(dir.file("flag.txt"), "1");
  EXPECT_TRUE(flag_is("2"));
  EXPECT_TRUE(file_exists(dir.file("OUT_M.xls")));
  write_file(dir.file("flag.txt"), "3");
  EXPECT_TRUE(flag_is("0"));
  write_file(dir.file("flag.txt"), "Z");
  loop.join();
  // Read only after the join, which orders the thread's write before this read.
  EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(Waits, CommandLoopWait,
                         ::testing::Values(control::FlagWait::ChangeNotification, control::FlagWait::PollingOnly),
                         [](const ::testing::TestParamInfo<control::FlagWait>& wait) {
                           return wait.param == control::FlagWait::PollingOnly ? std::string("PollingOnly")
                                                                               : std::string("ChangeNotification");
                         });

}  // namespace
