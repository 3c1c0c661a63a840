// The command line of the engine and of lens-run: --help and --version
// touch no file, a folder argument serves that folder, anything else is a
// wrong call: one line naming the argument, then the usage.
#include <gtest/gtest.h>

#include "control/control_fixtures.h"
#include "support/engine_process.h"
#include "support/test_support.h"

namespace {

using namespace test_support;

struct ConsoleCase {
  const char* arguments;
  int status;
  // The word TOOL stands for the name of the program under test. An empty text matches whatever is
  // printed, as a comparison over zero characters is equal.
  const char* stdout_start;  // what standard output begins with
  bool stderr_empty;
};

TEST(EngineCommandLine, InformationAndUsageTouchNoFile) {
  const ConsoleCase cases[] = {
      {"--help", 0, "usage: TOOL", true}, {"-h", 0, "usage: TOOL", true}, {"--version", 0, "TOOL 1.", true},
      {"--verbose", 2, "", false},        {"a b", 2, "", false},
  };
  const struct {
    const char* name;
    const char* path;
  } tools[] = {{"lens-engine", LENS_ENGINE_PATH}, {"lens-run", LENS_RUN_PATH}};
  for (const auto& tool : tools) {
    for (const ConsoleCase& c : cases) {
      SCOPED_TRACE(std::string(tool.name) + " " + c.arguments);
      // Each pair of program and arguments gets its own folder, so files left by one run cannot
      // affect the checks of the next.
      ScratchDir dir;
      dir.enter();
      const int status = run_program(tool.path, c.arguments, dir.file("out.txt"), dir.file("err.txt"));
      EXPECT_EQ(status, c.status);
      std::string start = c.stdout_start;
      // "TOOL 1." becomes "lens-run 1." for lens-run. The test for npos is needed because replace
      // throws when its position lies past the end.
      if (start.find("TOOL") != std::string::npos) start.replace(start.find("TOOL"), 4, tool.name);
      const std::string out = read_file(dir.file("out.txt"));
      EXPECT_EQ(out.compare(0, start.size(), start), 0) << out;
      const std::string err = read_file(dir.file("err.txt"));
      EXPECT_EQ(err.empty(), c.stderr_empty) << err;
      if (!c.stderr_empty) {
        // With "a b" the complaint is about the second argument, since one plain argument is a
        // folder to serve.
        const std::string argument = c.arguments[0] == '-' ? c.arguments : "b";
        EXPECT_EQ(err.rfind(std::string(tool.name) + ": ", 0), 0u) << err;
        EXPECT_NE(err.find("\"" + argument + "\""), std::string::npos) << err;
        // The leading newline demands that the usage starts a line of its own after the message.
        EXPECT_NE(err.find("\nusage: " + std::string(tool.name)), std::string::npos) << err;
      }
      EXPECT_FALSE(file_exists(dir.file("flag.txt")));
      EXPECT_FALSE(file_exists(dir.file("OUT_M.xls")));
    }
  }
}

TEST(EngineCommandLine, FolderThatCannotBeEnteredNamesTheReason) {
  ScratchDir dir;
  dir.enter();
  const int status = run_program(LENS_ENGINE_PATH, "no-such-folder", dir.file("out.txt"), dir.file("err.txt"));
  EXPECT_EQ(status, 2);
  const std::string err = read_file(dir.file("err.txt"));
  // The text stops at the colon because the system's wording of the reason can differ between
  // platforms.
  EXPECT_NE(err.find("lens-engine: cannot enter \"no-such-folder\": "), std::string::npos) << err;
  EXPECT_FALSE(file_exists(dir.file("flag.txt")));
}

}  // namespace

namespace {

TEST(EngineCommandLine, FolderArgumentServesThatFolder) {
  ScratchDir dir;
  test_support::write_file(dir.file("flag.txt"), "1");  // stale: discarded as at a normal start
  control_test::write_one_plane_prescription(dir.file("IN_FM.txt"), 1);
  EngineProcess engine(dir.path(), true);
  // Wait for "0" before writing the request: a "1" written earlier could be discarded along with
  // the stale one.
  ASSERT_TRUE(engine.wait_for_flag("0"));
  engine.write_flag("1");
  ASSERT_TRUE(engine.wait_for_flag("2"));
  // The "2" marks the end of the job, so the report is looked for only now.
  EXPECT_TRUE(file_exists(dir.file("OUT_M.xls")));
  engine.write_flag("Z");
  EXPECT_EQ(engine.wait_for_exit(), 0);
}

}  // namespace
