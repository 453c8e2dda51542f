#include "programs/flatlevel/flatpass/corners.h"

#include <gtest/gtest.h>

#include <cmath>

#include "programs/flatlevel/flatpass/heights.h"
#include "programs/flatlevel/flatpass/sweep.h"
#include "programs/flatlevel/flatpass/test_lists.h"
#include "testing/flat_heights.h"

namespace kvl::flatlevel {
namespace {

using test::B;

constexpr float Z = 5.0f;
constexpr float kDeg = 3.14159265f / 180.0f;

TEST(Bezier4, TwentyOnePointsFromTheFirstToTheLastExactly) {
  const float p0[2] = {0.1f, 0.3f}, p1[2] = {4, 7}, p2[2] = {9, -2}, p3[2] = {10.7f, 1.9f};
  float x[kBezierPoints + 1], y[kBezierPoints + 1];
  x[kBezierPoints] = y[kBezierPoints] = -1.0f;  // not touched
  bezier4(p0, p1, p2, p3, x, y);
  EXPECT_EQ(x[0], p0[0]);
  EXPECT_EQ(y[0], p0[1]);
  EXPECT_EQ(x[20], p3[0]);
  EXPECT_EQ(y[20], p3[1]);
  EXPECT_FLOAT_EQ(x[10], (p0[0] + 3 * p1[0] + 3 * p2[0] + p3[0]) / 8);
  EXPECT_FLOAT_EQ(y[10], (p0[1] + 3 * p1[1] + 3 * p2[1] + p3[1]) / 8);
  EXPECT_EQ(x[kBezierPoints], -1.0f);
}

// A flat face at Z everywhere; f = 2, length limit 3.
class CornerLoops : public ::testing::Test {
 protected:
  CornerLoops() { field.floor = Z; }
  CornerSettings settings(int sense = 1) const { return {1.0f, 2.1f, Z, sense, 3.0f, 2.0f, 0.2f}; }
  // The loop at P1 = (10, 0) coming from the left along x, turning by
  // `turn_deg` (left when positive) with legs of `leg`.
  int loop_points(float turn_deg, float leg, int sense = 1, float limit = 3.0f) {
    const float p0[2] = {10 - leg, 0}, p1[2] = {10, 0};
    const float p2[2] = {10 + leg * std::cos(turn_deg * kDeg), leg * std::sin(turn_deg * kDeg)};
    CornerSettings c = settings(sense);
    c.limit = limit;
    bclcoin(c, PointList{}, p0, p1, p2, p1, loop);
    return loop.size();
  }
  testing::FlatHeights field;
  HeightsScope scope{field};
  PointList loop;
};

TEST_F(CornerLoops, MadeOnlyWhereTheRingTurnsEnoughInItsOwnSense) {
  // 0.75 (pi - opening) against 0.5, or 0.35 with a leg of 2 L or more:
  // turns from about 38 degrees, 27 with a long leg.
  struct Case {
    float turn;
    float leg;
    bool made;
  };
  const Case cases[] = {
      {0, 10, false},  {10, 10, false}, {20, 10, false}, {30, 10, true},  {45, 10, true},
      {90, 10, true},  {135, 10, true}, {20, 4, false},  {30, 4, false},  {45, 4, true},
      {90, 4, true},   {135, 4, true},  {-90, 10, false}, {-45, 4, false},
  };
  for (const Case& c : cases) {
    const int n = loop_points(c.turn, c.leg);
    EXPECT_EQ(n, c.made ? kBezierPoints : 0) << c.turn << " degrees, leg " << c.leg;
    if (n > 0) {
      EXPECT_EQ(loop.px(0), 10.0f);
      EXPECT_EQ(loop.px(n - 1), 10.0f);
      EXPECT_EQ(loop.py(n - 1), 0.0f);
    }
  }
  // A clockwise ring turns right at its corners.
  EXPECT_EQ(loop_points(-90, 10, -1), kBezierPoints);
  EXPECT_EQ(loop_points(90, 10, -1), 0);
}

TEST_F(CornerLoops, GuardsLeaveTheCornerAlone) {
  // The length limit outside f + 0.1 .. 2 f + 0.1.
  EXPECT_EQ(loop_points(90, 10, 1, 2.05f), 0);
  EXPECT_EQ(loop_points(90, 10, 1, 4.2f), 0);
  EXPECT_EQ(loop_points(90, 10, 1, 4.1f), kBezierPoints);
  // Legs shorter than min(factor, L).
  EXPECT_EQ(loop_points(90, 0.9f), 0);
  // A break among the three points.
  const float p0[2] = {B, B}, p1[2] = {10, 0}, p2[2] = {10, 10};
  bclcoin(settings(), PointList{}, p0, p1, p2, p1, loop);
  EXPECT_EQ(loop.size(), 0);
  // Part in the corner: no Bezier loop, and a ring away from the walls
  // (d >= 0.1) gets no detour either.
  field.rectangle(11, -4, 15, 0.5f, Z + 3);
  EXPECT_EQ(loop_points(90, 10), 0);
}

TEST(Contcoin, TheDetourFollowsTheBoundaryAtTheOffsetNearTheCorner) {
  // The corner of a square wall sampled every 0.5 near (0, 0): the detour
  // runs at 2 from both sides round the convex corner of the face (an arc
  // round the vertex), starting at the end nearer the leg point.
  PointList boundary;
  boundary.add_break();
  for (int k = 8; k >= 1; --k) boundary.add(0, 0.5f * static_cast<float>(k));
  for (int k = 0; k <= 8; ++k) boundary.add(0.5f * static_cast<float>(k), 0);
  boundary.add_break();
  const float corner[2] = {1.0f, 1.0f}, leg[2] = {1.0f, 6.0f};
  PointList detour;
  contcoin(boundary, 2.0f, corner, leg, detour);
  ASSERT_GE(detour.size(), 3) << ::testing::PrintToString(test::points(detour));
  ASSERT_LE(detour.size(), kMaxDetourPoints);
  for (int i = 0; i < detour.size(); ++i) {
    const float x = detour.px(i), y = detour.py(i);
    // The distance to the boundary's two sides (x = 0, y >= 0 and y = 0,
    // x >= 0), or to the vertex between them.
    const float d = x >= 0 && y >= 0 ? std::min(x, y) : std::hypot(std::min(x, 0.0f), std::min(y, 0.0f));
    EXPECT_NEAR(std::fabs(d), 2.0f, 0.02f) << x << " " << y;
  }
  const int n = detour.size();
  EXPECT_LT(std::hypot(detour.px(0) - leg[0], detour.py(0) - leg[1]),
            std::hypot(detour.px(n - 1) - leg[0], detour.py(n - 1) - leg[1]));
  // Too far from every boundary point: nothing.
  const float far[2] = {20.0f, 20.0f};
  contcoin(boundary, 2.0f, far, leg, detour);
  EXPECT_TRUE(detour.empty());
}

TEST(Cercle, AtLeastEightPointsClosedAndNoneForNoRadius) {
  struct Case {
    float r;
    int least;
  };
  for (const Case& c : {Case{0.01f, 9}, Case{0.05f, 9}, Case{0.5f, 9}, Case{5.0f, 17}}) {
    PointList circle;
    cercle(3, 4, c.r, circle);
    ASSERT_GE(circle.size(), c.least) << c.r;
    ASSERT_LE(circle.size(), 1002) << c.r;
    EXPECT_EQ(circle.px(0), circle.px(circle.size() - 1)) << c.r;
    EXPECT_EQ(circle.py(0), circle.py(circle.size() - 1)) << c.r;
    for (int i = 0; i < circle.size(); ++i) {
      ASSERT_TRUE(std::isfinite(circle.px(i)) && std::isfinite(circle.py(i))) << c.r;
      EXPECT_NEAR(std::hypot(circle.px(i) - 3, circle.py(i) - 4), c.r, 1e-4f) << c.r;
    }
  }
  for (float r : {0.0f, -1.0f}) {
    PointList circle;
    cercle(3, 4, r, circle);
    EXPECT_TRUE(circle.empty()) << r;
  }
}

}  // namespace
}  // namespace kvl::flatlevel
