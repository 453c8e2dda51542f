/*
 * Checks the limit and proximity tests on small hand-made shapes, with positions chosen on both
 * sides of the thresholds. Each table row starts with its flag at 9, which is neither answer, so a
 * function that failed to write it would be noticed.
 */
#include "programs/levrough/limits.h"

#include <gtest/gtest.h>

#include <vector>

#include "programs/levrough/level_cases.h"

namespace kvl::levrough {
namespace {

using cases::Pt;

// Puts a pen-up point in front of each loop, the first included, so several loops can share the
// arrays. These points count in n().
struct Limits {
  std::vector<float> x, y;
  explicit Limits(const std::vector<std::vector<Pt>>& loops) {
    for (const auto& loop : loops) {
      x.push_back(99999.0f), y.push_back(99999.0f);
      for (const Pt& p : loop) x.push_back(p.x), y.push_back(p.y);
    }
  }
  int n() const { return static_cast<int>(x.size()); }
};

// An L-shaped limit: the square 0..10 without the corner x < 5.2, y > 5.2.
const std::vector<Pt> kNotched = {{0, 0}, {10, 0}, {10, 10}, {5.2f, 10}, {5.2f, 5.2f}, {0, 5.2f}, {0, 0}};

TEST(Coupniv, CrossingsAndProbes) {
  const Limits square({cases::square(0, 0, 10)});
  const Limits notched({kNotched});
  // A pen-up break between (10, 0) and (10, 10): the segments touching it
  // would cross the hop from (20, 0) to (20, 30).
  std::vector<float> bx = {0, 10, 99999, 10, 0}, by = {0, 0, 99999, 10, 10};
  const struct {
    const char* what;
    const Limits* limits;
    Pt a, b;
    int flag;
  } cases[] = {
      {"crosses a limit far from both ends", &square, {-5, 5}, {5, 5}, 1},
      {"crossing within 0.1 of its end, midpoint outside", &square, {-5, 5}, {0.05f, 5}, 0},
      {"crossing within 0.1 of its start, midpoint outside", &square, {0.05f, 5}, {-5, 5}, 0},
      {"no crossing, all 5 probes inside", &square, {2, 2}, {8, 8}, 1},
      {"no crossing, 4 of 5 probes inside", &notched, {4.9f, 4.9f}, {5.1f, 5.1f}, 1},
      {"no crossing, 3 of 5 probes inside", &square, {0.2f, 5}, {0.4f, 5}, 0},
      {"outside", &square, {20, 20}, {30, 30}, 0},
  };
  // In the 4 of 5 case the midpoint is (5, 5) and only the probe at (4.5, 5.5) falls in the
  // cut-out corner. In the 3 of 5 case the midpoint is (0.3, 5), so the two left probes land at x
  // = -0.2, outside the square.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int flag = 9;
    coupniv(c.limits->n(), c.limits->x.data(), c.limits->y.data(), c.a.x, c.a.y, c.b.x, c.b.y, flag);
    EXPECT_EQ(flag, c.flag);
  }
  int flag = 9;
  // Taken as a real segment, (10, 0) to the break would meet the hop near (20, 10), far from both
  // ends, and give 1.
  coupniv(5, bx.data(), by.data(), 20.0f, 0.0f, 20.0f, 30.0f, flag);
  EXPECT_EQ(flag, 0) << "segments touching a pen-up point";
  // With no points the segment loop does not run, so the answer rests on the probes against an
  // empty polygon.
  coupniv(0, bx.data(), by.data(), 20.0f, 0.0f, 20.0f, 30.0f, flag);
  EXPECT_EQ(flag, 0) << "no limits";
}

// The two ranges overlap only at the third of the five points, the one row where both modes give
// 1.
TEST(Arcniv, ModesTestTheirOwnPoints) {
  const Limits square({cases::square(0, 0, 10)});
  const struct {
    const char* what;
    int inside;  // the one arc point (from 1) inside the limits
    int mode1, mode2;
  } cases[] = {{"first point", 1, 1, 0}, {"third point", 3, 1, 1}, {"fourth point", 4, 0, 1}, {"last point", 5, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // All points start outside at (20, 20) and one is moved to (5, 5), so the flag tells whether
    // the mode's range includes that point.
    std::vector<float> ax(5, 20.0f), ay(5, 20.0f);
    ax[c.inside - 1] = ay[c.inside - 1] = 5.0f;
    int flag = 9;
    arcniv(square.n(), square.x.data(), square.y.data(), 5, ax.data(), ay.data(), 1, flag);
    EXPECT_EQ(flag, c.mode1);
    arcniv(square.n(), square.x.data(), square.y.data(), 5, ax.data(), ay.data(), 2, flag);
    EXPECT_EQ(flag, c.mode2);
  }
}

TEST(Arcprox, SegmentsTakenInSteps) {
  // Points 1..11 along the x axis at x = 0..10.
  std::vector<float> x, y;
  for (int i = 0; i <= 10; ++i) x.push_back(static_cast<float>(i)), y.push_back(0);
  const struct {
    const char* what;
    int step;
    Pt p;
    int flag;
  } cases[] = {
      {"near the remainder segment (10, 11)", 3, {9.5f, 0.7f}, 1},
      {"near a stepped segment", 3, {2, 0.7f}, 1},
      {"no remainder", 5, {9.5f, 0.7f}, 1},
      {"0.75 r is not near", 10, {5, 0.75f}, 0},
      {"just below 0.75 r", 10, {5, 0.74f}, 1},
      {"foot outside: the segment's first point, not its end", 3, {10.3f, 0.3f}, 0},
      {"foot before the first segment", 3, {-0.5f, 0.5f}, 1},
      {"step 0 taken as 1", 0, {9.5f, 0.7f}, 1},
  };
  // With r = 1 the limit is 0.75. For (10.3, 0.3) the foot falls beyond the last segment, so the
  // distance is taken to its first point (9, 0), about 1.33, although the end (10, 0) is only
  // about 0.42 away. For (-0.5, 0.5) the first point (0, 0) is about 0.71 away, which is near.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int flag = 9;
    arcprox(11, x.data(), y.data(), 1, 11, c.step, c.p.x, c.p.y, 1.0f, flag);
    EXPECT_EQ(flag, c.flag);
  }
}

}  // namespace
}  // namespace kvl::levrough
