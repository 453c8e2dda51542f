/*
 * Tests the contour reader, its limits, the zone file names and the walk over them. The reader
 * tests write records or raw bytes to a zone file, load it into a fresh store and compare the
 * contour ends, the points or the failure text. The walk tests lay out zone files and record which
 * ones the visitor is given. Most inputs sit in tables of cases, so a new rule can be covered by
 * adding a row.
 */
#include "programs/contprep/contours.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

#include "programs/contprep/test_job.h"

namespace kvl::contprep {
namespace {

using workfiles::Outcome;

// The third word is 7 in all these points, a value that the reader must pass over.
Record pt(float x, float y) { return {x, y, 7.0f}; }

// One input with the contour ends and the number of points it must give; breaks are not counted as
// points.
struct BreakCase {
  const char* name;
  std::vector<Record> records;
  std::vector<int> ends;  // end index of each contour, from 1
  int points;
};

class ContourReaderTest : public ContprepTest {};

TEST_F(ContourReaderTest, BreaksStartContoursOnlyAfterTwoPointsAndOnlyAfterAPoint) {
  // The ends are running totals, so two contours of two points give 2 and 4. In the sixth case the
  // single point (3, 3) is a contour of its own, ending at 3, because two points came before it;
  // in the first case the single point opens the file and runs on into the next ones.
  const std::vector<BreakCase> cases = {
      {"one point, a break, more points: one contour", {pt(0, 0), brk(), pt(1, 0), pt(1, 1)}, {3}, 3},
      {"breaks only: no contour", {brk(), brk(), brk()}, {}, 0},
      {"two contours between breaks", {brk(), pt(0, 0), pt(1, 0), brk(), pt(5, 5), pt(6, 5), brk()}, {2, 4}, 4},
      {"a second break in a row is ignored", {pt(0, 0), pt(1, 0), brk(), brk(), pt(5, 5)}, {2, 3}, 3},
      {"a last contour without a break", {brk(), pt(0, 0), pt(1, 0), brk(), pt(5, 5), pt(6, 6)}, {2, 4}, 4},
      {"a one-point contour after the first", {pt(0, 0), pt(1, 0), brk(), pt(3, 3), brk(), pt(5, 5), pt(6, 6)},
       {2, 3, 5}, 5},
      {"a break is any x from 99990", {pt(0, 0), pt(1, 0), {99990.0f, 0.0f, 0.0f}, pt(5, 5), pt(6, 6)}, {2, 4}, 4},
      {"x just below 99990 is a point", {pt(0, 0), {99989.99f, 0.0f, 0.0f}}, {2}, 2},
  };
  for (const BreakCase& c : cases) {
    job.zone(1, 1, c.records);
    ContourStore store;
    const Outcome o = load_contours("$TMP/pm1.1", store);
    ASSERT_TRUE(o.is_done()) << c.name << ": " << o.failure;
    EXPECT_EQ(store.ends, c.ends) << c.name;
    EXPECT_EQ(static_cast<int>(store.x.size()), c.points) << c.name;
  }
}

TEST_F(ContourReaderTest, KeepsThePointsInOrderWhateverTheThirdWord) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The leading break is ignored as no point precedes it, so the three points make one contour
  // with end 3, which is 0 to 2 as indices from 0. A third word that is not a number, or is as
  // large as 1e30, must not fail the read.
  job.zone(2, 3, {brk(), {1.5f, 2.5f, nan}, {3.5f, -4.5f, 0}, {0.25f, 8.0f, 1e30f}});
  ContourStore store;
  ASSERT_TRUE(load_contours("$TMP/pm2.3", store).is_done());
  EXPECT_EQ(store.x, (std::vector<float>{1.5f, 3.5f, 0.25f}));
  EXPECT_EQ(store.y, (std::vector<float>{2.5f, -4.5f, 8.0f}));
  EXPECT_EQ(store.first(0), 0);
  EXPECT_EQ(store.last(0), 2);
}

TEST_F(ContourReaderTest, EndOfFileIsTheEndByteOrThePhysicalEndAtARecord) {
  // A file that stops at the end of a record is complete with or without its end byte. Either way
  // the end of the file closes the open contour of one point, which gives the end 3.
  for (const bool end_byte : {true, false}) {
    job.put_records("pm1.1", {pt(0, 0), pt(1, 0), brk(), pt(2, 2)}, end_byte);
    ContourStore store;
    ASSERT_TRUE(load_contours("$TMP/pm1.1", store).is_done()) << end_byte;
    EXPECT_EQ(store.ends, (std::vector<int>{2, 3}));
  }
  // A file of zero bytes opens but holds no record, which is an empty result and not a failure.
  job.put_tmp("pm1.1", "");
  ContourStore store;
  EXPECT_TRUE(load_contours("$TMP/pm1.1", store).is_done());
  EXPECT_EQ(store.count(), 0);
  EXPECT_EQ(job.get_tmp("pm1.1"), "");  // reading never writes the framing into an empty file
}

TEST_F(ContourReaderTest, ABrokenFileIsAFailureNamingTheRecord) {
  const std::string good = testing::framed_file({pt(0, 0), pt(1, 0), pt(1, 1)});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // In order: a changed first byte, a cut in the last record, a record of two words, an x that is
  // not a number, and an infinite y. Record numbers in the text count from 1.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"L" + good.substr(1), "pm1.1: record 1 cannot be read"},
      {good.substr(0, good.size() - 6), "pm1.1: record 3 cannot be read"},
      {testing::framed_file({pt(0, 0), {1.0f, 2.0f}, pt(1, 1)}), "pm1.1: record 2 cannot be read"},
      {testing::framed_file({pt(0, 0), pt(1, 0), {nan, 1.0f, 0.0f}}), "pm1.1: record 3 cannot be read"},
      {testing::framed_file({pt(0, 0), {1.0f, std::numeric_limits<float>::infinity(), 0.0f}}),
       "pm1.1: record 2 cannot be read"},
  };
  for (const auto& [bytes, text] : cases) {
    job.put_tmp("pm1.1", bytes);
    ContourStore store;
    const Outcome o = load_contours("$TMP/pm1.1", store);
    EXPECT_EQ(o.kind, Outcome::failed) << text;
    EXPECT_EQ(o.failure, text);
    EXPECT_EQ(job.get_tmp("pm1.1"), bytes) << "the file is kept";
  }
  ContourStore store;
  // A file that does not open gives absent rather than failed, so a caller can tell it from a
  // damaged one.
  EXPECT_EQ(load_contours("$TMP/pm9.9", store).kind, Outcome::absent);
}

TEST_F(ContourReaderTest, LimitsOfPointsAndContours) {
  auto points = [](int n) {
    std::vector<Record> r;
    for (int i = 0; i < n; ++i) r.push_back(pt(static_cast<float>(i), 0.0f));
    return r;
  };
  // Two points per contour let every break count under the two-point rule. With last_break false
  // the final contour is closed by the end of the file, so a 500th one meets the check after the
  // reading loop and not the one inside it.
  auto contours = [](int n, bool last_break) {
    std::vector<Record> r;
    for (int k = 0; k < n; ++k) {
      r.push_back(pt(static_cast<float>(k), 0.0f));
      r.push_back(pt(static_cast<float>(k), 1.0f));
      if (last_break || k + 1 < n) r.push_back(brk());
    }
    return r;
  };
  struct LimitCase {
    const char* name;
    std::vector<Record> records;
    const char* failure;  // nullptr: read
  };
  // The 10000 points have no break and form one contour, so the contour limit plays no part there.
  // The 500 contours hold 1000 points, far below the point limit, so each limit is tested alone.
  const std::vector<LimitCase> cases = {
      {"10000 points", points(10000), nullptr},
      {"10001 points", points(10001), kTooManyPoints},
      {"499 contours", contours(499, true), nullptr},
      {"500 contours", contours(500, true), kTooManyContours},
      {"500 contours, the last without a break", contours(500, false), kTooManyContours},
  };
  for (const LimitCase& c : cases) {
    job.zone(1, 1, c.records);
    ContourStore store;
    const Outcome o = load_contours("$TMP/pm1.1", store);
    if (c.failure == nullptr) {
      EXPECT_TRUE(o.is_done()) << c.name << ": " << o.failure;
    } else {
      EXPECT_EQ(o.failure, c.failure) << c.name;
    }
  }
}

TEST(ZoneFileName, LevelsAndZonesInTheirDigits) {
  EXPECT_EQ(zone_file(5, 3), "$TMP/pm5.3");
  EXPECT_EQ(zone_file(12, 10), "$TMP/pm12.10");
  EXPECT_EQ(zone_file(105, 99), "$TMP/pm105.99");
  // A zone of 100 or a level of 1000 cannot be named, and the empty result says so.
  EXPECT_EQ(zone_file(1, 100), "");
  EXPECT_EQ(zone_file(1000, 1), "");
}

class ZoneWalkTest : public ContprepTest {};

TEST_F(ZoneWalkTest, SkipsALevelWithoutZoneOneAndEndsALevelAtItsFirstMissingZone) {
  // Level 1 ends at its missing zone 3, so zone 4 is left out. Level 2 is skipped for want of zone
  // 1 although zones 2 and 3 are there, level 3 has no file, and level 4 lies above the count of
  // 3.
  for (const auto& [l, z] : std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {1, 4}, {2, 2}, {2, 3}, {4, 1}})
    job.zone(l, z, {pt(0, 0)});
  workfiles::LevelTable levels;
  levels.count = 3;
  std::vector<std::pair<int, int>> visited;
  walk_zone_files(levels, [&](int level, int zone, const std::string& name) {
    visited.emplace_back(level, zone);
    EXPECT_EQ(name, zone_file(level, zone));
  });
  EXPECT_EQ(visited, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}}));
}

TEST_F(ZoneWalkTest, ZonesEndAt99) {
  // One zone more than the walk may reach, so that it has to end by its own bound and not at a
  // missing file below it.
  for (int z = 1; z <= 100; ++z) job.zone(1, z, {pt(0, 0)});
  workfiles::LevelTable levels;
  levels.count = 1;
  int last = 0, count = 0;
  walk_zone_files(levels, [&](int, int zone, const std::string&) {
    last = zone;
    ++count;
  });
  EXPECT_EQ(count, 99);
  EXPECT_EQ(last, 99);
}

}  // namespace
}  // namespace kvl::contprep
