#include "programs/flatlevel/flatpass/walls.h"

#include <gtest/gtest.h>

#include "programs/flatlevel/flatpass/heights.h"
#include "programs/flatlevel/flatpass/test_lists.h"
#include "testing/flat_heights.h"

namespace kvl::flatlevel {
namespace {

using test::B;
using test::list;
using test::loops;
using test::points;
using test::rect;
using test::XY;

constexpr float Z = 5.0f;

// A flat face at Z over the whole plane; walls are regions at Z + 10.
class WallsTest : public ::testing::Test {
 protected:
  WallsTest() { field.floor = Z; }
  void wall(float x0, float y0, float x1, float y1) { field.rectangle(x0, y0, x1, y1, Z + 10.0f); }
  testing::FlatHeights field;
  HeightsScope scope{field};
};

TEST_F(WallsTest, DebbclWithoutWallsReversesEveryLoop) {
  const PointList in = loops({rect(0, 0, 20, 20), rect(5, 5, 8, 8, false)});
  PointList out;
  int c = -1;
  debbcl(in, Z, 0.0f, out, c);
  EXPECT_EQ(c, 0);
  std::vector<XY> want{{B, B}};
  for (const auto& loop : {rect(0, 0, 20, 20), rect(5, 5, 8, 8, false)}) {
    want.insert(want.end(), loop.rbegin(), loop.rend());
    want.push_back({B, B});
  }
  EXPECT_EQ(points(out), want);
}

TEST_F(WallsTest, DebbclAtNoHeightCopiesForwardsWithoutAsking) {
  const PointList in = list({{B, B}, {0, 0}, {1, 0}, {1, 1}, {B, B}, {B, B}, {4, 4}, {5, 4}, {5, 5}});
  PointList out;
  int c = -1;
  debbcl(in, 99999.0f, 0.0f, out, c);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(points(out), (std::vector<XY>{{B, B}, {0, 0}, {1, 0}, {1, 1}, {B, B}, {4, 4}, {5, 4}, {5, 5}, {B, B}}));
  EXPECT_EQ(field.point_calls + field.segment_calls, 0);
}

TEST_F(WallsTest, DebbclStartsEachTouchingLoopAtItsContact) {
  // Loop 2 touches first: along its segment from (10, 10) to (10, 14)
  // (point 2 of the loop counted from 0); loop 3 touches at its point 1.
  wall(9.5f, 11, 10.2f, 12);
  wall(31, 1.8f, 31.5f, 2.2f);
  const std::vector<XY> island{{14, 10}, {14, 14}, {10, 14}, {10, 10}, {14, 10}};  // clockwise
  const std::vector<XY> third{{30, 0}, {31, 2}, {32, 0}, {30, 0}};
  const PointList in = loops({rect(0, 0, 40, 40), island, third});
  PointList out;
  int c = -1;
  debbcl(in, Z, 0.0f, out, c);
  EXPECT_EQ(c, 2);
  std::vector<XY> want{{B, B}};
  const auto outer = rect(0, 0, 40, 40);
  want.insert(want.end(), outer.rbegin(), outer.rend());  // no contact: backwards
  want.push_back({B, B});
  // The first touching loop: backwards from its contact (10, 14), round
  // the cycle to it, its closing point passed once.
  for (const XY& p : std::vector<XY>{{10, 14}, {14, 14}, {14, 10}, {10, 10}, {10, 14}}) want.push_back(p);
  want.push_back({B, B});
  // Any later touching loop: forwards from its contact.
  for (const XY& p : std::vector<XY>{{31, 2}, {32, 0}, {30, 0}, {31, 2}}) want.push_back(p);
  want.push_back({B, B});
  EXPECT_EQ(points(out), want);
}

TEST_F(WallsTest, DebbclAnOpenLoopComesBackToItsContact) {
  wall(2, -1, 3, 0.5f);  // touches the segment from (0, 0) to (10, 0)
  const PointList in = list({{0, 0}, {10, 0}, {10, 10}});
  PointList out;
  int c = -1;
  debbcl(in, Z, 0.0f, out, c);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(points(out), (std::vector<XY>{{B, B}, {0, 0}, {10, 10}, {10, 0}, {0, 0}, {B, B}}));
}

TEST_F(WallsTest, BordlibAllFreeGivesOneRunTrimmedAtItsEnd) {
  PointList runs;
  int from_start = 0;
  bordlib(PointList{}, 0, 1.0f, 0, 0, 10, 0, Z, 0.0f, runs, from_start);  // 50 steps of 0.2
  ASSERT_EQ(runs.size(), 2);
  EXPECT_EQ(runs.px(0), 0.0f);
  EXPECT_NEAR(runs.px(1), 9.6f, 1e-5f);
  EXPECT_EQ(from_start, 1);
}

TEST_F(WallsTest, BordlibBlockedStretchesSplitAndTrimTheRuns) {
  wall(3.9f, -1, 5.1f, 1);  // samples at x = 4.0 .. 5.0 blocked
  PointList runs;
  int from_start = 0;
  bordlib(PointList{}, 0, 1.0f, 0, 0, 10, 0, Z, 0.0f, runs, from_start);
  ASSERT_EQ(runs.size(), 5) << ::testing::PrintToString(points(runs));
  EXPECT_NEAR(runs.px(0), 0.0f, 1e-5f);
  EXPECT_NEAR(runs.px(1), 3.4f, 1e-5f);  // 3.8 moved back two samples
  EXPECT_EQ(runs.px(2), B);
  EXPECT_NEAR(runs.px(3), 5.6f, 1e-5f);  // 5.2 moved in two samples
  EXPECT_NEAR(runs.px(4), 9.6f, 1e-5f);
  EXPECT_EQ(from_start, 1);

  // Blocked from the start: the first run does not begin at the first sample.
  field.regions.clear();
  wall(-1, -1, 0.5f, 1);
  bordlib(PointList{}, 0, 1.0f, 0, 0, 10, 0, Z, 0.0f, runs, from_start);
  ASSERT_EQ(runs.size(), 2);
  EXPECT_NEAR(runs.px(0), 1.0f, 1e-5f);
  EXPECT_EQ(from_start, 0);
}

TEST_F(WallsTest, BordlibDropsARunLeftWithOneSample) {
  // Free only round x = 5: samples 4.6 .. 5.4 (five samples) shrink to one.
  wall(-1, -1, 4.5f, 1);
  wall(5.5f, -1, 11, 1);
  PointList runs;
  int from_start = 1;
  bordlib(PointList{}, 0, 1.0f, 0, 0, 10, 0, Z, 0.0f, runs, from_start);
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(from_start, 0);
  // A short segment is sampled in tenths of its length.
  field.regions.clear();
  bordlib(PointList{}, 0, 1.0f, 0, 0, 0.1f, 0, Z, 0.0f, runs, from_start);
  ASSERT_EQ(runs.size(), 2);
  EXPECT_NEAR(runs.px(1), 0.08f, 1e-5f);
}

TEST_F(WallsTest, TstbordFindsTheInnerLoopsWithinOffsetLessThree) {
  const PointList boundary = list({{B, B}, {0, 0}, {100, 0}, {B, B}, {0, 10}, {10, 10}, {B, B}});
  struct Case {
    int start;
    float offset, px, py;
    int want;
  };
  const Case cases[] = {
      {4, 5.0f, 5, 8.5f, 1},  // 1.5 from the inner segment, reach 2
      {4, 5.0f, 5, 7.5f, 0},  // 2.5
      {4, 5.0f, 5, 1, 0},     // near the outer loop, which is before the start
      {0, 5.0f, 5, 1, 1},
      {4, 2.9f, 5, 10, 0},    // an offset below 3 reaches nothing
      {4, 5.0f, -1, 11, 1},   // off the segment: its start, 1.4 away
  };
  for (const Case& c : cases) EXPECT_EQ(tstbord(boundary, c.start, c.offset, c.px, c.py), c.want) << c.px << " " << c.py;
}

TEST_F(WallsTest, TstpassLooksHalfAUnitAboveTheHeight) {
  const PointList ring = list({{0, 0}, {10, 0}, {B, B}, {0, 5}, {10, 5}});
  field.rectangle(4, -1, 5, 1, Z + 0.4f);
  EXPECT_EQ(tstpass(ring, Z), 0);
  field.rectangle(6, 4, 7, 6, Z + 0.6f);
  EXPECT_EQ(tstpass(ring, Z), 1);
  EXPECT_EQ(tstpass(list({{0, 5}, {B, B}, {10, 5}}), Z), 0);  // no segment across a break
}

TEST_F(WallsTest, TstmilTestsEveryThirdSegmentOverTheFirstHalf) {
  // Ten points along x: segments 0, 3 (of 0 .. 8) reach half the points.
  PointList loop;
  for (int i = 0; i < 10; ++i) loop.add(static_cast<float>(i), 0);
  for (float mid : {0.5f, 3.5f}) {
    field.regions.clear();
    field.rectangle(mid - 0.1f, -0.1f, mid + 0.1f, 0.1f, Z + 1);
    EXPECT_EQ(tstmil(loop, Z), 1) << mid;
  }
  for (float mid : {1.5f, 2.5f, 6.5f}) {
    field.regions.clear();
    field.rectangle(mid - 0.1f, -0.1f, mid + 0.1f, 0.1f, Z + 1);
    EXPECT_EQ(tstmil(loop, Z), 0) << mid;
  }
}

TEST_F(WallsTest, FltbclKeepsTheLowLoops) {
  field.rectangle(20, -1, 21, 1, Z + 1);
  const PointList in = list({{B, B}, {0, 0}, {1, 0}, {B, B}, {19, 0}, {20.5f, 0}, {B, B}, {30, 0}, {B, B}});
  PointList out;
  fltbcl(in, Z + 0.5f, out);
  EXPECT_EQ(points(out), (std::vector<XY>{{B, B}, {0, 0}, {1, 0}, {B, B}, {30, 0}, {B, B}}));
  fltbcl(list({{B, B}}), Z, out);
  EXPECT_EQ(points(out), (std::vector<XY>{{B, B}}));
}

}  // namespace
}  // namespace kvl::flatlevel
