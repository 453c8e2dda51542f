/*
 * Checks distpas, petitzon and zonproche against tables of hand-worked cases, and distpas also
 * against a plain-loop reference on random stores. The tables build a small contour store or a
 * list of centres, call the routine and compare its 0 or 1, with a trace naming the case that
 * fails. The random test draws contours with a few extreme points and steps, then requires both
 * forms to agree. Point and contour numbers passed to the routines count from 1, while the vectors
 * behind them count from 0.
 */
#include "programs/levpocket/contour_tests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "testing/levpocket_literal.h"

namespace kvl::levpocket {
namespace {

using Points = std::vector<std::pair<float, float>>;

// A contour store grown one contour at a time: x, y and z stay equally long, and end holds the
// running point total after each contour. After adding 2 points and then 1, end is {2, 3}, so
// contour 2 is point 3 alone.
struct Store {
  std::vector<float> x, y, z;
  std::vector<int> end;
  // Gives every point of the contour the same z word and returns the new contour's number, from 1.
  int add(const Points& pts, float word = 0.0f) {
    for (const auto& p : pts) x.push_back(p.first), y.push_back(p.second), z.push_back(word);
    end.push_back(static_cast<int>(x.size()));
    return static_cast<int>(end.size());
  }
  int npts() const { return static_cast<int>(x.size()); }
  int last() const { return static_cast<int>(end.size()); }
  // Tests the contour added last, so earlier contours must be added before the one under test.
  int pas(float p) const { return distpas(npts(), x.data(), y.data(), end.data(), last(), p); }
};

TEST(Distpas, BandBoundsFootRuleAndEarlierContoursOnly) {
  const float p = 2.0f;
  // In the closing-segment case, (3, 5) is 5 from the first segment and 7 from the second, so the
  // result is 1. A segment from (10, 10) back to (0, 0) would pass 1.414 away, with its foot at
  // (4, 4), and turn the result to 0. Step 0 gives the band -0.1 to 0.1, which takes in distance
  // 0; step -0.2 gives -0.3 to -0.1, which no distance can reach.
  const struct {
    const char* what;
    Points earlier, newest;
    float p;
    int result;
  } cases[] = {
      {"at p - 0.1 exactly (strict)", {{0, 0}, {10, 0}}, {{5, p - 0.1f}}, p, 1},
      {"at p + 0.1 exactly (strict)", {{0, 0}, {10, 0}}, {{5, p + 0.1f}}, p, 1},
      {"just inside the band from below", {{0, 0}, {10, 0}}, {{5, 1.91f}}, p, 0},
      {"just inside the band from above", {{0, 0}, {10, 0}}, {{5, 2.09f}}, p, 0},
      {"well away", {{0, 0}, {10, 0}}, {{5, 5}, {6, 5}}, p, 1},
      {"one point of several in the band", {{0, 0}, {10, 0}}, {{5, 5}, {6, 2}, {7, 5}}, p, 0},
      {"foot beyond the end: the first point counts (12 away)", {{0, 0}, {10, 0}}, {{12, 0}}, p, 1},
      {"foot before the start: the first point (2 away)", {{0, 0}, {10, 0}}, {{-2, 0}}, p, 0},
      {"no closing segment is added", {{0, 0}, {10, 0}, {10, 10}}, {{3, 5}}, 1.41421354f, 1},
      {"step 0: a point closer than 0.1", {{0, 0}, {10, 0}}, {{5, 0.05f}}, 0.0f, 0},
      {"step 0: on the contour", {{0, 0}, {10, 0}}, {{5, 0}}, 0.0f, 0},
      {"step 0: 0.1 away", {{0, 0}, {10, 0}}, {{5, 0.1f}}, 0.0f, 1},
      {"a negative step has no band", {{0, 0}, {10, 0}}, {{5, 0}}, -0.2f, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Store s;
    s.add(c.earlier);
    s.add(c.newest);
    EXPECT_EQ(s.pas(c.p), c.result);
  }
}

TEST(Distpas, OnlyContoursBeforeTheNewestCount) {
  Store s;
  // With c = 0 on an empty store there is no point to read, so the answer 1 has to come from the c
  // <= 1 rule.
  EXPECT_EQ(distpas(0, s.x.data(), s.y.data(), s.end.data(), 0, 2.0f), 1);
  s.add({{0, 0}, {10, 0}});
  EXPECT_EQ(s.pas(2.0f), 1) << "a single contour";
  s.add({{50, 50}, {60, 50}});
  s.add({{55, 52}});  // 2 from contour 2
  EXPECT_EQ(s.pas(2.0f), 0);
  // Contour 2 is tested against contour 1 only: contour 3 comes later.
  EXPECT_EQ(distpas(s.npts(), s.x.data(), s.y.data(), s.end.data(), 2, 2.0f), 1);
}

// Random stores: the indexed form gives the plain loops' result.
TEST(Distpas, MatchesThePlainLoops) {
  // The fixed seed makes a failing trial number repeatable with the same standard library.
  std::mt19937 rng(7);
  const auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  int zeros = 0;
  const int trials = 120;
  for (int trial = 0; trial < trials; ++trial) {
    Store s;
    // Around 30000 neighbouring floats are about 0.002 apart, so rounding weighs far more on the
    // band edges than near the origin.
    const float offset = trial % 4 == 3 ? 30000.0f : 0.0f;  // far from the origin: coarser floats
    const int earlier = 1 + pick(8);
    for (int k = 0; k < earlier; ++k) {
      Points pts;
      // At least two points, so every earlier contour has a segment to measure against.
      const int n = 2 + pick(trial % 3 == 0 ? 600 : 60);
      float x = offset + uniform(-50, 50), y = uniform(-50, 50);
      for (int i = 0; i < n; ++i) {
        pts.emplace_back(x, y);
        const float len = pick(50) == 0 ? uniform(50, 400) : uniform(0, 3);  // some long segments
        const float a = uniform(0, 6.2831853f);
        x += len * std::cos(a), y += len * std::sin(a);
      }
      // An infinite x puts a segment without finite bounds in about one contour in ten; the result
      // must still match the plain loops.
      if (pick(10) == 0) pts[static_cast<std::size_t>(pick(n))].first = INFINITY;
      s.add(pts);
    }
    Points newest;
    const int n = 1 + pick(trial % 2 == 0 ? 400 : 30);
    const float cx = offset + uniform(-40, 40), cy = uniform(-40, 40);
    for (int i = 0; i < n; ++i) newest.emplace_back(cx + uniform(-30, 30), cy + uniform(-30, 30));
    if (pick(10) == 0) newest[0].second = NAN;
    s.add(newest);
    // A step whose band edge lies exactly on a distance of the store, or
    // any step.
    float p = uniform(0, 6);
    if (trial % 3 == 1) {
      // end[last - 2] closes the last earlier contour, so q falls on a point of the newest one,
      // and i starts a segment of contour 1. With end = {4, 9}, q is 5 to 9 and i is 1 to 3.
      // Adding 0.1 to their distance puts it on the band's lower edge, subtracting 0.1 on the
      // upper one, up to float rounding.
      const int q = s.end[static_cast<std::size_t>(s.last() - 2)] + 1 + pick(n);
      const int i = 1 + pick(s.end[0] - 1);
      p = testing::literal::segment_distance(s.x[q - 1], s.y[q - 1], s.x[i - 1], s.y[i - 1], s.x[i], s.y[i]) +
          (pick(2) == 0 ? 0.1f : -0.1f);
    }
    const int plain = testing::literal::distpas(s.x.data(), s.y.data(), s.end.data(), s.last(), p);
    ASSERT_EQ(s.pas(p), plain) << "trial " << trial << " p " << p;
    zeros += plain == 0 ? 1 : 0;
  }
  // Guards the comparison itself: of 120 trials, 25 to 95 must give 0, so that agreement can't
  // come from nearly all stores giving one answer.
  EXPECT_GT(zeros, trials / 5);
  EXPECT_LT(zeros, trials - trials / 5);
}

TEST(Petitzon, OneZWordAndTheBoxWithinTwoR) {
  // r is 1 in each case, so the box limit is 2. In the drifting case the words span 0.027 in all,
  // but neighbours differ by 0.009, and only neighbours are compared.
  const struct {
    const char* what;
    Points pts;
    std::vector<float> words;
    int result;
  } cases[] = {
      {"box exactly 2r by 2r", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {3, 3, 3, 3}, 0},
      {"wider than 2r", {{0, 0}, {2.001f, 0}, {2.001f, 2}, {0, 2}}, {3, 3, 3, 3}, 1},
      {"higher than 2r", {{0, 0}, {2, 0}, {2, 2.001f}, {0, 2.001f}}, {3, 3, 3, 3}, 1},
      {"z words 0.011 apart", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {3, 3, 3.011f, 3.011f}, 1},
      {"z words 0.0099 apart are one", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {3, 3.0099f, 3.0099f, 3}, 0},
      {"drifting z words: each step within 0.01", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {3, 3.009f, 3.018f, 3.027f}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Store s;
    // The run tested starts at point 2. Were this point read, its word 99 and its place 48 or more
    // away would turn the expected 0 results into 1.
    s.add({{50, 50}}, 99);  // a point before the run, with another word
    // Each point is added as its own contour, since add takes one word per contour; petitzon gets
    // the run as point indices, so the end table plays no part.
    for (std::size_t i = 0; i < c.pts.size(); ++i) s.add({c.pts[i]}, c.words[i]);
    const int last = s.npts();
    EXPECT_EQ(petitzon(s.npts(), s.x.data(), s.y.data(), s.z.data(), 2, last, 1.0f), c.result);
  }
}

TEST(Zonproche, WithinTwoInXAndInY) {
  const std::vector<float> sx = {10, 20}, sy = {10, 20};
  // For (11.99, 8.01) both offsets from the first centre are 1.99, just inside the strict limit.
  // The last case passes n = 1, so only (10, 10) counts, 11 away in x, although the second centre
  // is 1 away.
  const struct {
    const char* what;
    float x, y;
    int n, result;
  } cases[] = {
      {"no skipped zone", 10, 10, 0, 0},
      {"on a centre", 10, 10, 2, 1},
      {"1.99 in x and in y", 11.99f, 8.01f, 2, 1},
      {"dx 2.0 exactly", 12, 10, 2, 0},
      {"dy 2.0 exactly", 10, 8, 2, 0},
      {"near the second centre", 21, 19, 2, 1},
      {"near the second centre, which is not counted", 21, 19, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(zonproche(c.n, sx.data(), sy.data(), c.x, c.y), c.result);
  }
}

}  // namespace
}  // namespace kvl::levpocket
