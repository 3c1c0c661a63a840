// A file written whole or not at all: what holds the target's name before,
// what a write error or a discard leaves, and that no temporary stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>

#include <unistd.h>

#include <csignal>
#else
#include <process.h>
#endif

#include "platform/file_access.h"
#include "platform/replacing_file.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace test_support;

// The chain stops at the first step that fails; commit is then not reached, and the destructor of
// the local file drops what was written.
bool write_whole(const char* name, const std::string& bytes) {
  platform::ReplacingFile file;
  return file.open(name) && file.write(bytes.data(), bytes.size()) && file.commit();
}

// Only the entries named, nothing else (no temporary) in the folder.
std::vector<std::string> entries(const ScratchDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
  // directory_iterator promises no order, so the names are sorted to make them comparable with a
  // fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

// A state of the folder before the write. Whatever it is, the result must be the same: a regular
// file with the new bytes and no temporary.
struct TargetCase {
  const char* name;
  std::function<void(const ScratchDir&)> prepare;  // what holds "report" before
};

long this_process() {
#ifdef _WIN32
  return static_cast<long>(_getpid());
#else
  return static_cast<long>(getpid());
#endif
}

// The name this process's k-th temporary of "report" would have.
std::string own_temporary(int k) {
  char name[240];
  platform::temporary_name_for("report", this_process(), k, name);
  return name;
}

TEST(ReplacingFile, ReplacesWhateverHoldsTheName) {
  const TargetCase cases[] = {
      {"nothing", [](const ScratchDir&) {}},
      {"a longer file", [](const ScratchDir& d) { write_file(d.file("report"), std::string(5000, 'x')); }},
      {"folders in the place of its first temporaries and of an earlier release's",
       [](const ScratchDir& d) {
         fs::create_directory(d.file(std::string("report") + platform::kTemporarySuffix));
         for (int k = 0; k < 3; ++k) fs::create_directory(d.file(own_temporary(k)));
       }},
#ifndef _WIN32
      {"a link to a file outside",
       [](const ScratchDir& d) {
         write_file(d.file("outside"), "outside");
         fs::create_symlink(d.file("outside"), d.file("report"));
       }},
      {"a dangling link", [](const ScratchDir& d) { fs::create_symlink(d.file("nowhere"), d.file("report")); }},
      {"a FIFO", [](const ScratchDir& d) { ASSERT_EQ(mkfifo(d.file("report").c_str(), 0644), 0); }},
#endif
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    c.prepare(dir);
    const bool had_outside = file_exists(dir.file("outside"));
    dir.enter();
    ASSERT_TRUE(write_whole("report", "new\r\n"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.file("report"))));
    EXPECT_EQ(read_file(dir.file("report")), "new\r\n");
    if (had_outside) {
      EXPECT_EQ(read_file(dir.file("outside")), "outside");
    }
    for (const std::string& entry : entries(dir)) {
      if (entry == "report" || entry == "outside") continue;
      EXPECT_TRUE(fs::is_directory(dir.file(entry))) << entry << " left";  // only the folders made above
    }
  }
}

// Every candidate name taken: the file cannot be written, and the reason
// says so (not "File exists", which would be the temporary's).
// The disk's writing is started chunk by chunk as the bytes come: pieces
// below a chunk, one write across several chunks, an end inside a chunk,
// and a second file by the same writer all arrive byte for byte.
TEST(ReplacingFile, ALargeFileWrittenInPiecesOfEverySizeArrivesWhole) {
  ScratchDir dir;
  dir.enter();
  constexpr std::size_t kChunk = static_cast<std::size_t>(platform::kWritebackChunk);
  std::string bytes(3 * kChunk + kChunk / 2 + 7, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
  const std::size_t pieces[] = {1, 65536, kChunk - 65537, 1, 2 * kChunk + 12345};
  platform::ReplacingFile file;
  for (const char* name : {"report", "second"}) {
    ASSERT_TRUE(file.open(name));
    std::size_t at = 0;
    for (const std::size_t piece : pieces) {
      ASSERT_TRUE(file.write(bytes.data() + at, piece));
      at += piece;
    }
    ASSERT_TRUE(file.write(bytes.data() + at, bytes.size() - at));
    ASSERT_TRUE(file.commit());
    EXPECT_TRUE(read_file(name) == bytes) << name;
  }
  EXPECT_EQ(entries(dir), (std::vector<std::string>{"report", "second"}));
}

TEST(ReplacingFile, EveryNameForTheTemporaryTakenIsAFailure) {
  ScratchDir dir;
  dir.enter();
  write_file("report", "previous");
  for (int k = 0; k < platform::kTemporaryCandidates; ++k) fs::create_directory(own_temporary(k));
  platform::ReplacingFile file;
  EXPECT_FALSE(file.open("report"));
  EXPECT_STREQ(file.reason(), "every name for its temporary is taken");
  EXPECT_EQ(read_file("report"), "previous");
}

TEST(ReplacingFile, AFolderInTheTargetsPlaceIsRefusedBeforeAnythingIsWritten) {
  ScratchDir dir;
  dir.enter();
  fs::create_directory(dir.file("report"));
  platform::ReplacingFile file;
  // The refusal comes from open, not from commit, so a caller learns of it before producing any
  // output.
  EXPECT_FALSE(file.open("report"));
  EXPECT_STRNE(file.reason(), "");
  EXPECT_EQ(entries(dir), std::vector<std::string>{"report"});
  EXPECT_TRUE(fs::is_empty(dir.file("report")));
}

TEST(ReplacingFile, DiscardOrDestructionKeepsThePreviousFile) {
  ScratchDir dir;
  dir.enter();
  write_file("report", "previous");
  {
    platform::ReplacingFile file;
    ASSERT_TRUE(file.open("report"));
    ASSERT_TRUE(file.write("half", 4));
    EXPECT_EQ(read_file("report"), "previous");  // nothing reaches the target before commit
    // The first block gives the file up explicitly, the second by leaving its scope without a
    // commit. Both must end in the same state.
    file.discard();
  }
  {
    platform::ReplacingFile file;
    ASSERT_TRUE(file.open("report"));
    ASSERT_TRUE(file.write("half", 4));
  }
  EXPECT_EQ(read_file("report"), "previous");
  EXPECT_EQ(entries(dir), std::vector<std::string>{"report"});
}

#ifndef _WIN32
// A write that fails (here: the file size limit, as a full disk would) makes
// the commit refuse: the previous file stays, the temporary goes.
TEST(ReplacingFile, AWriteErrorKeepsThePreviousFileAndLeavesNoTemporary) {
  ScratchDir dir;
  dir.enter();
  write_file("report", "previous");
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process. Once it is ignored, a write past the limit fails with an
  // error that the code under test can report.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered; the hard one keeps its value, so the process may raise the
  // soft limit back without privileges.
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  platform::ReplacingFile file;
  const bool opened = file.open("report");
  // 4096 bytes cannot fit under the limit of 1000, so the block cannot be stored whole.
  const std::string block(4096, 'y');
  // Results are kept in variables until the limit and the handler are restored: an ASSERT returns
  // at once, and would leave the tests that follow with the small limit.
  const bool written = opened && file.write(block.data(), block.size());
  // Commit is called although the write failed, because it has to remember that failure and refuse
  // by itself.
  const bool committed = opened && file.commit();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  ASSERT_TRUE(opened);
  EXPECT_FALSE(written);
  EXPECT_FALSE(committed);
  EXPECT_STRNE(file.reason(), "");
  EXPECT_EQ(read_file("report"), "previous");
  EXPECT_EQ(entries(dir), std::vector<std::string>{"report"});
}
#endif

// At start only what a process that is gone left is removed: never a live
// writer's temporary, never a folder.
TEST(ReplacingFile, StaleTemporariesOfProcessesThatAreGoneAreRemovedAtStart) {
  ScratchDir dir;
  dir.enter();
  const long gone = 999999999;  // above every system's process numbers
  const struct {
    std::string name;
    bool folder;
    bool stays;
  } cases[] = {
      {"OUT_M.xls.lens-tmp", false, false},  // an earlier release's
      {"OUT_M.xls." + std::to_string(gone) + "-0.lens-tmp", false, false},
      {"OUT_FM.txt." + std::to_string(gone) + "-3.lens-tmp", false, false},
      {"OUT_M.xls." + std::to_string(gone) + "-0.lens-old", false, false},
      {"image.tsv." + std::to_string(gone) + "-1.lens-tmp", true, true},  // a folder stays
      {"OUT_M.xls.lens-tmp.txt", false, true},                            // not a temporary's name
#ifndef _WIN32
      {"OUT_M.xls." + std::to_string(static_cast<long>(getppid())) + "-0.lens-tmp", false, true},  // alive
#endif
  };
  for (const auto& c : cases) {
    if (c.folder) {
      fs::create_directory(c.name);
    } else {
      write_file(c.name, "left");
    }
  }
  platform::remove_stale_temporaries();
  for (const auto& c : cases) EXPECT_EQ(fs::exists(fs::symlink_status(c.name)), c.stays) << c.name;
  platform::remove_stale_temporaries();  // nothing more: nothing happens
}

// The previous file leaves by a second name before the rename and is
// removed later; the target is whole at every moment.
TEST(ReplacingFile, APreviousFileSetAsideIsRemovedLater) {
  ScratchDir dir;
  dir.enter();
  const std::string previous(100000, 'p');
  write_file("report", previous);
  platform::ReplacingFile file;
  file.set_previous_aside();
  ASSERT_TRUE(file.open("report"));
  ASSERT_TRUE(file.write("new", 3));
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(read_file("report"), "new");
  EXPECT_TRUE(temporary_exists(dir.file("report")));  // the old one, by its second name
  platform::remove_set_aside_files();
  EXPECT_EQ(entries(dir), std::vector<std::string>{"report"});
}

TEST(SingleByte, WrittenByRenameAndReadBack) {
  ScratchDir dir;
  dir.enter();
  EXPECT_TRUE(platform::write_single_byte("flag", '0'));
  unsigned char byte = 0;
  // Filled by the same call that reads the byte, so that the stamp and the value can be matched to
  // one version of the file.
  platform::FileStamp first;
  ASSERT_EQ(platform::read_first_byte("flag", byte, &first), platform::FirstByte::Value);
  EXPECT_EQ(byte, '0');
  EXPECT_TRUE(first.exists);
  EXPECT_TRUE(platform::write_single_byte("flag", '2'));
  platform::FileStamp second;
  ASSERT_EQ(platform::read_first_byte("flag", byte, &second), platform::FirstByte::Value);
  EXPECT_EQ(byte, '2');
  // Both versions are one byte long, so their size cannot tell them apart; the stamp has to rest
  // on something else.
  EXPECT_NE(first, second);  // a replacement is a new version
  EXPECT_EQ(second, platform::stamp_file("flag"));
  // The temporary used for the rename must be gone after both writes.
  EXPECT_EQ(entries(dir), std::vector<std::string>{"flag"});
}

TEST(SingleByte, AFolderInItsPlaceIsReportedWithTheReason) {
  ScratchDir dir;
  dir.enter();
  fs::create_directory("flag");
  const char* reason = "";
  EXPECT_FALSE(platform::write_single_byte("flag", '0', &reason));
  EXPECT_STRNE(reason, "");
  // A failed write must not have removed the folder to make room for the file.
  EXPECT_TRUE(fs::is_directory("flag"));
}

}  // namespace
