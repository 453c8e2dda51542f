/*
 * Tests the load_* functions against files that each test puts into the job's temporary directory.
 * Most tests run a table of cases, each giving a file's content with the failure text or values
 * expected from it. Text files are written as literal strings and unformatted ones through
 * framed_file. Targets are often filled beforehand with marker values, so that a test can tell a
 * field that was left alone from one that was set.
 */
#include "programs/workfiles/readers.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <vector>

#include "programs/workfiles/test_job.h"

namespace kvl::workfiles {
namespace {

using testing::framed_file;
using testing::Record;

class SmallReaders : public WorkFilesTest {};

// Covers the order, repetition and gaps of level lines, and the range check at both ends. The
// record number in a failure counts blank lines as well: in the "level 1000" case the bad line
// follows an empty one and is reported as record 2.
TEST_F(SmallReaders, LevelsByTheirNumbers) {
  struct Case {
    const char* what;
    std::string text;
    Outcome::Kind kind;
    std::string failure;
    int count;
    std::vector<float> z;  // levels 1 to count
  };
  const Case cases[] = {
      {"in order", "1 -1.2\r\n2 -3.7\r\n3 -4.7\r\n", Outcome::done, "", 3, {-1.2f, -3.7f, -4.7f}},
      {"list-directed lines", " 1 -1.20000005\r\n 2 -3.70000005\r\n", Outcome::done, "", 2, {-1.2f, -3.7f}},
      {"a later line replaces", "1 -1\n2 -2\n2 -2.5\n", Outcome::done, "", 2, {-1.0f, -2.5f}},
      {"the last level read is the count", "1 -1\n3 -3\n2 -2\n", Outcome::done, "", 2, {-1.0f, -2.0f}},
      {"empty file", "", Outcome::done, "", 0, {}},
      {"a level missing", "1 -1\n3 -3\n", Outcome::failed, "level.tmp: level 2 missing", 0, {}},
      {"the first level missing", "2 -2\n", Outcome::failed, "level.tmp: level 1 missing", 0, {}},
      {"level 0", "1 -1\n0 -2\n", Outcome::failed, "level.tmp: record 2: level 0 out of range", 0, {}},
      {"level 1000", "\n1000 -2\n", Outcome::failed, "level.tmp: record 2: level 1000 out of range", 0, {}},
      {"negative level", "-4 -2\n", Outcome::failed, "level.tmp: record 1: level -4 out of range", 0, {}},
      {"a bad line", "1 -1\n2 x\n", Outcome::failed, "level.tmp: record 2 cannot be read", 0, {}},
      {"a short line", "1 -1\n2\n3 -3\n", Outcome::failed, "level.tmp: record 2 cannot be read", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put("level.tmp", c.text);
    LevelTable table;
    // No successful load gives -1, so finding it again after a failure shows that the table was
    // not assigned.
    table.count = -1;
    const Outcome o = load_levels(table);
    EXPECT_EQ(o.kind, c.kind);
    EXPECT_EQ(o.failure, c.failure);
    if (c.kind != Outcome::done) {
      EXPECT_EQ(table.count, -1);  // left as it was
      continue;
    }
    EXPECT_EQ(table.count, c.count);
    // Exact comparison works because -1.2 and -1.20000005 read as the same float.
    for (int l = 1; l <= c.count; ++l) EXPECT_EQ(table.at(l), c.z[static_cast<std::size_t>(l - 1)]) << l;
    // The two levels just outside the range, 0 and count + 1, must not be reported as present. For
    // the empty file these are 0 and 1.
    EXPECT_FALSE(table.has(0));
    EXPECT_FALSE(table.has(c.count + 1));
  }
  // Reading leaves the file in place.
  EXPECT_TRUE(has("level.tmp"));
}

TEST_F(SmallReaders, AllNineHundredNinetyNineLevels) {
  std::string text;
  // The level rises while l falls: the first line is "1 -999" and the last "999 -1". The last line
  // therefore sets the count to 999, and every slot of the table is used.
  for (int l = 999; l >= 1; --l) text += std::to_string(1000 - l) + " " + std::to_string(-l) + "\n";
  put("level.tmp", text);
  LevelTable table;
  ASSERT_TRUE(load_levels(table).is_done());
  EXPECT_EQ(table.count, 999);
  EXPECT_EQ(table.at(1), -999.0f);
  EXPECT_EQ(table.at(999), -1.0f);
}

TEST_F(SmallReaders, Opt02) {
  struct Case {
    const char* what;
    std::string text;
    int items;
    std::string failure;
    Opt02 want;
  };
  // Marker values: with four items a5 must still be -1, and after a failure all five fields must
  // be.
  const Opt02 kept{-1.0f, -1, -1, -1.0f, -1.0f};
  const Case cases[] = {
      {"four items", "1.5, 2, 3, 4.5 6.0\r\n", 4, "", {1.5f, 2, 3, 4.5f, -1.0f}},
      {"five items", "1.5, 2, 3, 4.5 6.0\r\n", 5, "", {1.5f, 2, 3, 4.5f, 6.0f}},
      {"split over two lines", "1.5, 2,\r\n3, 4.5 6.0\r\n", 4, "", {1.5f, 2, 3, 4.5f, -1.0f}},
      {"the example's line", "7.2 2 1 7.2 0.0\r\n", 5, "", {7.2f, 2, 1, 7.2f, 0.0f}},
      {"four values for four items", "7.2 2 1 7.2\n", 4, "", {7.2f, 2, 1, 7.2f, -1.0f}},
      {"four values for five items", "7.2 2 1 7.2\n", 5, "opt02: record 1 cannot be read", kept},
      {"empty file", "", 4, "opt02: record 1 cannot be read", kept},
      {"a real for an integer", "7.2 2.5 1 7.2\n", 4, "opt02: record 1 cannot be read", kept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put("opt02", c.text);
    // Reset for each case, so that values from an earlier case cannot hide a field that was not
    // read.
    Opt02 v = kept;
    const Outcome o = load_opt02(v, c.items);
    EXPECT_EQ(o.failure, c.failure);
    // An empty failure text in the case stands for success; no case here expects an absent file.
    EXPECT_EQ(o.kind, c.failure.empty() ? Outcome::done : Outcome::failed);
    EXPECT_EQ(v.a1, c.want.a1);
    EXPECT_EQ(v.i2, c.want.i2);
    EXPECT_EQ(v.i3, c.want.i3);
    EXPECT_EQ(v.a4, c.want.a4);
    EXPECT_EQ(v.a5, c.want.a5);
  }
}

TEST_F(SmallReaders, PlungePointsByGroup) {
  // One slot for each group from 0 to 999, which makes 1000 the first group beyond the table.
  std::array<Point2, 1000> table{};
  // The groups are out of order and include both ends of the table, 0 and 999. Group 1 comes
  // twice. The 7 and 8 in the first record are read but not stored.
  put("percage.tmp", framed_file({{1, 7, 8, 90.0f, 25.0f, 0.0f}, {0, 0, 0, 1.0f, 2.0f, 3.0f},
                                  {999, 0, 0, -5.0f, -6.0f, 0.0f}, {1, 0, 0, 91.0f, 26.0f, 0.0f}}));
  ASSERT_TRUE(load_percage(table, "nb > 1000").is_done());
  EXPECT_EQ(table[0].x, 1.0f);
  EXPECT_EQ(table[1].x, 91.0f);  // a later record replaces
  EXPECT_EQ(table[1].y, 26.0f);
  EXPECT_EQ(table[999].y, -6.0f);

  struct Case {
    const char* what;
    std::vector<Record> records;
    std::string failure;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each case breaks one rule. The short record has five words where six are read, and the NaN is
  // refused although the record has its full length.
  const Case cases[] = {
      {"negative group", {{1, 0, 0, 1.0f, 1.0f, 0.0f}, {-1, 0, 0, 1.0f, 1.0f, 0.0f}},
       "percage.tmp: record 2: group -1 out of range"},
      {"group beyond the table", {{1000, 0, 0, 1.0f, 1.0f, 0.0f}}, "nb > 1000"},
      {"record too short", {{1, 0, 0, 1.0f, 1.0f}}, "percage.tmp: record 1 cannot be read"},
      {"not a number", {{1, 0, 0, nan, 1.0f, 0.0f}}, "percage.tmp: record 1 cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put("percage.tmp", framed_file(c.records));
    const Outcome o = load_percage(table, "nb > 1000");
    EXPECT_EQ(o.kind, Outcome::failed);
    EXPECT_EQ(o.failure, c.failure);
  }
  put("percage.tmp", framed_file({{1, 0, 0, 1.0f, 1.0f, 0.0f}, {2, 0, 0, 1.0f, 1.0f, 0.0f}}));
  // The limit is the size of the span, not a fixed number: with two slots group 1 still fits and
  // group 2 gives the caller's text.
  EXPECT_EQ(load_percage(std::span<Point2>(table.data(), 2), "nb > 2").failure, "nb > 2");
}

// A break as it stands in a level file: three reals and an integer fourth word. Its x of 99999
// lies above kBreakX, so is_break holds.
Record limit_break() { return {99999.0f, 99999.0f, 99999.0f, 999}; }

TEST_F(SmallReaders, LevelLimits) {
  // Seven records with breaks at the start, doubled in the middle and at the end. The doubled
  // break collapses into one, which leaves six points.
  put("niv2.tmp", framed_file({limit_break(), {1.0f, 2.0f, -3.7f, 2}, {3.0f, 4.0f, -3.7f, 2}, limit_break(),
                               limit_break(), {5.0f, 6.0f, -3.7f, 2}, limit_break()}));
  // The point already in the vector must be gone after the load.
  std::vector<Point2> points{{7.0f, 7.0f}};
  ASSERT_TRUE(load_level_limits(2, points).is_done());
  const std::vector<std::pair<float, float>> want = {
      {99999.0f, 99999.0f}, {1.0f, 2.0f}, {3.0f, 4.0f}, {99999.0f, 99999.0f}, {5.0f, 6.0f}, {99999.0f, 99999.0f}};
  ASSERT_EQ(points.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(points[i].x, want[i].first) << i;
    EXPECT_EQ(points[i].y, want[i].second) << i;
  }
  // Level 3 is a valid number without a file, while 0 and 1000 are outside the range of levels.
  // All three give the same outcome.
  EXPECT_EQ(load_level_limits(3, points).kind, Outcome::absent);
  EXPECT_EQ(load_level_limits(0, points).kind, Outcome::absent);
  EXPECT_EQ(load_level_limits(1000, points).kind, Outcome::absent);

  // The most a level file holds, with a break every hundred points.
  std::vector<Record> full;
  for (int i = 0; i < kMaxLimitPoints; ++i) {
    // Breaks fall at i = 0, 100 and so on up to 9900, which makes 100 breaks among 10000 points.
    if (i % 100 == 0) full.push_back(limit_break());
    full.push_back({static_cast<float>(i), 1.0f, -3.7f, 2});
  }
  put("niv2.tmp", framed_file(full));
  ASSERT_TRUE(load_level_limits(2, points).is_done());
  // 10000 points and 100 breaks give 10100 entries: the breaks are stored but do not count towards
  // the limit.
  EXPECT_EQ(points.size(), static_cast<std::size_t>(kMaxLimitPoints + kMaxLimitPoints / 100));
  // The 10001st point is the first one refused.
  full.push_back({1.0f, 1.0f, -3.7f, 2});
  put("niv2.tmp", framed_file(full));
  EXPECT_EQ(load_level_limits(2, points).failure, "niv2.tmp: more than 10000 points");

  // The second record has only two words, but the loader reads three reals.
  put("niv2.tmp", framed_file({limit_break(), {1.0f, 2.0f}}));
  EXPECT_EQ(load_level_limits(2, points).failure, "niv2.tmp: record 2 cannot be read");
}

TEST_F(SmallReaders, ContactPoints) {
  std::vector<Record> records;
  for (int i = 0; i < kMaxContactPoints; ++i) records.push_back({static_cast<float>(i), 2.0f, 3.0f});
  // What lies past the points kept is not read.
  put("usict.tmp", framed_file(records, false) + "\x0C\x01\x02");
  std::vector<Point3> points;
  // Passes only if the loader stops by its own count; one more read would run into the stray bytes
  // after the last record.
  ASSERT_TRUE(load_contact_points(points).is_done());
  ASSERT_EQ(points.size(), static_cast<std::size_t>(kMaxContactPoints));
  EXPECT_EQ(points.back().x, static_cast<float>(kMaxContactPoints - 1));
  EXPECT_EQ(points.back().z, 3.0f);

  // A shorter file after the full one: a size of 2 shows that the earlier 20000 points were
  // cleared.
  put("usict.tmp", framed_file({{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}}));
  ASSERT_TRUE(load_contact_points(points).is_done());
  EXPECT_EQ(points.size(), 2u);
  put("usict.tmp", framed_file({{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f}}));
  EXPECT_EQ(load_contact_points(points).failure, "usict.tmp: record 2 cannot be read");
  // A file of no bytes at all is read as one without points, not as a failure.
  put("usict.tmp", "");
  ASSERT_TRUE(load_contact_points(points).is_done());
  EXPECT_TRUE(points.empty());
}

TEST_F(SmallReaders, PlungeUsesReadBack) {
  // The lines have the layout of write_plunge_use: three numbers in 13 columns each and the kind
  // in two.
  put("list.tmp", crlf_lines({"        12.50        -4.25        10.00 1", "        90.00        25.00       -13.70 0"}));
  std::vector<PlungeUse> uses;
  ASSERT_TRUE(load_plunge_uses(uses).is_done());
  ASSERT_EQ(uses.size(), 2u);
  EXPECT_EQ(uses[0].x, 12.5f);
  EXPECT_EQ(uses[0].kind, 1);
  EXPECT_EQ(uses[1].z, -13.7f);
  EXPECT_EQ(uses[1].kind, 0);
  // Asterisks are what a Fortran format writes for a number too wide for its field. They hold no
  // value, so reading the line back must fail.
  put("list.tmp", crlf_lines({"        12.50        -4.25        10.00 1", "        -0.00*************         0.01 2"}));
  EXPECT_EQ(load_plunge_uses(uses).failure, "list.tmp: record 2 cannot be read");
}

TEST_F(SmallReaders, MissingFilesAreAbsent) {
  LevelTable levels;
  Opt02 opt;
  std::array<Point2, 10> groups{};
  std::vector<Point3> contacts;
  std::vector<PlungeUse> uses;
  EXPECT_EQ(load_levels(levels).kind, Outcome::absent);
  EXPECT_EQ(load_opt02(opt, 4).kind, Outcome::absent);
  EXPECT_EQ(load_percage(groups, "nb > 10").kind, Outcome::absent);
  EXPECT_EQ(load_contact_points(contacts).kind, Outcome::absent);
  EXPECT_EQ(load_plunge_uses(uses).kind, Outcome::absent);
  // Trying to open a missing file must not create it.
  EXPECT_TRUE(files().empty());
}

}  // namespace
}  // namespace kvl::workfiles
