/*
 * Runs the contour clean-up on small hand-made contour sets and checks status, point count and
 * shape. A LoopSet gathers closed contours with their end table, clean() passes them to nettcon
 * under the chosen capacities, and Cleaned splits the separated output back into contours. The
 * scenes cover one contour, disjoint, nested and crossing ones, and the capacity limits from both
 * sides. The two helpers tridist and milseg are called directly at the end.
 */
#include "machining/offsetting/cleanup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "machining/geometry/geometry.h"
#include "machining/geometry/inside.h"
#include "machining/offsetting/test_contours.h"

namespace kvl::machining {
namespace {

// Closed contours one after the other with their end table, as the offset
// accumulates them.
struct LoopSet {
  std::vector<float> x, y;
  std::vector<int> ie;
  // Repeats the first point, so the contour closes exactly, and records the running point total as
  // its end: two squares give ends 5 and 10. The list must not be empty, since its front is read.
  void loop(const std::vector<std::pair<float, float>>& pts) {
    for (const auto& [px, py] : pts) x.push_back(px), y.push_back(py);
    x.push_back(pts.front().first), y.push_back(pts.front().second);
    ie.push_back(static_cast<int>(x.size()));
  }
  // Counterclockwise puts the inside on the left, which is sense 1 and counts +1; clockwise makes
  // an island that counts -1. Both start at (x0, y0).
  void square(float x0, float y0, float s, bool clockwise = false) {
    if (clockwise) {
      loop({{x0, y0}, {x0, y0 + s}, {x0 + s, y0 + s}, {x0 + s, y0}});
    } else {
      loop({{x0, y0}, {x0 + s, y0}, {x0 + s, y0 + s}, {x0, y0 + s}});
    }
  }
  void circle(float cx, float cy, float r, int n) {  // clockwise
    std::vector<std::pair<float, float>> pts;
    for (int i = 0; i < n; ++i) {
      const double a = -2.0 * M_PI * i / n;
      pts.emplace_back(static_cast<float>(cx + r * std::cos(a)),
                       static_cast<float>(cy + r * std::sin(a)));
    }
    loop(pts);
  }
};

// The -1 values are neither a valid status nor a count, so a result nettcon leaves unset cannot
// pass for success.
struct Cleaned {
  int nres = -1, istat = -1;
  std::vector<float> x, y;
  std::vector<test::Contour> contours() const { return test::split_contours(nres, x, y); }
};

Cleaned clean(const LoopSet& s, const CleanupLimits& limits = kOffsetCleanup) {
  Cleaned c;
  // Exactly the output capacity, so that a write past it is caught.
  c.x.assign(static_cast<std::size_t>(limits.output), 0.0f);
  c.y.assign(static_cast<std::size_t>(limits.output), 0.0f);
  nettcon(static_cast<int>(s.x.size()), static_cast<int>(s.ie.size()), s.x.data(), s.y.data(),
          s.ie.data(), c.nres, c.x.data(), c.y.data(), c.istat, limits);
  return c;
}

using test::inside;

TEST(Cleanup, OneContourComesBackUnchanged) {
  LoopSet s;
  s.loop({{0, 0}, {3, 7}, {-2, 5}});
  s.x.push_back(9), s.y.push_back(9);  // whatever follows its end is copied too
  // The end moves from 4 to 5 to take in the extra point, so this contour no longer ends on its
  // start.
  s.ie[0] = 5;
  const Cleaned c = clean(s);
  EXPECT_EQ(c.istat, 0);
  ASSERT_EQ(c.nres, 5);
  EXPECT_EQ(std::vector<float>(c.x.begin(), c.x.begin() + 5), s.x);
  EXPECT_EQ(std::vector<float>(c.y.begin(), c.y.begin() + 5), s.y);
}

TEST(Cleanup, DisjointContoursComeBackInOrderWithSeparators) {
  LoopSet s;
  s.square(0, 0, 10);
  s.square(20, 0, 5);
  const Cleaned c = clean(s);
  EXPECT_EQ(c.istat, 0);
  // Each square gives its 5 points and a separator, 12 values in all.
  const std::vector<float> ex = {0, 10, 10, 0, 0, kNoPoint, 20, 25, 25, 20, 20, kNoPoint};
  ASSERT_EQ(c.nres, static_cast<int>(ex.size()));
  EXPECT_EQ(std::vector<float>(c.x.begin(), c.x.begin() + c.nres), ex);
}

TEST(Cleanup, IslandsInsideAreKeptAndOutsideDropped) {
  LoopSet s;
  s.square(0, 0, 10);
  s.square(4, 4, 2, true);   // inside the boundary
  s.square(30, 0, 2, true);  // outside every boundary
  const Cleaned c = clean(s);
  EXPECT_EQ(c.istat, 0);
  const auto cs = c.contours();
  ASSERT_EQ(cs.size(), 2u);
  EXPECT_EQ(cs[0].front(), std::make_pair(0.0f, 0.0f));
  EXPECT_EQ(cs[1].front(), std::make_pair(4.0f, 4.0f));
}

TEST(Cleanup, OverlappingIslandsChainIntoOne) {
  LoopSet s;
  s.square(0, 0, 100);
  s.circle(40, 50, 10, 72);
  // The centres are 15 apart with radius 10, so the circles cross. An arc inside the other circle
  // counts +1 - 1 = 0 and is dropped; the outer arcs count 1 and stay.
  s.circle(55, 50, 10, 72);
  const Cleaned c = clean(s);
  EXPECT_EQ(c.istat, 0);
  const auto cs = c.contours();
  ASSERT_EQ(cs.size(), 2u);
  const auto& island = cs[1];
  EXPECT_EQ(island.front(), island.back());
  EXPECT_TRUE(inside(island, 40, 50) && inside(island, 55, 50) && inside(island, 47.5f, 50));
  // What each circle had inside the other is gone.
  for (const auto& [px, py] : island) {
    // The 0.05 allows for the chords: with 72 sides they dip about 0.01 inside the true circle.
    EXPECT_GE(std::hypot(px - 40.0f, py - 50.0f), 10.0f - 0.05f);
    EXPECT_GE(std::hypot(px - 55.0f, py - 50.0f), 10.0f - 0.05f);
  }
}

TEST(Cleanup, BoundaryCutByAnIsland) {
  // An island crossing the boundary: the boundary keeps what lies outside
  // the island, the island what lies inside the boundary; one contour.
  LoopSet s;
  s.square(0, 0, 10);
  // The island crosses the side x = 10 at y = 4 and y = 8. The boundary between them counts -1 and
  // goes, as does the island beyond x = 10 with count 0, leaving a notch in the square.
  s.square(8, 4, 4, true);
  const Cleaned c = clean(s);
  EXPECT_EQ(c.istat, 0);
  const auto cs = c.contours();
  ASSERT_EQ(cs.size(), 1u);
  EXPECT_TRUE(inside(cs[0], 5, 5));
  EXPECT_FALSE(inside(cs[0], 9, 6));
  EXPECT_FALSE(inside(cs[0], 11, 6));
}

TEST(Cleanup, FailuresGiveStatusOneAndNoResult) {
  LoopSet open;  // a contour that does not come back to its start cannot chain
  open.square(0, 0, 10);
  // The second contour stops at (20, 5), 5 away from its start and so far beyond the 0.1 chaining
  // reach.
  open.x.insert(open.x.end(), {20, 25, 25, 20}), open.y.insert(open.y.end(), {0, 0, 5, 5});
  open.ie.push_back(static_cast<int>(open.x.size()));
  LoopSet many;
  // Squares of side 1 every 3 units never touch, and their 2505 points fit the other tables, so
  // only the contour count is exceeded.
  for (int i = 0; i < 501; ++i) many.square(static_cast<float>(3 * i), 0, 1);
  LoopSet two;
  two.square(0, 0, 10);
  two.square(20, 0, 5);
  LoopSet bad_table = two;
  bad_table.ie = {8, 5};
  LoopSet past_end = two;
  // The set holds 10 points, so an end of 11 lies past them.
  past_end.ie = {5, 11};
  struct Case {
    const char* what;
    const LoopSet* s;
    CleanupLimits limits;
  } cases[] = {
      {"chain cannot be continued", &open, kOffsetCleanup},
      {"more than 500 contours", &many, kOffsetCleanup},
      {"output one point short", &two, {11, 500, 50000, 5000}},
      {"split list one point short", &two, {20000, 500, 9, 5000}},
      {"sub-pieces beyond the table", &two, {20000, 500, 50000, 1}},
      {"end table not ascending", &bad_table, kOffsetCleanup},
      {"end past the points", &past_end, kOffsetCleanup},
  };
  for (const auto& k : cases) {
    const Cleaned c = clean(*k.s, k.limits);
    EXPECT_EQ(c.istat, 1) << k.what;
    EXPECT_EQ(c.nres, 0) << k.what;
  }
  // Two uncrossed squares need 12 output points, 10 split points and 2 sub-pieces. With the
  // failing cases at 11, 9 and 1, this pins each bound exactly.
  const Cleaned fits = clean(two, {12, 500, 10, 2});  // exactly enough
  EXPECT_EQ(fits.istat, 0);
  EXPECT_EQ(fits.nres, 12);
}

TEST(Cleanup, FlatlevelLimitsAreSmaller) {
  EXPECT_LT(kFlatCleanup.split, kOffsetCleanup.split);
  EXPECT_LT(kFlatCleanup.pieces, kOffsetCleanup.pieces);
  // 450 small squares across the top of a long strip: about 2250 sub-pieces,
  // more than flatlevel holds.
  LoopSet s;
  s.loop({{0, 0}, {5000, 0}, {5000, 1}, {0, 1}});
  // Each square crosses the strip's top edge twice, which cuts the square into 3 pieces and adds 2
  // to the strip: 450 * 5 + 1 = 2251, between the limits of 2000 and 5000.
  for (int i = 0; i < 450; ++i) s.square(static_cast<float>(8 * i) + 1, 0.5f, 2, true);
  EXPECT_EQ(clean(s, kFlatCleanup).istat, 1);
  EXPECT_EQ(clean(s, kOffsetCleanup).istat, 0);
}

TEST(Cleanup, TridistKeepsEqualDistancesInOrder) {
  // The distances are 3, 1, 2, 1, 2, so both ties show whether input order survives and whether y
  // moves along with x.
  std::vector<float> x = {3, -1, 0, 1, 2}, y = {0, 0, 2, 0, 0};
  tridist(0, 0, 5, x.data(), y.data());
  EXPECT_EQ(x, (std::vector<float>{-1, 1, 0, 2, 3}));
  EXPECT_EQ(y, (std::vector<float>{0, 0, 2, 0, 0}));
}

TEST(Cleanup, MilsegTakesTheLaterOfNearlyLongestSegments) {
  const std::vector<float> x = {0, 4, 4, 8.005f, 9}, y = {0, 0, 1, 1, 1};
  float xm = 0, ym = 0;
  // The upper index comes first in the call. The third segment wins, with its midpoint at (4 +
  // 8.005) / 2.
  milseg(5, 1, x.data(), y.data(), xm, ym);  // lengths 4, 1, 4.005, 0.995
  EXPECT_FLOAT_EQ(xm, 6.0025f);
  EXPECT_FLOAT_EQ(ym, 1.0f);
  milseg(2, 1, x.data(), y.data(), xm, ym);
  EXPECT_FLOAT_EQ(xm, 2.0f);
  milseg(3, 1, x.data(), y.data(), xm, ym);  // 4 then 1: the first stays
  EXPECT_FLOAT_EQ(xm, 2.0f);
  // xm still holds 2 from the call before, so reading 0 shows that the point i1 was really
  // written.
  milseg(1, 1, x.data(), y.data(), xm, ym);  // no segment
  EXPECT_EQ(xm, 0.0f);
}

}  // namespace
}  // namespace kvl::machining
