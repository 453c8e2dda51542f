/*
 * Exercises the platform's file layer on real files in a per-test job directory. The tests write
 * through a Stream, close it, and then compare the bytes that job.read finds on disk, so they
 * check what reached the file and not just the return values. Others force write failures through
 * set_write_faults, or call the free functions for listing, creating, renaming and removing.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "testing/job_dir.h"

namespace kvl::platform {
namespace {

class FilesTest : public ::testing::Test {
 protected:
  // Write faults are set by a free function, not on one stream, so they would carry over into the
  // next test. TearDown also runs when a failed ASSERT leaves the test body early.
  void TearDown() override { clear_write_faults(); }
  kvl::testing::JobDir job;
};

TEST_F(FilesTest, BackslashNamesOpenTheSameFile) {
  job.write("zone/sub/a.txt", "hello");
  const std::string name = job.root() + "\\zone\\sub\\a.txt";
  EXPECT_EQ(host_path(name), job.path("zone/sub/a.txt"));
  Stream s;
  ASSERT_TRUE(s.open(name, OpenMode::read));
  char buf[8] = {};
  // Asking for 8 bytes of a 5-byte file gives a short count and sets end of file, which is not a
  // failure.
  EXPECT_EQ(s.read(buf, sizeof buf), 5u);
  EXPECT_EQ(std::string(buf, 5), "hello");
  EXPECT_TRUE(s.at_eof());
  EXPECT_FALSE(s.failed());
}

TEST_F(FilesTest, OpenModes) {
  const std::string name = job.path("f.bin");
  Stream s;
  EXPECT_FALSE(s.open(name, OpenMode::read));        // missing
  EXPECT_FALSE(s.open(name, OpenMode::read_write));  // missing
  ASSERT_TRUE(s.open(name, OpenMode::write_truncate));
  ASSERT_TRUE(s.write_all("abcdef"));
  // Read back through the same stream after a seek.
  ASSERT_TRUE(s.seek(2));
  EXPECT_EQ(s.get(), 'c');
  // A write after a read lands at the logical position.
  ASSERT_TRUE(s.write_all("XY"));
  // The seek to 2 and one get leave the position at 3; "XY" fills offsets 3 and 4, so the position
  // is 5 and the 'f' there survives.
  EXPECT_EQ(s.tell(), 5);
  ASSERT_TRUE(s.close());
  EXPECT_EQ(job.read("f.bin"), "abcXYf");

  ASSERT_TRUE(s.open(name, OpenMode::append));
  ASSERT_TRUE(s.write_all("gh"));
  ASSERT_TRUE(s.close());
  EXPECT_EQ(job.read("f.bin"), "abcXYfgh");

  ASSERT_TRUE(s.open(name, OpenMode::read_write));
  // The file holds the 8 bytes "abcXYfgh", so two back from the end is offset 6: 'Z' replaces 'g',
  // and cutting to 7 bytes drops 'h'.
  ASSERT_TRUE(s.seek(-2, Whence::end));
  ASSERT_TRUE(s.write_all("Z"));
  ASSERT_TRUE(s.truncate(7));
  EXPECT_EQ(s.size(), 7);
  ASSERT_TRUE(s.close());
  EXPECT_EQ(job.read("f.bin"), "abcXYfZ");
}

TEST_F(FilesTest, LargeReadsAndWritesCrossTheBuffer) {
  std::string data(300000, '\0');
  // Since 7 is odd, the pattern runs through all 256 byte values before it repeats, including zero
  // and line ends.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  Stream s;
  ASSERT_TRUE(s.open(job.path("big"), OpenMode::write_truncate));
  for (std::size_t i = 0; i < data.size(); i += 1000) ASSERT_TRUE(s.write_all(data.data() + i, 1000));
  ASSERT_TRUE(s.close());
  ASSERT_TRUE(s.open(job.path("big"), OpenMode::read));
  std::string back(data.size(), '\0');
  EXPECT_EQ(s.read(back.data(), back.size()), data.size());
  EXPECT_EQ(back, data);
}

TEST_F(FilesTest, ShortWriteIsReported) {
  set_write_faults({.byte_budget = 4, .fail_flush = false, .name_suffix = "out.txt"});
  Stream s;
  ASSERT_TRUE(s.open(job.path("out.txt"), OpenMode::write_truncate));
  // Six bytes against a budget of four: the count tells how many were taken, and those four still
  // reach the file.
  EXPECT_EQ(s.write("abcdef", 6), 4u);
  EXPECT_TRUE(s.failed());
  EXPECT_FALSE(s.close());  // the lost bytes are reported again at close
  EXPECT_EQ(job.read("out.txt"), "abcd");
}

TEST_F(FilesTest, DiskFullAtCloseIsReported) {
  set_write_faults({.byte_budget = -1, .fail_flush = true, .name_suffix = ""});
  Stream s;
  ASSERT_TRUE(s.open(job.path("full.txt"), OpenMode::write_truncate));
  EXPECT_TRUE(s.write_all("data"));  // buffered
  EXPECT_FALSE(s.flush());
  EXPECT_FALSE(s.close());
}

TEST_F(FilesTest, FaultsApplyOnlyToMatchingNames) {
  set_write_faults({.byte_budget = 0, .fail_flush = true, .name_suffix = "zone.inf"});
  Stream s;
  ASSERT_TRUE(s.open(job.path("other.txt"), OpenMode::write_truncate));
  // With a budget of 0 the first byte would be refused if the name matched.
  EXPECT_TRUE(s.write_all("fine"));
  EXPECT_TRUE(s.close());
}

TEST_F(FilesTest, ListingIsCompleteWithoutDotEntries) {
  std::vector<std::string> want;
  for (int i = 0; i < 300; ++i) {
    want.push_back("f" + std::to_string(i));
    job.write("zone/list/" + want.back(), "");
  }
  job.mkdir("zone/list/subdir");
  want.push_back("subdir");
  auto names = list_directory(job.path("zone/list"));
  ASSERT_TRUE(names.has_value());
  // Directory order is not fixed, so both lists are sorted; the exact comparison then also rejects
  // any "." or ".." entry.
  std::sort(names->begin(), names->end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(*names, want);
  EXPECT_FALSE(list_directory(job.path("nothing")).has_value());
}

TEST_F(FilesTest, StatCreateRemoveRename) {
  const std::string a = job.path("a"), b = job.path("b");
  Stream s;
  EXPECT_EQ(create_exclusive(a, s), CreateResult::ok);
  ASSERT_TRUE(s.write_all("1"));
  ASSERT_TRUE(s.close());
  EXPECT_EQ(create_exclusive(a, s), CreateResult::exists);
  // A missing parent directory must not be mistaken for an existing file.
  EXPECT_EQ(create_exclusive(job.path("no/dir/x"), s), CreateResult::other);

  job.write("b", "old");
  EXPECT_TRUE(rename_file(a, b));  // replaces its target
  EXPECT_FALSE(file_exists(a));
  EXPECT_EQ(job.read("b"), "1");
  EXPECT_TRUE(set_modified_time(b, 1000000000));
  auto info = stat_file(b);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->modified, 1000000000);
  EXPECT_FALSE(info->is_directory);
  EXPECT_TRUE(stat_file(job.zone())->is_directory);
  EXPECT_TRUE(remove_file(b));
  EXPECT_FALSE(remove_file(b));

  EXPECT_EQ(make_directory(job.path("d")), MkdirResult::ok);
  EXPECT_EQ(make_directory(job.path("d")), MkdirResult::exists);
  EXPECT_EQ(make_directory(job.path("x/y")), MkdirResult::other);
  Stream dir;
  EXPECT_FALSE(dir.open(job.path("d"), OpenMode::read));  // a directory is not a file
  EXPECT_TRUE(current_directory().has_value());
}

}  // namespace
}  // namespace kvl::platform
