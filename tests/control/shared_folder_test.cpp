// The folder shared with the front end: one engine per folder, an answer that
// cannot be written does not make a command run again, entries that are not
// regular files are refused without blocking or replaced (never written
// through), and lens-run's exit status says whether it wrote a report.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif
#ifdef __linux__
#include <sys/mount.h>
#endif

#include "control/control_fixtures.h"
#include "platform/replacing_file.h"
#include "support/engine_process.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace test_support;

const char kPrevious[] = "previous report";

std::string text_of(const std::string& path) { return file_exists(path) ? read_file(path) : ""; }

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

bool is_ray_trace_report(const std::string& report) {
  return report.rfind(
             "\x94\x67\x92\xB7"
             "1",
             0) == 0;
}

// lens-run on `dir`; its status, with its standard error in `errors`.
int lens_run(const ScratchDir& dir, std::string& errors) {
  const std::string err = dir.path() + ".run-err";
  const int status = run_program(LENS_RUN_PATH, "\"" + dir.path() + "\"", dir.path() + ".run-out", err);
  errors = text_of(err);
  remove_path(err);
  remove_path(dir.path() + ".run-out");
  return status;
}

TEST(OneEnginePerFolder, ASecondEngineAndLensRunAreRefusedAtOnce) {
  ScratchDir dir;
  control_test::write_one_plane_prescription(dir.file("IN_FM.txt"), 1);
  write_file(dir.file("OUT_M.xls"), kPrevious);
  EngineProcess first(dir.path());
  ASSERT_TRUE(first.wait_for_flag("0"));

  // The same folder reached by a folder argument: refused, status 3.
  const int status = run_program(LENS_ENGINE_PATH, "\"" + dir.path() + "\"", dir.path() + ".out", dir.path() + ".err");
  const std::string errors = text_of(dir.path() + ".err");
  remove_path(dir.path() + ".out");
  remove_path(dir.path() + ".err");
  EXPECT_EQ(status, 3) << errors;
  EXPECT_NE(errors.find("lens-engine: the folder \""), std::string::npos) << errors;
  EXPECT_NE(errors.find(fs::path(dir.path()).filename().string() + "\" is served by another"), std::string::npos)
      << errors;
  EXPECT_EQ(first.read_flag(), "0");  // the second one wrote nothing

  std::string run_errors;
  EXPECT_EQ(lens_run(dir, run_errors), 3) << run_errors;
  EXPECT_NE(run_errors.find("lens-run: the folder"), std::string::npos) << run_errors;
  EXPECT_EQ(read_file(dir.file("OUT_M.xls")), kPrevious);

  // The first engine is not disturbed, and the folder is free after it.
  first.write_flag("1");
  ASSERT_TRUE(first.wait_for_flag("2"));
  first.write_flag("Z");
  EXPECT_EQ(first.wait_for_exit(), 0);
  EXPECT_EQ(lens_run(dir, run_errors), 0) << run_errors;
}

#ifndef _WIN32
// One engine per folder whatever the lock file is or becomes: with an engine
// serving the folder, lens-run is refused (status 3, nothing written) when
// the lock file was, before the engine started, or became while it runs,
// any of these; alone in the folder, lens-run serves it and leaves no lock
// file behind.
struct LockCase {
  const char* name;
  std::function<void(const ScratchDir&)> before;  // before the engine starts
  std::function<void(const ScratchDir&)> during;  // while it runs
};

TEST(OneEnginePerFolder, WhateverTheLockFileIsOrBecomes) {
  const auto folder = [](const ScratchDir& d) { fs::create_directory(d.file("lens-engine.lock")); };
  const auto fifo = [](const ScratchDir& d) { ASSERT_EQ(mkfifo(d.file("lens-engine.lock").c_str(), 0644), 0); };
  const auto link = [](const ScratchDir& d) {
    write_file(d.path() + ".outside-lock", "");
    fs::create_symlink(d.path() + ".outside-lock", d.file("lens-engine.lock"));
  };
  const auto stale = [](const ScratchDir& d) { write_file(d.file("lens-engine.lock"), "left by a crash"); };
  const auto gone = [](const ScratchDir& d) { remove_path(d.file("lens-engine.lock")); };
  const auto nothing = [](const ScratchDir&) {};
  const LockCase cases[] = {
      {"no lock file", nothing, nothing},
      {"a stale lock file", stale, nothing},
      {"a folder", folder, nothing},
      {"a FIFO", fifo, nothing},
      {"a link outside", link, nothing},
      {"deleted while the engine runs", nothing, gone},
      {"deleted, then a folder", nothing, [&](const ScratchDir& d) { gone(d), folder(d); }},
      {"deleted, then a new file", nothing, [&](const ScratchDir& d) { gone(d), stale(d); }},
  };
  for (const LockCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    control_test::write_one_plane_prescription(dir.file("IN_FM.txt"), 1);
    write_file(dir.file("OUT_M.xls"), kPrevious);
    c.before(dir);
    {
      EngineProcess engine(dir.path());
      ASSERT_TRUE(engine.wait_for_flag("0"));
      c.during(dir);
      std::string errors;
      EXPECT_EQ(lens_run(dir, errors), 3) << errors;
      EXPECT_NE(errors.find("is served by another"), std::string::npos) << errors;
      EXPECT_EQ(read_file(dir.file("OUT_M.xls")), kPrevious);
      engine.write_flag("Z");
      EXPECT_EQ(engine.wait_for_exit(), 0);
      EXPECT_EQ(text_of(engine.stderr_path()), "");
    }
    std::string errors;
    EXPECT_EQ(lens_run(dir, errors), 0) << errors;
    EXPECT_EQ(errors, "");
    // A lock file of its own is removed at the end; anything else stays.
    const fs::file_status left = fs::symlink_status(dir.file("lens-engine.lock"));
    EXPECT_FALSE(fs::is_regular_file(left));
    remove_path(dir.path() + ".outside-lock");
  }
}
#endif

// Folders where temporaries of an earlier release or of another process
// would go do not silence the engine: each writer's temporaries are its own.
TEST(HostileTemporaries, FoldersInATemporarysPlaceChangeNothing) {
  ScratchDir dir;
  control_test::write_one_plane_prescription(dir.file("IN_FM.txt"), 1);
  for (const char* name :
       {"flag.txt.lens-tmp", "OUT_M.xls.lens-tmp", "flag.txt.1-0.lens-tmp", "OUT_M.xls.1-0.lens-tmp"}) {
    fs::create_directory(dir.file(name));
  }
  EngineProcess engine(dir.path());
  ASSERT_TRUE(engine.wait_for_flag("0"));
  engine.write_flag("1");
  ASSERT_TRUE(engine.wait_for_flag("2"));
  EXPECT_TRUE(is_ray_trace_report(read_file(dir.file("OUT_M.xls"))));
  engine.write_flag("Z");
  EXPECT_EQ(engine.wait_for_exit(), 0);
  EXPECT_EQ(text_of(engine.stderr_path()), "");
  EXPECT_TRUE(fs::is_directory(dir.file("flag.txt.lens-tmp")));  // what is not a stale file stays
}

// The engine cannot write the flag (every name its temporary could take is
// held by a folder, as in a folder it may not write in, even for an
// administrator): a new "1" is served once, not again at every poll, and
// the failure is told once, naming the flag, not the temporary.
TEST(UnwritableFlag, ACommandRunsOnceUntilTheFlagChanges) {
  ScratchDir dir;
  control_test::write_one_plane_prescription(dir.file("IN_FM.txt"), 1);
  EngineProcess engine(dir.path());
  ASSERT_TRUE(engine.wait_for_flag("0"));
  std::vector<std::string> taken;
  for (int k = 0; k < platform::kTemporaryCandidates; ++k) {
    char name[240];
    platform::temporary_name_for("flag.txt", engine.process_id(), k, name);
    taken.push_back(dir.file(name));
    fs::create_directory(taken.back());
  }

  engine.write_flag("1");  // the front end can still replace it
  ASSERT_TRUE(control_test::wait_until([&] { return file_exists(dir.file("OUT_M.xls")); }));
  EXPECT_TRUE(is_ray_trace_report(read_file(dir.file("OUT_M.xls"))));
  ASSERT_TRUE(control_test::wait_until(
      [&] { return text_of(engine.stderr_path()).find("cannot write \"2\"") != std::string::npos; }));
  remove_path(dir.file("OUT_M.xls"));
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  EXPECT_FALSE(file_exists(dir.file("OUT_M.xls"))) << "the same request ran again";
  const std::string errors = text_of(engine.stderr_path());
  EXPECT_EQ(count_of(errors, "cannot write \"2\" to \"flag.txt\": every name for its temporary is taken"), 1u)
      << errors;

  for (const std::string& name : taken) remove_path(name);
  engine.write_flag("Z");
  EXPECT_EQ(engine.wait_for_exit(), 0);
}

#ifndef _WIN32

// What stands in the place of a file the engine writes is replaced by the
// rename; whatever a link pointed to stays untouched.
struct WrittenEntry {
  const char* name;
  const char* file;  // "flag.txt" or "OUT_M.xls"
  std::function<void(const ScratchDir&)> make;
};

void PrintTo(const WrittenEntry& entry, std::ostream* out) { *out << entry.name; }

void link_outside(const ScratchDir& d, const char* file) {
  write_file(d.path() + ".outside", "outside");
  fs::create_symlink(d.path() + ".outside", d.file(file));
}

class WrittenEntries : public ::testing::TestWithParam<WrittenEntry> {};

TEST_P(WrittenEntries, AreReplacedNotWrittenThrough) {
  const WrittenEntry& entry = GetParam();
  ScratchDir dir;
  control_test::write_one_plane_prescription(dir.file("IN_FM.txt"), 1);
  entry.make(dir);
  EngineProcess engine(dir.path());
  // Reading a FIFO would block this test, not the engine: wait for the
  // engine's "0" to replace it first.
  control_test::wait_until([&] { return fs::is_regular_file(fs::symlink_status(dir.file("flag.txt"))); });
  ASSERT_TRUE(engine.wait_for_flag("0"));
  engine.write_flag("1");
  ASSERT_TRUE(engine.wait_for_flag("2"));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.file(entry.file))));
  EXPECT_TRUE(is_ray_trace_report(read_file(dir.file("OUT_M.xls"))));
  if (file_exists(dir.path() + ".outside")) {
    EXPECT_EQ(read_file(dir.path() + ".outside"), "outside");
    remove_path(dir.path() + ".outside");
  }
  engine.write_flag("Z");
  EXPECT_EQ(engine.wait_for_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Folder, WrittenEntries,
    ::testing::Values(
        WrittenEntry{"FlagLinkedOutside", "flag.txt", [](const ScratchDir& d) { link_outside(d, "flag.txt"); }},
        WrittenEntry{"FlagIsAFifo", "flag.txt",
                     [](const ScratchDir& d) { ASSERT_EQ(mkfifo(d.file("flag.txt").c_str(), 0644), 0); }},
        WrittenEntry{"ReportLinkedOutside", "OUT_M.xls", [](const ScratchDir& d) { link_outside(d, "OUT_M.xls"); }},
        WrittenEntry{"ReportLinkedToDevice", "OUT_M.xls",
                     [](const ScratchDir& d) { fs::create_symlink("/dev/null", d.file("OUT_M.xls")); }},
        WrittenEntry{"ReportIsAFifo", "OUT_M.xls",
                     [](const ScratchDir& d) { ASSERT_EQ(mkfifo(d.file("OUT_M.xls").c_str(), 0644), 0); }}),
    [](const ::testing::TestParamInfo<WrittenEntry>& param_info) { return std::string(param_info.param.name); });

// An input that is not a regular file is refused with one line, without
// waiting on it; the job reads an empty sheet in its place.
struct ReadEntry {
  const char* name;
  const char* file;
  std::function<void(const std::string&)> make;  // at this path
};

void PrintTo(const ReadEntry& entry, std::ostream* out) { *out << entry.name; }

class ReadEntries : public ::testing::TestWithParam<ReadEntry> {};

TEST_P(ReadEntries, AreRefusedWithoutBlocking) {
  const ReadEntry& entry = GetParam();
  ScratchDir dir;
  control_test::write_search_sheets(dir, {2, 0, 0, 0});
  remove_path(dir.file(entry.file));
  entry.make(dir.file(entry.file));
  write_file(dir.file("OUT_M.xls"), kPrevious);

  std::string errors;
  const bool prescription = std::string(entry.file) == "IN_FM.txt";
  // Without a prescription no job runs (status 4); without settings job 2
  // writes its heading and column header (status 0).
  EXPECT_EQ(lens_run(dir, errors), prescription ? 4 : 0) << errors;
  EXPECT_NE(errors.find(std::string("lens-run: cannot open \"") + entry.file + "\""), std::string::npos) << errors;
  EXPECT_NE(errors.find("not a regular file"), std::string::npos) << errors;
  if (prescription) {
    EXPECT_EQ(read_file(dir.file("OUT_M.xls")), kPrevious);
  } else {
    EXPECT_EQ(report_lines(read_file(dir.file("OUT_M.xls"))).size(), 2u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Folder, ReadEntries,
    ::testing::Values(ReadEntry{"PrescriptionIsAFifo", "IN_FM.txt",
                                [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
                      ReadEntry{"PrescriptionLinkedToDevZero", "IN_FM.txt",
                                [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
                      ReadEntry{"SettingsIsAFifo", "IN_FM2.txt",
                                [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
                      ReadEntry{"SettingsLinkedToDevZero", "IN_FM2.txt",
                                [](const std::string& p) { fs::create_symlink("/dev/zero", p); }}),
    [](const ::testing::TestParamInfo<ReadEntry>& param_info) { return std::string(param_info.param.name); });

#endif

#ifdef __linux__
// A full disk: a tmpfs of 64 KiB mounted on a scratch folder takes the start
// of a report of a few megabytes, then refuses. The previous report stays
// whole, no temporary is left, and lens-run says why and exits 4.
class SmallTmpfs {
 public:
  explicit SmallTmpfs(const std::string& path) : path_(path) {
    mounted_ = geteuid() == 0 && mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k") == 0;
    if (!mounted_) why_ = geteuid() != 0 ? "needs root" : std::strerror(errno);
  }
  ~SmallTmpfs() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }

 private:
  std::string path_;
  bool mounted_ = false;
  std::string why_;
};

TEST(FullDisk, KeepsThePreviousReportWholeAndSaysWhy) {
  ScratchDir dir;
  SmallTmpfs disk(dir.path());
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs: " << disk.why();
  Lens lens = control_test::one_plane_lens(1);  // about 31,000 spot rows
  lens.nscan = 100;
  save_prescription(dir, lens);
  const std::string previous(20000, 'p');
  write_file(dir.file("OUT_M.xls"), previous);

  std::string errors;
  EXPECT_EQ(lens_run(dir, errors), 4) << errors;
  EXPECT_NE(errors.find("lens-run: cannot write \"OUT_M.xls\": " + std::string(std::strerror(ENOSPC))),
            std::string::npos)
      << errors;
  EXPECT_EQ(read_file(dir.file("OUT_M.xls")), previous);
  EXPECT_FALSE(temporary_exists(dir.file("OUT_M.xls")));
}

// A file size limit (ulimit -f) is a write error, not a signal that ends
// the program: lens-run keeps the previous report, says why in one line and
// exits 4; the engine answers "2" with the previous report kept. Neither
// leaves a temporary.
TEST(FileSizeLimit, IsTheWriteErrorPath) {
  ScratchDir dir;
  Lens lens = control_test::one_plane_lens(1);  // a report of about 1.5 MB
  lens.nscan = 100;
  save_prescription(dir, lens);
  write_file(dir.file("OUT_M.xls"), kPrevious);
  const std::string err = dir.path() + ".err";
  const int status = std::system(("ulimit -f 100; \"" + std::string(LENS_RUN_PATH) + "\" \"" + dir.path() +
                                  "\" </dev/null >/dev/null 2>\"" + err + "\"")
                                     .c_str());
  const std::string errors = text_of(err);
  remove_path(err);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal: " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 4) << errors;
  EXPECT_EQ(errors, "lens-run: cannot write \"OUT_M.xls\": " + std::string(std::strerror(EFBIG)) +
                        "; the previous report is kept\n");
  EXPECT_EQ(read_file(dir.file("OUT_M.xls")), kPrevious);
  EXPECT_FALSE(temporary_exists(dir.file("OUT_M.xls")));

  // The engine, started under the same limit by a shell.
  const std::string engine_err = dir.path() + ".engine-err";
  const std::string command = "ulimit -f 100; exec \"" + std::string(LENS_ENGINE_PATH) + "\" \"" + dir.path() +
                              "\" </dev/null >/dev/null 2>\"" + engine_err + "\"";
  std::thread engine([&] { std::system(command.c_str()); });
  ASSERT_TRUE(control_test::wait_until([&] { return text_of(dir.file("flag.txt")) == "0"; }));
  write_file(dir.file("flag.new"), "1");
  std::rename(dir.file("flag.new").c_str(), dir.file("flag.txt").c_str());
  EXPECT_TRUE(control_test::wait_until([&] { return text_of(dir.file("flag.txt")) == "2"; }, 30));
  write_file(dir.file("flag.new"), "Z");
  std::rename(dir.file("flag.new").c_str(), dir.file("flag.txt").c_str());
  engine.join();
  const std::string engine_errors = text_of(engine_err);
  remove_path(engine_err);
  EXPECT_NE(engine_errors.find("lens-engine: cannot write \"OUT_M.xls\": " + std::string(std::strerror(EFBIG))),
            std::string::npos)
      << engine_errors;
  EXPECT_EQ(read_file(dir.file("OUT_M.xls")), kPrevious);
  EXPECT_FALSE(temporary_exists(dir.file("OUT_M.xls")));
}

// The served folder deleted, then made again under the same name: the
// engine notices, says so once and ends (status 5); a "Z" in the new
// folder would never reach it.
TEST(DeletedFolder, TheEngineSaysSoAndEnds) {
  ScratchDir parent;
  const std::string served = parent.file("served");
  fs::create_directory(served);
  EngineProcess engine(served);
  ASSERT_TRUE(engine.wait_for_flag("0"));
  const std::string errors_path = engine.stderr_path();
  fs::remove_all(served);
  fs::create_directory(served);
  EXPECT_EQ(engine.wait_for_exit(10), 5);
  EXPECT_NE(text_of(errors_path).find("lens-engine: the folder \"" + served + "\" was deleted or replaced"),
            std::string::npos)
      << text_of(errors_path);
}

// A read-only folder that holds no lock file: it is locked all the same
// (the lock is on the folder), the report's line names the folder's own
// reason (not the missing lock file's), and no report is written.
TEST(ReadOnlyFolder, TheLockAndTheReportNameTheReason) {
  ScratchDir dir;
  SmallTmpfs disk(dir.path());
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs: " << disk.why();
  control_test::write_one_plane_prescription(dir.file("IN_FM.txt"), 1);
  ASSERT_EQ(mount("tmpfs", dir.path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0) << std::strerror(errno);

  std::string errors;
  EXPECT_EQ(lens_run(dir, errors), 4) << errors;
  const std::string reason = std::strerror(EROFS);
  EXPECT_EQ(errors.find("cannot lock"), std::string::npos) << errors;  // the folder itself is locked
  EXPECT_NE(errors.find("lens-run: cannot create \"OUT_M.xls\": " + reason), std::string::npos) << errors;
  EXPECT_EQ(errors.find(std::strerror(ENOENT)), std::string::npos) << errors;
}
#endif

// lens-run's exit statuses, each with one line saying why.
struct RunCase {
  const char* name;
  std::function<void(const ScratchDir&)> prepare;
  int status;
  const char* says;  // a part of standard error; "" for nothing at all
};

TEST(LensRunStatus, SaysWhetherItWroteAReport){
    const RunCase cases[] = {
        {"a report written",
         [](const ScratchDir& d) { control_test::write_one_plane_prescription(d.file("IN_FM.txt"), 1); }, 0, ""},
        {"no prescription", [](const ScratchDir&) {}, 4, "lens-run: no report written: JOB 0"},
        {"a folder where the lock file belongs",
         [](const ScratchDir& d) {
           control_test::write_one_plane_prescription(d.file("IN_FM.txt"), 1);
           fs::create_directory(d.file("lens-engine.lock"));
         },
#ifdef _WIN32
         // Windows locks the lock file, held unshareable: a folder in its place
         // in a folder that can be written is refused.
         3, "lens-run: cannot lock \"lens-engine.lock\""},
#else
         0, ""},  // the lock is on the folder itself
#endif
        {"job 7", [](const ScratchDir& d) { control_test::write_one_plane_prescription(d.file("IN_FM.txt"), 7); }, 4,
         "lens-run: no report written: JOB 7"},
        {"report is a folder",
         [](const ScratchDir& d) {
           control_test::write_one_plane_prescription(d.file("IN_FM.txt"), 1);
           fs::create_directory(d.file("OUT_M.xls"));
         },
         4, "lens-run: cannot create \"OUT_M.xls\": "},
    };
for (const RunCase& c : cases) {
  SCOPED_TRACE(c.name);
  ScratchDir dir;
  c.prepare(dir);
  std::string errors;
  EXPECT_EQ(lens_run(dir, errors), c.status) << errors;
  if (*c.says == '\0') {
    EXPECT_EQ(errors, "");
  } else {
    EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
  }
}
}  // namespace

// Wrong calls: status 2, one line naming the argument, the usage, nothing run.
TEST(LensRunStatus, WrongCallsRunNothing) {
  const struct {
    const char* options;
    const char* says;
  } cases[] = {
      {"--threads 0", "lens-run: --threads takes a whole number from 1 to 1024"},
      {"--threads 2x", "lens-run: --threads takes a whole number from 1 to 1024"},
      {"--plain --threads 2", "lens-run: --plain and --threads N are one choice, given once"},
      {"--threads 2 --plain", "lens-run: --plain and --threads N are one choice, given once"},
      {"--plain --plain", "lens-run: --plain and --threads N are one choice, given once"},
      {"--verbose", "lens-run: unknown option \"--verbose\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    ScratchDir dir;
    control_test::write_one_plane_prescription(dir.file("IN_FM.txt"), 1);
    const int status = run_program(LENS_RUN_PATH, std::string(c.options) + " \"" + dir.path() + "\"", dir.file("out"),
                                   dir.file("err"));
    EXPECT_EQ(status, 2);
    const std::string err = read_file(dir.file("err"));
    EXPECT_EQ(err.rfind(c.says, 0), 0u) << err;
    EXPECT_NE(err.find("\nusage: lens-run"), std::string::npos) << err;
    EXPECT_FALSE(file_exists(dir.file("OUT_M.xls")));
  }
}

TEST(LensRunStatus, AFolderThatCannotBeEnteredNamesTheReason) {
  ScratchDir dir;
  const int status = run_program(LENS_RUN_PATH, "\"" + dir.file("missing") + "\"", dir.file("out"), dir.file("err"));
  EXPECT_EQ(status, 2);
  EXPECT_NE(read_file(dir.file("err")).find("lens-run: cannot enter \"" + dir.file("missing") + "\": "),
            std::string::npos)
      << read_file(dir.file("err"));
}

}  // namespace
