/*
 * Checks both size measures on squares, circles and degenerate runs whose extents and distances
 * can be worked out by hand. Points splits a point list into the separate x and y arrays the
 * functions take, and first and last are passed as indices from 1. The cases lie on both sides of
 * each threshold: 2h and 0.9h for the box, d / 2 and 100 points for the small contour.
 */
#include "programs/roughing/contour_tests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "programs/roughing/test_contours.h"

namespace kvl::levrough {
namespace {

using test::Pt;

struct Points {
  std::vector<float> x, y;
  explicit Points(const std::vector<Pt>& pts) {
    for (const Pt& p : pts) x.push_back(p.x), y.push_back(p.y);
  }
  int n() const { return static_cast<int>(x.size()); }
};

std::vector<Pt> square(float side, float x0 = 0, float y0 = 0) { return test::square(x0, y0, side); }

// Gives n + 1 points: i % n is 0 at i = n, so the last point repeats the first exactly and closes
// the contour.
std::vector<Pt> circle(float r, int n, float cx = 0, float cy = 0) {
  std::vector<Pt> pts;
  for (int i = 0; i <= n; ++i) {
    const double a = 2 * 3.14159265358979 * (i % n) / n;
    pts.push_back({static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a))});
  }
  return pts;
}

TEST(Boitctr, ExtentsAndDistanceFromTheCentre) {
  const struct {
    const char* what;
    std::vector<Pt> pts;
    float h;
    int result;
    float size, cx, cy;
  } cases[] = {
      {"side 1, h 1: extents below 2, corners 0.71 from the centre", square(1), 1, 1, 1, 0.5f, 0.5f},
      {"side 2, h 1: corners 1.41 from the centre", square(2), 1, -1, 2, 1, 1},
      {"side 2, h 1.6: extents below 3.2, corners 1.41 within 1.44", square(2, 4, 6), 1.6f, 1, 2, 5, 7},
      {"side 2, h 1.1: extents below 2.2 but corners beyond 0.99", square(2), 1.1f, -1, 2, 1, 1},
      {"a thin strip 4 long, h 2.5: the extent 4 is below 5, the ends 2 from the centre",
       {{0, 0}, {4, 0}, {4, 0.1f}, {0, 0.1f}}, 2.5f, 1, 4, 2, 0.05f},
      {"one point", {{3, 4}}, 1, 1, 0, 3, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Points run(c.pts);
    // 9 is not a possible result, so a value left unwritten would show.
    int result = 9;
    float size = 0, cx = 0, cy = 0;
    boitctr(run.n(), run.x.data(), run.y.data(), 1, run.n(), c.h, result, size, cx, cy);
    EXPECT_EQ(result, c.result);
    EXPECT_FLOAT_EQ(size, c.size);
    EXPECT_FLOAT_EQ(cx, c.cx);
    EXPECT_FLOAT_EQ(cy, c.cy);
  }
}

// Here the centre is (5, 5) and a corner lies 7.07 away, far beyond 0.9 x 2 = 1.8.
TEST(Boitctr, ResultZeroOnlyWhenNoPointIsFar) {
  // Extents of 2h or more put an extreme point at least h from the centre,
  // so a wide run always ends at -1.
  const Points run(square(10));
  int result = 9;
  float size, cx, cy;
  boitctr(run.n(), run.x.data(), run.y.data(), 1, run.n(), 2, result, size, cx, cy);
  EXPECT_EQ(result, -1);
}

// Points 2 to 6 are the unit square; the far points 1 and 7 would give -1 if the range were
// ignored. The range 4 to 3 is empty.
TEST(Boitctr, SubRunAndEmptyRun) {
  const Points run({{100, 100}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {-50, 7}});
  int result;
  float size, cx, cy;
  boitctr(run.n(), run.x.data(), run.y.data(), 2, 6, 1, result, size, cx, cy);
  EXPECT_EQ(result, 1);
  EXPECT_FLOAT_EQ(size, 1);
  boitctr(run.n(), run.x.data(), run.y.data(), 4, 3, 1, result, size, cx, cy);
  EXPECT_EQ(result, 1);
  EXPECT_LT(size, 0);
}

TEST(Petitctr, SmallRoundContours) {
  const std::vector<Pt> big = circle(5, 120);
  std::vector<Pt> spike = circle(0.5f, 24);
  // The circle's 25 points become 26. The spike lies about 3 from the centre, beyond d / 2 = 1,
  // while the interior distance stays below 1, so the point test runs and fails.
  spike.insert(spike.begin() + 6, {3, 0.4f});  // one point far out
  const struct {
    const char* what;
    std::vector<Pt> pts;
    float d;
    bool small;         // the size is the interior distance
    float min_size, max_size;
  } cases[] = {
      {"a circle of radius 0.5 within d = 2", circle(0.5f, 24), 2, true, 0.4f, 0.5f},
      {"a point beyond d / 2 of the centre", spike, 2, false, 1e7f, 1e7f},
      {"interior distance not below d / 2: no point test", circle(0.5f, 24), 0.8f, true, 0.4f, 0.5f},
      {"more than 100 points", big, 20, false, 1e7f, 1e7f},
      {"too few points for an interior", {{0, 0}, {1, 0}}, 2, true, -10000, -10000},
  };
  // With d = 0.8 the interior distance, just under 0.5, is not below 0.4, so it is returned as it
  // is. Two points enclose nothing, and -10000 comes through unchanged.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Points run(c.pts);
    // Starting the centre at 99 makes the (0, 0) of a run that is too long visible as a written
    // value.
    float cx = 99, cy = 99, size = 0;
    petitctr(run.n(), run.x.data(), run.y.data(), 1, run.n(), c.d, cx, cy, size);
    EXPECT_GE(size, c.min_size);
    EXPECT_LE(size, c.max_size);
    if (c.pts.size() > 100) {
      EXPECT_EQ(cx, 0.0f);
      EXPECT_EQ(cy, 0.0f);
    }
  }
}

// 99 segments and the closing point make exactly 100, the longest run that is still measured; the
// 121 points above are not.
TEST(Petitctr, HundredPointsAreMeasured) {
  const Points run(circle(0.5f, 99));  // 100 points
  float cx, cy, size;
  petitctr(run.n(), run.x.data(), run.y.data(), 1, run.n(), 2, cx, cy, size);
  EXPECT_GT(size, 0.4f);
  EXPECT_LE(size, 0.5f);
  EXPECT_NEAR(cx, 0, 0.1f);
  EXPECT_NEAR(cy, 0, 0.1f);
}

}  // namespace
}  // namespace kvl::levrough
