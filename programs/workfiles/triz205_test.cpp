#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "programs/workfiles/passorder.h"
#include "programs/workfiles/test_job.h"
#include "testing/run_stop.h"

namespace kvl::workfiles {
namespace {

using testing::framed_file;
using testing::Record;

struct Box {
  float xmin, xmax, ymin, ymax;
};

constexpr Box kA{0.0f, 10.0f, 0.0f, 10.0f};
constexpr PassRecord kEnd = kGroupEndRecord;


class Triz205 : public WorkFilesTest {
 protected:
  // The contour file of a zone as contprep leaves it: a break, then the
  // closed rectangle of the box.
  void put_zone(int level, int zone, Box b) const {
    const float w = 1.0f;
    put("pm" + std::to_string(level) + "." + std::to_string(zone),
        framed_file({{99999.0f, static_cast<float>(level), static_cast<float>(zone)},
                     {b.xmin, b.ymin, w},
                     {b.xmax, b.ymin, w},
                     {b.xmax, b.ymax, w},
                     {b.xmin, b.ymax, w},
                     {b.xmin, b.ymin, w},
                     {99999.0f, 0.0f, 0.0f}}));
  }
  void put_order(std::initializer_list<PassRecord> records) const {
    put("optimiz.tmp", framed_file(pass_records(records)));
  }
  // Regroups and gives the new file, which must be the expected order.
  void expect_order(std::initializer_list<PassRecord> want) {
    const Outcome o = regroup_pass_order("$TMP/optimiz.tmp", step, levels);
    EXPECT_TRUE(o.is_done()) << o.failure;
    EXPECT_EQ(get("optimiz.tmp"), framed_file(pass_records(want)));
  }

  float step = 1.0f;
  LevelTable levels = levels_down_to(9);
};

TEST_F(Triz205, StackedZonesChainDownTheLevels) {
  put_zone(1, 1, kA);
  put_zone(1, 2, {50.0f, 60.0f, 0.0f, 10.0f});
  put_zone(2, 1, {50.0f, 60.0f, 0.0f, 10.0f});
  put_zone(2, 2, kA);
  put_order({{1, 1, 1}, {1, 2, 2}, kEnd, {2, 1, 3}, {2, 2, 4}, kEnd});
  expect_order({{1, 1, 1}, {2, 2, 4}, kEnd, {1, 2, 2}, {2, 1, 3}, kEnd});
  const std::string file = get("optimiz.tmp");
  EXPECT_EQ(file.size(), 1u + 6u * 14u + 1u);
  // The contour files are kept, and no scratch is left.
  EXPECT_EQ(files(), (std::vector<std::string>{"optimiz.tmp", "pm1.1", "pm1.2", "pm2.1", "pm2.2"}));
}

TEST_F(Triz205, ChainFollowsTheLevelStep) {
  // Level 3 lies half a step below level 2: its zone is not chained below
  // level 2 and starts a group of its own; level 4 follows level 2.
  levels.z[2] = -2.5f;
  levels.z[3] = -3.0f;
  put_zone(1, 1, kA);
  put_zone(2, 1, kA);
  put_zone(3, 1, kA);
  put_zone(4, 1, kA);
  put_order({{1, 1, 1}, {2, 1, 1}, {3, 1, 1}, {4, 1, 1}});
  expect_order({{1, 1, 1}, {2, 1, 1}, {4, 1, 1}, kEnd, {3, 1, 1}, kEnd});
  // A level step that matches no level: every zone alone.
  step = 5.0f;
  put_order({{1, 1, 1}, {2, 1, 1}});
  expect_order({{1, 1, 1}, kEnd, {2, 1, 1}, kEnd});
}

TEST_F(Triz205, NearTiesGoToTheLaterZone) {
  put_zone(1, 1, kA);
  put_zone(2, 1, {0.0f, 10.004f, 0.0f, 10.0f});
  put_zone(2, 2, {0.0f, 10.008f, 0.0f, 10.0f});
  put_order({{1, 1, 1}, {2, 1, 1}, {2, 2, 1}});
  expect_order({{1, 1, 1}, {2, 2, 1}, kEnd, {2, 1, 1}, kEnd});
}

TEST_F(Triz205, NearTiesDoNotDriftUpwards) {
  // Distances 1.000, 1.008 and 1.016: the second lies within 0.01 of the
  // first, the third only of the second. The minimum stays at the smallest
  // distance, so the third is not taken.
  put_zone(1, 1, kA);
  put_zone(2, 1, {0.0f, 11.0f, 0.0f, 10.0f});
  put_zone(2, 2, {0.0f, 11.008f, 0.0f, 10.0f});
  put_zone(2, 3, {0.0f, 11.016f, 0.0f, 10.0f});
  put_order({{1, 1, 1}, {2, 1, 1}, {2, 2, 1}, {2, 3, 1}});
  const Outcome o = regroup_pass_order("$TMP/optimiz.tmp", step, levels);
  ASSERT_TRUE(o.is_done());
  const auto words = testing::read_framed_words(get("optimiz.tmp"));
  ASSERT_GE(words.size(), 2u);
  EXPECT_EQ(words[1], (std::vector<std::uint32_t>{2, 2, 1}));
}

TEST_F(Triz205, CandidateThatRatherFollowsAZoneAboveEndsTheChain) {
  // B on level 1 lies over C on level 2 (distance 2); A, written first,
  // lies farther from C (38). C is given up after A and follows B.
  put_zone(1, 1, kA);
  put_zone(1, 2, {20.0f, 30.0f, 0.0f, 10.0f});
  put_zone(2, 1, {18.0f, 30.0f, 0.0f, 10.0f});
  put_order({{1, 1, 1}, {1, 2, 2}, {2, 1, 3}});
  expect_order({{1, 1, 1}, kEnd, {1, 2, 2}, {2, 1, 3}, kEnd});
}

TEST_F(Triz205, ZoneThatLiesOverNothingStillChains) {
  // Step 4 has no other zone above to give D to, so D follows A although
  // the two do not overlap at all.
  put_zone(1, 1, kA);
  put_zone(2, 1, {100.0f, 110.0f, 100.0f, 110.0f});
  put_order({{1, 1, 1}, {2, 1, 2}});
  expect_order({{1, 1, 1}, {2, 1, 2}, kEnd});
}

TEST_F(Triz205, CandidatesEndAtTheFirstZoneWithoutPoints) {
  // Zone 2 of level 2 has no point: it is dropped, and zone 3 behind it is
  // no candidate below A; it starts a group of its own.
  put_zone(1, 1, kA);
  put_zone(2, 1, {100.0f, 110.0f, 100.0f, 110.0f});
  put("pm2.2", framed_file({{99999.0f, 2.0f, 2.0f}, {99999.0f, 0.0f, 0.0f}}));
  put_zone(2, 3, kA);
  put_order({{1, 1, 1}, {2, 1, 1}, {2, 2, 1}, {2, 3, 1}, {3, 1, 1}});
  expect_order({{1, 1, 1}, {2, 1, 1}, kEnd, {2, 3, 1}, kEnd});
  EXPECT_TRUE(has("pm2.2"));
  EXPECT_FALSE(has("pm3.1"));
}

TEST_F(Triz205, ZoneZeroAndPlungeNumberZeroAreZonesLikeTheOthers) {
  put_zone(1, 0, kA);
  put_zone(2, 0, kA);
  put_zone(2, 1, {50.0f, 60.0f, 0.0f, 10.0f});
  put_order({{1, 0, 0}, {2, 0, 0}, {2, 1, 0}});
  expect_order({{1, 0, 0}, {2, 0, 0}, kEnd, {2, 1, 0}, kEnd});
}

TEST_F(Triz205, ZoneFarBeyondEveryDistanceIsNotLost) {
  // Its distance to the box written last overflows to infinity: no
  // distance qualifies, and the zone still starts the next group.
  put_zone(1, 1, kA);
  put_zone(1, 2, {0.0f, 10.0f, 3.0e38f, 3.0e38f});
  put_order({{1, 1, 1}, {1, 2, 2}});
  expect_order({{1, 1, 1}, kEnd, {1, 2, 2}, kEnd});
}

TEST_F(Triz205, ZoneListedTwiceIsWrittenOnceWithItsLastPlungeNumber) {
  put_zone(1, 1, kA);
  put_order({{1, 1, 4}, kEnd, {1, 1, 7}, kEnd});
  expect_order({{1, 1, 7}, kEnd});
}

TEST_F(Triz205, GroupEndsOnlyGiveAnEmptyFile) {
  put_order({kEnd, {9990, 0, 0}, kEnd});
  expect_order({});
  EXPECT_EQ(get("optimiz.tmp"), "\x4B\x82");
  put_order({});
  expect_order({});
}

TEST_F(Triz205, FilesBeyondTheTableAreLeftAsTheyWere) {
  levels = levels_down_to(150);
  put_zone(1, 1, kA);
  struct Case {
    const char* what;
    std::string file;
  };
  const auto order = [](std::initializer_list<PassRecord> r) { return framed_file(pass_records(r)); };
  const Case cases[] = {
      {"level 101", order({{1, 1, 1}, {101, 1, 1}})},
      {"zone 51", order({{1, 1, 1}, {2, 51, 1}})},
      {"a level from 1000 to 9989", order({{1, 1, 1}, {1000, 0, 0}})},
      // What follows the record beyond the table is not read.
      {"broken record after it", order({{101, 1, 1}}) + "\x0C\x01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put("optimiz.tmp", c.file);
    const Outcome o = regroup_pass_order("$TMP/optimiz.tmp", step, levels);
    EXPECT_TRUE(o.is_done()) << o.failure;
    EXPECT_EQ(get("optimiz.tmp"), c.file);
  }
  EXPECT_EQ(files(), (std::vector<std::string>{"optimiz.tmp", "pm1.1"}));
}

TEST_F(Triz205, BadRecordsAndContourFilesLeaveTheFile) {
  put_zone(1, 1, kA);
  put("pm2.1", framed_file({{99999.0f, 2.0f, 1.0f}, {1.0f, 2.0f}}));
  struct Case {
    const char* what;
    std::string file;
    std::string failure;
  };
  const auto order = [](std::initializer_list<PassRecord> r) { return framed_file(pass_records(r)); };
  const Case cases[] = {
      {"level above the count", order({{1, 1, 1}, {10, 1, 1}}), "optimiz.tmp: record 2: level 10 out of range"},
      {"level 0", order({{0, 1, 1}}), "optimiz.tmp: record 1: level 0 out of range"},
      {"zone -1", order({{1, -1, 1}}), "optimiz.tmp: record 1: zone -1 out of range"},
      {"group 1000", order({{1, 1, 1000}}), "optimiz.tmp: record 1: group 1000 out of range"},
      {"group -3", order({{1, 1, -3}}), "optimiz.tmp: record 1: group -3 out of range"},
      {"record cut short", order({{1, 1, 1}, {1, 1, 1}}).substr(0, 22), "optimiz.tmp: record 2 cannot be read"},
      {"contour file cut short", order({{1, 1, 1}, {2, 1, 1}}), "pm2.1: record 2 cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put("optimiz.tmp", c.file);
    const Outcome o = regroup_pass_order("$TMP/optimiz.tmp", step, levels);
    EXPECT_EQ(o.kind, Outcome::failed);
    EXPECT_EQ(o.failure, c.failure);
    EXPECT_EQ(get("optimiz.tmp"), c.file);
  }
  EXPECT_EQ(files(), (std::vector<std::string>{"optimiz.tmp", "pm1.1", "pm2.1"}));
  EXPECT_EQ(regroup_pass_order("$TMP/none.tmp", step, levels).kind, Outcome::absent);
  EXPECT_FALSE(has("none.tmp"));
}

TEST_F(Triz205, StopsOfTheRun) {
  put_zone(1, 1, kA);
  const std::string bad = framed_file(pass_records({{1, 1, 1}, {1, 1, 2000}}));
  put("optimiz.tmp", bad);
  testing::expect_run_stop(
      job(), [&] { triz205(platform::ftext("$TMP/optimiz.tmp"), step, levels); },
      "optimiz.tmp: record 2: group 2000 out of range");
  EXPECT_EQ(get("optimiz.tmp"), bad);

  const std::string good = framed_file(pass_records({{1, 1, 1}}));
  put("optimiz.tmp", good);
  testing::expect_run_stop(
      job(),
      [&] {
        platform::set_write_faults({1, false, ".new"});
        triz205(platform::ftext("$TMP/optimiz.tmp"), step, levels);
      },
      "optimiz.tmp: cannot be rewritten");
  EXPECT_EQ(get("optimiz.tmp"), good);
  EXPECT_EQ(files(), (std::vector<std::string>{"erreur.tmp", "kvlerror.prg", "optimiz.tmp", "pm1.1"}));
}

}  // namespace
}  // namespace kvl::workfiles
