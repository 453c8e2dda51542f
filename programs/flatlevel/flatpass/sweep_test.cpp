#include "programs/flatlevel/flatpass/sweep.h"

#include <gtest/gtest.h>

#include <cmath>

#include "programs/flatlevel/flatpass/test_lists.h"
#include "testing/capture.h"

namespace kvl::flatlevel {
namespace {

using test::B;
using test::loops;
using test::rect;

TEST(Balpar, ARectangleIsSweptFromTheFlatWidthInsideAtAQuarterOfIt) {
  const PointList pass = loops({rect(0, 0, 40, 20)});
  const PointList boundary = loops({rect(-10, -10, 50, 30)});
  PointList passes;
  int count = 0;
  float spacing = 0.0f;
  balpar(pass, boundary, 2.0f, passes, count, spacing);
  EXPECT_FLOAT_EQ(spacing, 0.3f);  // max(0.3, min(2, 0.04)), at most 0.5
  ASSERT_GT(count, 0);
  EXPECT_EQ(passes.size(), count);
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (int i = 0; i < passes.size(); ++i) {
    if (!passes.is_point(i)) continue;
    x0 = std::min(x0, passes.px(i)), x1 = std::max(x1, passes.px(i));
    y0 = std::min(y0, passes.py(i)), y1 = std::max(y1, passes.py(i));
  }
  // Every pass within the box less f.
  EXPECT_GE(x0, 2.0f - 1e-3f);
  EXPECT_LE(x1, 38.0f + 1e-3f);
  EXPECT_GE(y0, 2.0f - 1e-3f);
  EXPECT_LE(y1, 18.0f + 1e-3f);
  EXPECT_LT(x0, 2.5f);
  EXPECT_GT(x1, 37.5f);
}

TEST(Balpar, TooManySegmentsWidenTheSpacingAndAtLastGiveUp) {
  struct Case {
    float side;
    bool swept;
    float spacing;
  };
  // 3000 across with f = 2: 0.25 f caps the spacing at 0.5 (about 12000
  // lines) and g + 1 no longer widens it; the spacing grows by 1.25 and
  // 0.625 fits (about 9600). 40000 across: even at the spacing f the lines
  // are too many.
  for (const Case& c : {Case{3000, true, 0.625f}, Case{40000, false, 0}}) {
    const PointList pass = loops({rect(0, 0, c.side, c.side)});
    PointList passes;
    int count = -1;
    float spacing = -1.0f;
    testing::ConsoleCapture console;
    balpar(pass, pass, 2.0f, passes, count, spacing);
    if (c.swept) {
      EXPECT_GT(count, 0) << c.side;
      EXPECT_FLOAT_EQ(spacing, c.spacing) << c.side;
      EXPECT_EQ(console.out_text, "");
    } else {
      EXPECT_EQ(count, 0) << c.side;
      EXPECT_TRUE(passes.empty()) << c.side;
      EXPECT_EQ(console.out_text, " no sweep of the flat area: more than 9998 segments\n");
    }
  }
}

TEST(Ordbcl, LongestFirstOutAndBackShortOnesBecomeCircles) {
  // Three parallel chords: 10, 20 long, and a 1-long one (a circle of 0.5).
  const PointList in = test::list({{B, B}, {0, 0}, {10, 0}, {B, B}, {0, 10}, {20, 10}, {B, B}, {30, 30}, {31, 30}, {B, B}});
  PointList out;
  ordbcl(2.0f, in, out);
  const std::vector<LoopRange> ls = loops_of(out);
  ASSERT_EQ(ls.size(), 3u) << ::testing::PrintToString(test::points(out));
  EXPECT_EQ(test::points(out)[static_cast<std::size_t>(ls[0].first)], (test::XY{0, 10}));
  EXPECT_EQ(ls[0].count(), 3);  // out and back
  EXPECT_EQ(out.px(ls[0].first + 1), 20.0f);
  EXPECT_EQ(out.px(ls[0].last), 0.0f);
  EXPECT_EQ(ls[1].count(), 3);
  EXPECT_GT(ls[2].count(), 8);  // the circle of 0.25 f round a point of the loop, out and back
  float x0 = 1e9f, x1 = -1e9f;
  for (int i = ls[2].first; i <= ls[2].last; ++i) x0 = std::min(x0, out.px(i)), x1 = std::max(x1, out.px(i));
  EXPECT_NEAR(x1 - x0, 1.0f, 1e-3f);
  const float cx = (x0 + x1) / 2;
  EXPECT_TRUE(std::fabs(cx - 30) < 1e-3f || std::fabs(cx - 31) < 1e-3f) << cx;
  EXPECT_EQ(out.px(out.size() - 1), B);
}

TEST(Ordbcl, ALoopCrossingTheOutputIsLeftOut) {
  const PointList in = test::list({{B, B}, {0, 0}, {20, 0}, {B, B}, {5, -5}, {5, 5}, {B, B}});
  PointList out;
  ordbcl(2.0f, in, out);
  ASSERT_EQ(loops_of(out).size(), 1u) << ::testing::PrintToString(test::points(out));
  EXPECT_EQ(tstbcl(test::list({{0, 0}, {20, 0}}), test::list({{5, -5}, {5, 5}}), 2.0f), 1);
  EXPECT_EQ(tstbcl(test::list({{0, 0}, {20, 0}}), test::list({{0, 1}, {20, 1}}), 2.0f), 1);  // within f all along
  EXPECT_EQ(tstbcl(test::list({{0, 0}, {20, 0}}), test::list({{0, 5}, {20, 5}}), 2.0f), 0);
}

TEST(Ordbcl, FarOffCoordinatesAreTestedLikeNearOnes) {
  EXPECT_EQ(tstbcl(test::list({{1e30f, 0}, {1e30f, 20}}), test::list({{1e30f, 0}, {1e30f, 20}}), 2.0f), 0);
  EXPECT_EQ(tstbcl(test::list({{0, 0}, {20, 0}}), test::list({{2e12f, -5}, {2e12f, 5}}), 2.0f), 0);
}

}  // namespace
}  // namespace kvl::flatlevel
