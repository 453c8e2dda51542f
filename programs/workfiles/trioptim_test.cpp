/*
 * Tests the sort of the pass order file optimiz.tmp by level and then zone, which also drops the
 * group-end records. Most tests write a framed file, run sort_pass_order and compare the file's
 * bytes with what is expected: the sorted records, or the old bytes where the sort fails or
 * declines. The fixture's level table sets which levels are in range. next_pass_record is also
 * called directly to show the checks made on each record as it is read, and the last test covers
 * how trioptim ends the run on a failure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/files.h"
#include "programs/workfiles/passorder.h"
#include "programs/workfiles/reader.h"
#include "programs/workfiles/test_job.h"
#include "testing/run_stop.h"

namespace kvl::workfiles {
namespace {

using testing::framed_file;
using testing::Record;


class Trioptim : public WorkFilesTest {
 protected:
  // Nine levels: a record of level 9 is in range, one of level 10 is refused.
  LevelTable levels = levels_down_to(9);
};

TEST_F(Trioptim, LevelThenZoneWithoutGroupEnds) {
  struct Case {
    const char* what;
    std::vector<PassRecord> in, out;
  };
  // Among equal keys the record read later comes first: groups 7, 8, 9 of level 1, zone 2 come out
  // as 9, 8, 7. Levels of 1000 and more count as group ends whatever their zone and group hold, so
  // even -5 there is no error.
  const Case cases[] = {
      {"zones of two levels", {{2, 1, 5}, {1, 3, 5}, kGroupEndRecord, {1, 1, 6}}, {{1, 1, 6}, {1, 3, 5}, {2, 1, 5}}},
      {"equal keys: the later first, k kept",
       {{1, 2, 7}, {1, 2, 8}, {1, 1, 3}, {1, 2, 9}},
       {{1, 1, 3}, {1, 2, 9}, {1, 2, 8}, {1, 2, 7}}},
      {"every kind of group end goes",
       {{1000, 0, 0}, {5, 0, 3}, {9990, 1, 1}, {4, 99, 999}, {2147483647, -5, -5}},
       {{4, 99, 999}, {5, 0, 3}}},
      {"zone 99 stays below the next level", {{2, 0, 0}, {1, 99, 0}}, {{1, 99, 0}, {2, 0, 0}}},
      {"group ends only", {kGroupEndRecord, kGroupEndRecord}, {}},
      {"no record", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put("optimiz.tmp", framed_file(pass_records({})));
    std::vector<Record> in;
    for (const PassRecord& r : c.in) in.push_back({r.level, r.zone, r.group});
    put("optimiz.tmp", framed_file(in));
    const Outcome o = sort_pass_order(levels);
    EXPECT_TRUE(o.is_done()) << o.failure;
    std::vector<Record> out;
    for (const PassRecord& r : c.out) out.push_back({r.level, r.zone, r.group});
    EXPECT_EQ(get("optimiz.tmp"), framed_file(out));
    // The sort must leave no other file behind.
    EXPECT_EQ(files(), std::vector<std::string>{"optimiz.tmp"});
  }
  put("optimiz.tmp", framed_file(pass_records({{2, 1, 5}, {1, 3, 5}, kGroupEndRecord, {1, 1, 6}})));
  ASSERT_TRUE(sort_pass_order(levels).is_done());
  // Three of the four records remain. Each takes 14 bytes, three 4-byte values and 2 bytes of
  // framing, between one byte at the start of the file and one at its end: 44 in all.
  EXPECT_EQ(get("optimiz.tmp").size(), 1u + 3u * 14u + 1u);
}

TEST_F(Trioptim, TenThousandRecordsAtMost) {
  std::vector<Record> records;
  // Level and zone together repeat every 900 records, so many keys are equal; i and i + 900 differ
  // in their group, which makes the order among them visible.
  for (int i = 0; i < kTrioptimRecords; ++i) records.push_back({9 - i % 9, i % 100, i % 1000});
  // The group end comes on top of a full table and must not count towards the limit.
  records.push_back(pass_records({kGroupEndRecord})[0]);
  put("optimiz.tmp", framed_file(records));
  ASSERT_TRUE(sort_pass_order(levels).is_done());
  // The order worked out apart: by key, the later record first among equal keys.
  std::vector<int> order(kTrioptimRecords);
  for (int i = 0; i < kTrioptimRecords; ++i) order[static_cast<std::size_t>(i)] = i;
  // Zones stay below 100, so levels cannot overlap: level 1, zone 99 gives 199 and level 2, zone 0
  // gives 200.
  const auto key = [&](int i) {
    const Record& r = records[static_cast<std::size_t>(i)];
    return static_cast<int>(r[0].bits) * 100 + static_cast<int>(r[1].bits);
  };
  // Comparing the indices of equal keys leaves no ties, so the result does not depend on std::sort
  // being unstable.
  std::sort(order.begin(), order.end(), [&](int a, int b) { return key(a) != key(b) ? key(a) < key(b) : a > b; });
  std::vector<Record> expected;
  for (const int i : order) expected.push_back(records[static_cast<std::size_t>(i)]);
  EXPECT_EQ(get("optimiz.tmp"), framed_file(expected));

  // One more usable record, and a broken one behind it that is never read.
  records.push_back({1, 1, 1});
  const std::string over = framed_file(records, false) + "\x0C\x01";
  put("optimiz.tmp", over);
  // Too many records are no failure: the outcome is done, but the file stays unsorted, byte for
  // byte.
  ASSERT_TRUE(sort_pass_order(levels).is_done());
  EXPECT_EQ(get("optimiz.tmp"), over);
}

TEST_F(Trioptim, MissingFileStaysMissing) {
  // A missing file has an outcome of its own, apart from failed, and the sort does not create the
  // file.
  EXPECT_EQ(sort_pass_order(levels).kind, Outcome::absent);
  EXPECT_TRUE(files().empty());
}

TEST_F(Trioptim, BadRecordsLeaveTheFile) {
  struct Case {
    const char* what;
    std::string file;
    std::string failure;
  };
  const auto file = [](std::initializer_list<PassRecord> r) { return framed_file(pass_records(r)); };
  // Record numbers in the messages start at 1 and count group ends too, so the bad zone behind one
  // is in record 2. The cut at 25 bytes leaves record 2 with 10 of its 14 bytes, as record 1 ends
  // at byte 15.
  const Case cases[] = {
      {"level 0", file({{1, 1, 1}, {0, 1, 1}}), "optimiz.tmp: record 2: level 0 out of range"},
      {"level above the count", file({{10, 1, 1}}), "optimiz.tmp: record 1: level 10 out of range"},
      {"level 999 without its Z", file({{999, 1, 1}}), "optimiz.tmp: record 1: level 999 out of range"},
      {"negative level", file({{-1, 1, 1}}), "optimiz.tmp: record 1: level -1 out of range"},
      {"zone -1", file({kGroupEndRecord, {1, -1, 1}}), "optimiz.tmp: record 2: zone -1 out of range"},
      {"zone 100", file({{1, 100, 1}}), "optimiz.tmp: record 1: zone 100 out of range"},
      {"group -1", file({{1, 1, -1}}), "optimiz.tmp: record 1: group -1 out of range"},
      {"group 1000", file({{1, 1, 1000}}), "optimiz.tmp: record 1: group 1000 out of range"},
      {"record too short", framed_file({{1, 1, 1}, {1, 1}}), "optimiz.tmp: record 2 cannot be read"},
      {"record cut short", file({{1, 1, 1}, {2, 1, 1}}).substr(0, 25), "optimiz.tmp: record 2 cannot be read"},
      {"bad first byte", "\x4A" + file({{1, 1, 1}}).substr(1), "optimiz.tmp: record 1 cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put("optimiz.tmp", c.file);
    const Outcome o = sort_pass_order(levels);
    EXPECT_EQ(o.kind, Outcome::failed);
    EXPECT_EQ(o.failure, c.failure);
    EXPECT_EQ(get("optimiz.tmp"), c.file);
    EXPECT_EQ(files(), std::vector<std::string>{"optimiz.tmp"});
  }
  // A caller's larger group table.
  put("optimiz.tmp", file({{1, 1, 1999}}));
  // The last argument is the largest group accepted; without it the limit is 999.
  EXPECT_TRUE(sort_pass_order(levels, 1999).is_done());
}

TEST_F(Trioptim, RecordsCheckedAsTheyAreRead) {
  // The third record is a group end by its level, so its zone -7 and group 5000 pass unchecked.
  put("optimiz.tmp", framed_file(pass_records({{3, 99, 999}, kGroupEndRecord, {9990, -7, 5000}, {1, 2, 1000}})));
  RecordReader reader;
  ASSERT_TRUE(reader.open(kPassOrderFile));
  PassRecord r;
  EXPECT_EQ(next_pass_record(reader, r, levels), Next::record);
  EXPECT_EQ(r, (PassRecord{3, 99, 999}));
  EXPECT_EQ(next_pass_record(reader, r, levels), Next::record);
  EXPECT_TRUE(r.is_group_end());
  EXPECT_EQ(next_pass_record(reader, r, levels), Next::record);
  EXPECT_EQ(next_pass_record(reader, r, levels), Next::failed);
  EXPECT_EQ(reader.failure(), "optimiz.tmp: record 4: group 1000 out of range");
  // Opening again starts over at record 1; with the limit at 1000 the fourth record passes too,
  // and the end is reached.
  ASSERT_TRUE(reader.open(kPassOrderFile));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(next_pass_record(reader, r, levels, 1000), Next::record);
  EXPECT_EQ(next_pass_record(reader, r, levels, 1000), Next::end);
}

TEST_F(Trioptim, StopsOfTheRun) {
  const std::string bad = framed_file(pass_records({{1, 1, 1}, {1, 200, 1}}));
  put("optimiz.tmp", bad);
  // Where sort_pass_order returns a failure, trioptim stops the run with the same text.
  testing::expect_run_stop(job(), [&] { trioptim(levels); }, "optimiz.tmp: record 2: zone 200 out of range");
  EXPECT_EQ(get("optimiz.tmp"), bad);

  const std::string good = framed_file(pass_records({{2, 1, 1}, {1, 1, 1}}));
  put("optimiz.tmp", good);
  testing::expect_run_stop(
      job(),
      [&] {
        platform::set_write_faults({20, false, ".new"});
        trioptim(levels);
      },
      "optimiz.tmp: cannot be rewritten");
  EXPECT_EQ(get("optimiz.tmp"), good);
  // No .new file remains after the failed rewrite; the test itself wrote only optimiz.tmp, the
  // other two come with the stopped runs.
  EXPECT_EQ(files(), (std::vector<std::string>{"erreur.tmp", "kvlerror.prg", "optimiz.tmp"}));

  // A sort that works goes on with the run.
  const testing::ChildResult r = testing::run_with_trace(job(), [&] { trioptim(levels); });
  EXPECT_EQ(r.exit_code, 0) << r.out;
}

}  // namespace
}  // namespace kvl::workfiles
