/*
 * Exercises the scratch file's writer and reader together, then the reader alone on damaged input.
 * The key distinction is between the end of the file, which returns false, and a broken record,
 * which stops the run with its number.
 */
#include "programs/roughing/entry_file.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/roughing_job.h"
#include "testing/run_stop.h"

namespace kvl::levrough {
namespace {

using testing::Record;

TEST(EntryFile, WrittenAnewAndReadBack) {
  testing::RoughingJob job;
  // Three old records precede a pass of two, so any leftover would show in the byte comparison.
  job.put_tmp("first.tmp", {{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}, {7.0f, 8.0f, 9.0f}});
  {
    EntryWriter out;
    out.put(1.5f, -2.0f, kAtLevel);
    out.put(3.0f, 4.0f, 5.0f);
    out.close();
  }
  EXPECT_EQ(job.tmp_bytes("first.tmp"), testing::framed_file({{1.5f, -2.0f, -99999.0f}, {3.0f, 4.0f, 5.0f}}));
  EntryReader in;
  EntryRecord r;
  ASSERT_TRUE(in.next(r));
  EXPECT_EQ(r.x, 1.5f);
  EXPECT_EQ(r.z, kAtLevel);
  ASSERT_TRUE(in.next(r));
  EXPECT_EQ(r.z, 5.0f);
  EXPECT_FALSE(in.next(r));
  in.close(true);
  EXPECT_FALSE(job.has_tmp("first.tmp"));
}

// Record numbers count from 1 and name the record that failed: one good record before the short
// one gives 2, two before the cut one give 3.
TEST(EntryFile, RecordsThatCannotBeReadStop) {
  const std::string good = testing::framed_record({1.0f, 2.0f, 3.0f});
  const struct {
    const char* what;
    std::string bytes;  // "" : no file
    std::string text;
  } cases[] = {
      {"no file", "", "first.tmp: record 1 cannot be read"},
      {"a bad first byte", "\x4C" + good + "\x82", "first.tmp: record 1 cannot be read"},
      {"a record of two words", "\x4B" + good + testing::framed_record({1.0f, 2.0f}) + "\x82",
       "first.tmp: record 2 cannot be read"},
      {"cut in its third record", "\x4B" + good + good + good.substr(0, 7), "first.tmp: record 3 cannot be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::RoughingJob job;
    if (!c.bytes.empty()) job.job().write(job.job().tmp_rel("first.tmp"), c.bytes);
    testing::expect_run_stop(
        job.job(),
        [] {
          EntryReader in;
          EntryRecord rec;
          while (in.next(rec)) {
          }
        },
        c.text);
    // The reader removes a file only through close(true), which a stopped run never reaches.
    EXPECT_EQ(job.has_tmp("first.tmp"), !c.bytes.empty());  // kept
  }
}

// The file stops right after a complete record, so next returns false instead of stopping the run.
TEST(EntryFile, EndByteMissingAtARecordBoundaryIsTheEnd) {
  testing::RoughingJob job;
  job.put_tmp("first.tmp", {{1.0f, 2.0f, 3.0f}}, false);
  EntryReader in;
  EntryRecord r;
  EXPECT_TRUE(in.next(r));
  EXPECT_FALSE(in.next(r));
}

}  // namespace
}  // namespace kvl::levrough
