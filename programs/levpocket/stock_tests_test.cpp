/*
 * Checks the four stock-contact routines in two ways: tables of hand-worked cases, then random
 * clouds and contours compared with the plain loops in testing::literal. Cloud and Store keep
 * their coordinates in vectors, and each call gets their data() pointers with the counts. Point
 * and contour numbers start at 1 while the vectors start at 0, so point i of a contour store is
 * element i - 1. The random tests share a fixture whose engine has a fixed seed, and each draw
 * advances it, so adding or moving a draw changes all the data that follows in that test.
 */
#include "programs/levpocket/stock_tests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "testing/levpocket_literal.h"

namespace kvl::levpocket {
namespace {

// Serves both ways: the coordinate ptattaq returns when there is no leading point, and, being
// above 99990, an undefined drilled coordinate passed in.
constexpr float kNone = 99999.0f;

struct StockPt {
  float x, y, z;
};

// A stock-contact cloud as the arrays the routines take.
struct Cloud {
  // Parallel arrays: index j in all three is one stock point, so points go in through add, which
  // lengthens them together.
  std::vector<float> X, Y, Z;
  Cloud() = default;
  // Lets a case table write a cloud as nested braces; an empty pair of braces takes the default
  // constructor instead and gives n() = 0.
  Cloud(std::initializer_list<StockPt> pts) {
    for (const StockPt& p : pts) add(p.x, p.y, p.z);
  }
  void add(float x, float y, float z) { X.push_back(x), Y.push_back(y), Z.push_back(z); }
  int n() const { return static_cast<int>(X.size()); }
};

// A contour store of runs given point by point.
struct Store {
  std::vector<float> x, y;
  std::vector<int> end;
  void add(const std::vector<std::pair<float, float>>& pts) {
    for (const auto& p : pts) x.push_back(p.first), y.push_back(p.second);
    // Pushed after the points, so it holds the running total: runs of 2 and 3 points give end =
    // {2, 5}, and contour 2 is points 3 to 5.
    end.push_back(static_cast<int>(x.size()));
  }
  int npts() const { return static_cast<int>(x.size()); }
};

TEST(Ptattaq, SideRulesOnTheUnwidenedBox) {
  // Box 0..10 x 0..5 (the filler is left out), d = 2, drilled point (3, 4).
  const Cloud cloud{{0, 0, 0}, {10, 5, 0}, {99999, 99999, 99999}, {4, 1, 0}};
  const struct {
    const char* what;
    float ux, uy, x, y;
  } cases[] = {
      {"below, mid-span", 5, -1, 3, -2},
      {"below, within d of the box (no second widening)", 5, -1.5f, 3, -2},
      {"above", 5, 6, 3, 7},
      {"left", -1, 2, -2, 4},
      {"right (the filler would hold it inside)", 11, 2, 12, 4},
      {"inside", 5, 2, kNone, kNone},
      {"beyond the lower left corner", -1, -1, kNone, kNone},
      {"beyond the upper right corner", 11, 6, kNone, kNone},
      {"on the left edge", 0, 2, kNone, kNone},
      {"below, on the left edge's line", 0, -1, kNone, kNone},
      {"left, on the top edge's line", -1, 5, kNone, kNone},
      {"on the bottom edge", 5, 0, kNone, kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting from 0 rather than kNone makes the "no point" rows prove that the call writes the
    // outputs.
    float x = 0, y = 0;
    ptattaq(2.0f, cloud.n(), cloud.X.data(), cloud.Y.data(), c.ux, c.uy, 3.0f, 4.0f, x, y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

TEST(Ptattaq, NoLeadingPointWithoutARealStockPointOrDrilledPoint) {
  float x = 0, y = 0;
  // The cloud of a job without usict.tmp: one filler; its box is empty.
  const Cloud filler{{99999, 99999, 99999}};
  // The empty box has xmin = 10000000 and xmax = -10000000, so no user point can lie strictly
  // between its bounds and none of the four rules can hit.
  for (const auto& u : std::vector<std::pair<float, float>>{{5, -1}, {-1, 2}, {0, 0}, {1e6f, 3}}) {
    ptattaq(2.0f, filler.n(), filler.X.data(), filler.Y.data(), u.first, u.second, 3.0f, 4.0f, x, y);
    EXPECT_EQ(x, kNone);
    EXPECT_EQ(y, kNone);
  }
  const Cloud cloud{{0, 0, 0}, {10, 5, 0}};
  // The user point is left of the box, where the result would take the drilled y, here undefined;
  // the next call is below the box, where it would take the drilled x.
  ptattaq(2.0f, cloud.n(), cloud.X.data(), cloud.Y.data(), -1.0f, 2.0f, 3.0f, kNone, x, y);
  EXPECT_EQ(x, kNone);
  ptattaq(2.0f, cloud.n(), cloud.X.data(), cloud.Y.data(), 5.0f, -1.0f, kNone, 4.0f, x, y);
  EXPECT_EQ(x, kNone);
}

// Contour 2 of a store: (0, 0), (10, 0), (20, 0); radius 2 (near: within 3
// in x and y and closer than 3), or 4 where said (within 5, closer than 6).
TEST(Contbrut, ModesAgainstNearAndFarPoints) {
  Store store;
  // Contour 1 lies far from almost all the case clouds, so contour 2 has to be found through end:
  // it starts at point end(1) + 1 = 3.
  store.add({{100, 100}, {101, 100}});
  store.add({{0, 0}, {10, 0}, {20, 0}});
  const struct {
    const char* what;
    Cloud cloud;
    float r;
    // For "a far point after near ones", (0, 0) has a near point at h and goes on, (10, 0) has
    // none: mode 2.0 gives 1 there, while 1.2 goes on to (20, 0) and ends with 0.
    int below, at, above;  // results for rdata(22) = 1.0, 1.2 and 2.0
  } cases[] = {
      {"a near point above h", {{1, 1, 5}}, 2, 0, 1, 1},
      {"near points at h only", {{1, 1, 0}, {11, 1, 0}, {21, 1, 0}}, 2, 0, 0, 0},
      {"no near point", {{50, 50, 5}}, 2, 0, 0, 1},
      {"the first near point by index decides", {{0.5f, 0, 0}, {1, 1, 5}, {11, 1, 0}, {21, 1, 0}}, 2, 0, 0, 0},
      {"a later near point above h", {{1, 1, 5}, {0.5f, 0, 0}, {11, 1, 0}, {21, 1, 0}}, 2, 0, 1, 1},
      {"a far point after near ones", {{1, 1, 0}, {21, 1, 0}}, 2, 0, 0, 1},
      {"distance 3 is not near", {{3, 0, 5}, {11, 1, 0}, {21, 1, 0}}, 2, 0, 0, 1},
      {"distance 2.9 is near", {{2.9f, 0, 5}}, 2, 0, 1, 1},
      {"x difference 5 is within r + 1", {{5, 0, 5}}, 4, 0, 1, 1},
      {"x difference 5.5 is not, though closer than 1.5 r", {{-5.5f, 0, 5}, {10, 0, 0}, {20, 0, 0}}, 4, 0, 0, 1},
      {"no stock point", {}, 2, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const float modes[] = {1.0f, 1.2f, 2.0f};
    const int expected[] = {c.below, c.at, c.above};
    for (int m = 0; m < 3; ++m) {
      const int got = contbrut(c.cloud.n(), c.cloud.X.data(), c.cloud.Y.data(), c.cloud.Z.data(), store.npts(),
                               store.x.data(), store.y.data(), store.end.data(), 2, 0.0f, c.r, modes[m]);
      EXPECT_EQ(got, expected[m]) << "mode " << modes[m];
    }
  }
}

TEST(Contbrut, BelowModeOnePointTwoEveryContourGivesZero) {
  // The literal rule: a near point gives 0 at once and a far one goes on,
  // so no contour has contact below 1.2 (the V97 test serves that mode).
  Store store;
  store.add({{0, 0}, {10, 0}});
  // Both stock points are far above h = 0 and the first is near (0, 0), so height alone would
  // report a contact.
  const Cloud cloud{{1, 0, 100}, {50, 50, 100}};
  for (const float mode : {-5.0f, 0.0f, 1.0f, 1.1999f})
    EXPECT_EQ(contbrut(cloud.n(), cloud.X.data(), cloud.Y.data(), cloud.Z.data(), store.npts(), store.x.data(),
                       store.y.data(), store.end.data(), 1, 0.0f, 2.0f, mode),
              0)
        << mode;
}

TEST(Entv97, FlagsOfNearAndFarPoints) {
  Store store;
  store.add({{0, 0}, {10, 0}, {20, 0}});
  const struct {
    const char* what;
    Cloud cloud;
    int near, far;
  } cases[] = {
      {"every point near", {{1, 1, 0}, {11, 1, 0}, {21, 1, 0}}, 1, 0},
      {"the first point far ends the test", {{11, 1, 0}, {21, 1, 0}}, 0, 1},
      {"near, then far", {{1, 1, 0}, {21, 1, 0}}, 1, 1},
      {"no stock point", {}, 0, 1},
      {"distance 3 is not near", {{3, 0, 0}, {11, 1, 0}, {21, 1, 0}}, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // 9 is neither flag value, so a flag the routine left unwritten would fail the comparison.
    int near = 9, far = 9;
    entv97(c.cloud.n(), c.cloud.X.data(), c.cloud.Y.data(), store.npts(), store.x.data(), store.y.data(),
           store.end.data(), 2.0f, near, far);
    EXPECT_EQ(near, c.near);
    EXPECT_EQ(far, c.far);
  }
}

TEST(Toucheb, ToleranceBoundsAndIgnoredPoints) {
  // Radius 2, level 0; contour 1 is the segment (0, 0) - (10, 0), or
  // (99990, 0) - (100000, 0) for the filler rows.
  Store near_origin, far_out;
  near_origin.add({{0, 0}, {10, 0}});
  far_out.add({{99990, 0}, {100000, 0}});
  const struct {
    const char* what;
    // A reference, so both stores must be filled before the table and outlive it.
    const Store& store;
    StockPt p;
    int touch;
  } cases[] = {
      {"d - r just below 0.4", near_origin, {5, 2.39f, 0}, 1},
      {"d - r just above 0.4", near_origin, {5, 2.41f, 0}, 0},
      {"r - d just below 0.4", near_origin, {5, 1.61f, 0}, 1},
      {"r - d just above 0.4", near_origin, {5, 1.59f, 0}, 0},
      {"d just below 0.4", near_origin, {5, 0.39f, 0}, 1},
      {"d between the bands", near_origin, {5, 0.5f, 0}, 0},
      {"Z at level + 0.4 counts", near_origin, {5, 2, 0.4f}, 1},
      {"Z above level + 0.4 is ignored", near_origin, {5, 2, 0.41f}, 0},
      {"foot outside: the segment's first point, not the nearer end", near_origin, {12, 0, 0}, 0},
      {"X of 99990 is a real point", far_out, {99990, 2.2f, 0}, 1},
      {"X above 99990 is a filler", far_out, {99990.5f, 2.2f, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Cloud cloud{c.p};
    EXPECT_EQ(toucheb(cloud.n(), cloud.X.data(), cloud.Y.data(), cloud.Z.data(), c.store.npts(), c.store.x.data(),
                      c.store.y.data(), c.store.end.data(), 0.0f, 2.0f),
              c.touch);
  }
}

// Random clouds and contours: the indexed forms give the plain loops'
// results, ties by index included.
class StockRandom : public ::testing::Test {
 protected:
  // Google Test builds a new fixture for each test, so every test starts from this seed whatever
  // runs before it. The standard distributions may give other values with another standard
  // library.
  std::mt19937 rng{20240611};
  float uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  // A closed polygon around (cx, cy) of n points on a wobbly circle.
  void contour(Store& s, float cx, float cy, float radius, int n) {
    std::vector<std::pair<float, float>> pts;
    for (int i = 0; i < n; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
      const float rr = radius * uniform(0.9f, 1.1f);
      pts.emplace_back(cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    // Repeats the first vertex to close the polygon, so the run holds n + 1 points.
    pts.push_back(pts.front());
    s.add(pts);
  }
  // Stock points: uniform over the box, or clustered along the contour's
  // points, with repeats and random Z about h = 0.
  Cloud cloud(const Store& s, int n, bool clustered, float spread) {
    Cloud c;
    for (int j = 0; j < n; ++j) {
      float x, y;
      if (clustered) {
        const int i = pick(s.npts());
        // The comma operator fixes the order of the draws, x before y.
        x = s.x[i] + uniform(-spread, spread), y = s.y[i] + uniform(-spread, spread);
      } else {
        x = uniform(-120, 120), y = uniform(-120, 120);
      }
      // Only the place is copied; Z is drawn afresh below, so two points at one spot can differ in
      // height and the lower index has to decide. The test on j keeps the first point from reading
      // index -1.
      if (j > 0 && pick(20) == 0) x = c.X[j - 1], y = c.Y[j - 1];  // a repeated point
      if (pick(200) == 0) x = 99999, y = 99999;                     // a filler
      c.add(x, y, uniform(-1, 1));
    }
    return c;
  }
};

TEST_F(StockRandom, ContbrutAndEntv97MatchThePlainLoops) {
  int contacts = 0, cases = 0;
  for (int trial = 0; trial < 60; ++trial) {
    Store s;
    contour(s, 0, 0, 30, 12);
    contour(s, uniform(-20, 20), uniform(-20, 20), uniform(20, 90), 100 + pick(300));
    const bool clustered = trial % 2 == 0;
    Cloud c = cloud(s, 200 + pick(3000), clustered, uniform(0.5f, 8.0f));
    const float radii[] = {0.0f, 0.5f, 2.0f, 5.0f, 9.0f};
    // Radius goes by trial % 5 and clustering by trial % 2, so the 60 trials cover all ten pairs
    // six times. At radius 0 no point is near, since no distance is below 0.
    const float r = radii[trial % 5];
    for (const float mode : {1.0f, 1.2f, 2.0f}) {
      const int fast = contbrut(c.n(), c.X.data(), c.Y.data(), c.Z.data(), s.npts(), s.x.data(), s.y.data(),
                                s.end.data(), 2, 0.0f, r, mode);
      const int plain = testing::literal::contbrut(c.n(), c.X.data(), c.Y.data(), c.Z.data(), s.x.data(), s.y.data(),
                                                   s.end.data(), 2, 0.0f, r, mode);
      ASSERT_EQ(fast, plain) << "trial " << trial << " mode " << mode;
      contacts += fast, ++cases;
    }
    // Only Z at or below h: every contour point is looked at.
    Cloud low = c;
    // With no Z above h a near point cannot end the loop, so a 1 can come only from a contour
    // point without a near stock point.
    for (float& z : low.Z) z = -std::fabs(z);
    ASSERT_EQ(contbrut(low.n(), low.X.data(), low.Y.data(), low.Z.data(), s.npts(), s.x.data(), s.y.data(),
                       s.end.data(), 2, 0.0f, r, 2.0f),
              testing::literal::contbrut(low.n(), low.X.data(), low.Y.data(), low.Z.data(), s.x.data(), s.y.data(),
                                         s.end.data(), 2, 0.0f, r, 2.0f));
    int near = 0, far = 0, pnear = 0, pfar = 0;
    Store first;
    // entv97 reads contour 1 only, so contour 2 is copied into a store of its own. s.end[0] is the
    // number of the last point of contour 1 and therefore the vector index of the first point of
    // contour 2.
    first.x.assign(s.x.begin() + s.end[0], s.x.end());
    first.y.assign(s.y.begin() + s.end[0], s.y.end());
    first.end = {first.npts()};
    entv97(c.n(), c.X.data(), c.Y.data(), first.npts(), first.x.data(), first.y.data(), first.end.data(), r, near,
           far);
    testing::literal::entv97(c.n(), c.X.data(), c.Y.data(), first.x.data(), first.y.data(), first.end.data(), r,
                             pnear, pfar);
    ASSERT_EQ(near, pnear) << "trial " << trial;
    ASSERT_EQ(far, pfar) << "trial " << trial;
  }
  // Both outcomes occur, so the comparison means something.
  EXPECT_GT(contacts, cases / 10);
  EXPECT_LT(contacts, cases - cases / 10);
}

TEST_F(StockRandom, ACloudChangedInPlaceIsSeenAtTheNextCall) {
  Store s;
  contour(s, 0, 0, 30, 200);
  Cloud c = cloud(s, 3000, true, 1.0f);
  for (float& z : c.Z) z = -1.0f;
  const auto call = [&] {
    return contbrut(c.n(), c.X.data(), c.Y.data(), c.Z.data(), s.npts(), s.x.data(), s.y.data(), s.end.data(), 1,
                    0.0f, 2.0f, 2.0f);
  };
  // In mode 2.0 a contour point without a near stock point gives 1, so this 0 shows that each had
  // one before the shift.
  ASSERT_EQ(call(), 0);
  // Every stock point moves away: no contour point has a near one.
  for (float& x : c.X) x += 1000.0f;
  EXPECT_EQ(call(), 1);
}

TEST_F(StockRandom, TouchebMatchesThePlainLoop) {
  int touches = 0;
  for (int trial = 0; trial < 80; ++trial) {
    Store s;
    contour(s, uniform(-10, 10), uniform(-10, 10), uniform(5, 60), 10 + pick(60));
    Cloud c = cloud(s, 50 + pick(400), trial % 2 == 0, uniform(0.1f, 4.0f));
    // Below -0.4 the band around r cannot be met, as d is at least 0, and only d < 0.4 can give a
    // touch.
    const float r = uniform(-1.0f, 4.0f);
    const int fast = toucheb(c.n(), c.X.data(), c.Y.data(), c.Z.data(), s.npts(), s.x.data(), s.y.data(),
                             s.end.data(), 0.0f, r);
    ASSERT_EQ(fast, testing::literal::toucheb(c.n(), c.X.data(), c.Y.data(), c.Z.data(), s.x.data(), s.y.data(),
                                              s.end.data(), 0.0f, r))
        << "trial " << trial;
    touches += fast;
  }
  // Of 80 trials more than a tenth must touch and, below, fewer than nine tenths, so agreement on
  // a single constant answer would not pass.
  EXPECT_GT(touches, 8);
  EXPECT_LT(touches, 72);
}

}  // namespace
}  // namespace kvl::levpocket
