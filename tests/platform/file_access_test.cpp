// Reading only regular files: a FIFO, a device, a folder or a link to one is
// refused at once with the reason, never waited on; a link to a regular file
// is read through.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/file_access.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace test_support;

// One kind of directory entry and the outcome expected of it, shared by both ways of reading:
// opening the file and fetching its first byte.
struct InputCase {
  const char* name;
  std::function<void(const ScratchDir&)> make;  // makes "input"
  bool readable;
};

TEST(RegularFilesOnly, EachKindOfEntryIsReadOrRefusedAtOnce) {
  const InputCase cases[] = {
      {"a regular file", [](const ScratchDir& d) { write_file(d.file("input"), "1abc"); }, true},
      {"missing", [](const ScratchDir&) {}, false},
      {"a folder", [](const ScratchDir& d) { fs::create_directory(d.file("input")); }, false},
#ifndef _WIN32
      {"a link to a regular file",
       [](const ScratchDir& d) {
         write_file(d.file("real"), "1abc");
         fs::create_symlink(d.file("real"), d.file("input"));
       },
       true},
      {"a FIFO without a writer", [](const ScratchDir& d) { ASSERT_EQ(mkfifo(d.file("input").c_str(), 0644), 0); },
       false},
      {"a link to /dev/zero", [](const ScratchDir& d) { fs::create_symlink("/dev/zero", d.file("input")); }, false},
      {"a link to a folder", [](const ScratchDir& d) { fs::create_directory_symlink(d.path(), d.file("input")); },
       false},
#endif
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    c.make(dir);
    // The functions under test are given the bare name "input", so the scratch folder has to be
    // the current one before they are called.
    dir.enter();

    const char* reason = "";
    std::FILE* file = platform::open_for_reading("input", &reason);
    EXPECT_EQ(file != nullptr, c.readable) << reason;
    if (file != nullptr) {
      unsigned char buffer[16];
      bool failed = false;
      // Both readable cases hold "1abc", so 4 bytes in a buffer of 16 show that reading stopped at
      // the end of the file and not at a full buffer.
      EXPECT_EQ(platform::read_bytes(file, buffer, sizeof buffer, failed), 4u);
      EXPECT_FALSE(failed);
      platform::close_file(file);
    } else {
      EXPECT_STRNE(reason, "");
    }

    unsigned char byte = 0;
    // Cleared again, because the text left by the refused open would otherwise satisfy the check
    // on the reason below.
    reason = "";
    const platform::FirstByte first = platform::read_first_byte("input", byte, nullptr, &reason);
    // A missing entry counts as Unreadable too; Empty is kept for a file that opens but holds
    // nothing.
    EXPECT_EQ(first, c.readable ? platform::FirstByte::Value : platform::FirstByte::Unreadable);
    if (c.readable) {
      EXPECT_EQ(byte, '1');
    } else {
      EXPECT_STRNE(reason, "");
    }
  }
}

TEST(RegularFilesOnly, AnEmptyFileHasNoFirstByte) {
  ScratchDir dir;
  write_file(dir.file("input"), "");
  dir.enter();
  // A marker that no read could have produced from an empty file: finding it unchanged shows that
  // the output is left alone when there is no byte.
  unsigned char byte = 'q';
  EXPECT_EQ(platform::read_first_byte("input", byte), platform::FirstByte::Empty);
  EXPECT_EQ(byte, 'q');
}

TEST(FileStamp, ARewriteOrAReplacementIsAnotherVersion) {
  ScratchDir dir;
  dir.enter();
  EXPECT_FALSE(platform::stamp_file("flag").exists);
  write_file(dir.file("flag"), "1");
  const platform::FileStamp first = platform::stamp_file("flag");
  EXPECT_TRUE(first.exists);
  EXPECT_EQ(first, platform::stamp_file("flag"));
  // Going from one byte to two makes the stamps differ even if both writes fall within one tick of
  // the file system's clock.
  write_file(dir.file("flag"), "12");  // in place, another size
  EXPECT_NE(first, platform::stamp_file("flag"));
  // Taken anew after the rewrite, so that the last comparison tests the rename alone.
  const platform::FileStamp second = platform::stamp_file("flag");
  write_file(dir.file("other"), "1");
  fs::rename(dir.file("other"), dir.file("flag"));  // replaced by a rename
  EXPECT_NE(second, platform::stamp_file("flag"));
}

}  // namespace
