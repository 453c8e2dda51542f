#include "programs/flatlevel/flatpass/approach.h"

#include <gtest/gtest.h>

#include <cmath>

#include "programs/flatlevel/flatpass/heights.h"
#include "programs/flatlevel/flatpass/test_lists.h"
#include "testing/flat_heights.h"

namespace kvl::flatlevel {
namespace {

using test::B;
using test::loops;
using test::rect;

constexpr float Z = 5.0f;

TEST(Perproche, TheNearestPairAndTiesToTheLater) {
  const PointList boundary = loops({rect(0, 0, 10, 10)});
  struct Case {
    std::vector<PlungePoint> plunges;
    int index;
    float bx, by, d;
  };
  const Case cases[] = {
      {{{5, -3}}, 0, 5, 0, 3},
      {{{20, 20}, {5, 12}}, 1, 5, 10, 2},
      {{{5, -2}, {-2, 5}}, 1, 0, 5, 2},           // a tie: the later plunge point
      {{{-3, -4}}, 0, 0, 0, 5},                   // off every segment: a segment's start
      {{}, -1, B, B, 1e7f},
  };
  for (const Case& c : cases) {
    int index = -2;
    float bx = 0, by = 0, d = 0;
    perproche(boundary, c.plunges, index, bx, by, d);
    EXPECT_EQ(index, c.index);
    EXPECT_NEAR(bx, c.bx, 1e-4f);
    EXPECT_NEAR(by, c.by, 1e-4f);
    EXPECT_NEAR(d, c.d, 1e-3f);
  }
}

// The face at Z over 0..20 x 0..20, nothing round it.
class Approach : public ::testing::Test {
 protected:
  Approach() { field.rectangle(0, 0, 20, 20, Z); }
  testing::FlatHeights field;
  HeightsScope scope{field};
};

TEST_F(Approach, LienptNothingForPointsWithinOneHundredth) {
  float lx = 0, ly = 0;
  lienpt(3, 3, 3.005f, 3.009f, Z + 0.1f, 2.0f, lx, ly);
  EXPECT_EQ(lx, B);
  EXPECT_EQ(ly, B);
}

TEST_F(Approach, LienptTakesTheSidePointOffThePartElseTheLowestOnTheCircle) {
  // From (0, 10) towards (0, 20) along the face's edge: the side point on
  // the left is (-2, 10), over no part.
  float lx = 0, ly = 0;
  lienpt(0, 10, 0, 20, Z + 0.1f, 2.0f, lx, ly);
  EXPECT_NEAR(lx, -2.0f, 1e-4f);
  EXPECT_NEAR(ly, 10.0f, 1e-4f);
  // Towards (0, 0) the left side is the face: the circle's lowest point
  // outside the face, within its reach of 2.4.
  lienpt(0, 10, 0, 0, Z + 0.1f, 2.0f, lx, ly);
  ASSERT_NE(lx, B);
  EXPECT_LT(lx, 0.0f);
  EXPECT_NEAR(std::hypot(lx, ly - 10), 2.4f, 1e-3f);
  // A wall between the side point and the run: the side point is not taken.
  field.rectangle(-1.2f, 9, -0.8f, 11, Z + 5);
  lienpt(0, 10, 0, 20, Z + 0.1f, 2.0f, lx, ly);
  ASSERT_NE(lx, B);
  EXPECT_FALSE(std::fabs(lx + 2.0f) < 1e-3f && std::fabs(ly - 10.0f) < 1e-3f);
}

TEST_F(Approach, EntrextComesFromOutsideTheBoxToTheNearestBoundaryPoint) {
  const PointList boundary = loops({rect(0, 0, 20, 20)});
  const float box[4] = {0, 20, 0, 20};
  float ax = 0, ay = 0, bx = 0, by = 0;
  entrext(box, 2.0f, Z, boundary, ax, ay, bx, by);
  ASSERT_NE(ax, B);
  EXPECT_EQ(field.height(ax, ay), kNoPart);
  const float out = std::hypot(ax - bx, ay - by);
  EXPECT_LE(out, 2.5f);
  EXPECT_GT(out, 2.3f);
  // Walled all round, higher than Z + 0.5: no approach point.
  field.rectangle(-30, -30, 50, 50, Z + 3);
  field.regions.front().z = Z;
  entrext(box, 2.0f, Z, boundary, ax, ay, bx, by);
  EXPECT_EQ(ax, B);
  EXPECT_EQ(bx, B);
}

TEST_F(Approach, EntrextAsksForEachSegmentOnceACall) {
  // The face reaches past the widened box: round 1 finds no low point, and
  // round 2 (g = max(2, 0.5 r)) widens the box as much for r = 2 and 4, and
  // more for r = 6.
  field.regions.front() = {{-30, 50, 50, -30}, {-30, -30, 50, 50}, Z};
  const PointList boundary = loops({rect(0, 0, 20, 20)});
  const float box[4] = {0, 20, 0, 20};
  struct Case {
    float r;
    long long segments;  // the box's four sides, once per widening
  };
  for (const Case c : {Case{2.0f, 4}, Case{4.0f, 4}, Case{6.0f, 8}}) {
    field.segment_calls = 0;
    float ax = 0, ay = 0, bx = 0, by = 0;
    entrext(box, c.r, Z, boundary, ax, ay, bx, by);
    EXPECT_EQ(ax, B) << c.r;
    EXPECT_EQ(field.segment_calls, c.segments) << c.r;
  }
}

}  // namespace
}  // namespace kvl::flatlevel
