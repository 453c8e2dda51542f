/*
 * Checks the sweep helpers on small figures whose results can be worked out by hand, from the cut
 * of one polyline up to a whole sweep of a square. The table-driven tests call the routines in the
 * test's own process, with arrays larger than the expected results. Tests that provoke a capacity
 * stop run in a child process instead, because the stop ends the process it happens in. Counts and
 * flags that are compared here start at -1, so a routine that fails to set them is noticed.
 */
#include "machining/sweeps/profiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machining/sweeps/sweep_test_files.h"

namespace kvl::machining {
namespace {

using test::Pt;

// The first corner is repeated at the end because edges join consecutive points only; without it
// the left side would be missing.
const float kSqX[] = {0, 10, 10, 0, 0};
const float kSqY[] = {0, 0, 10, 10, 0};

TEST(Coupprof, CrossingsOnTheLine) {
  const struct {
    const char* what;
    std::vector<float> x, y;
    int axis;
    float pos, lo, hi;
    std::vector<float> want_x, want_y;
  } cases[] = {
      {"a square cut by x = 5", {0, 10, 10, 0, 0}, {0, 0, 10, 10, 0}, 1, 5, -1, 11, {5, 5}, {0, 10}},
      {"a square cut by y = 5", {0, 10, 10, 0, 0}, {0, 0, 10, 10, 0}, 2, 5, -1, 11, {10, 0}, {5, 5}},
      {"an edge end near the line moves it by 0.001; the crossings stay on the line",
       {0, 10, 10, 0, 0}, {0, 0, 10, 10, 0}, 1, 0.00005f, -1, 11, {0.00005f, 0.00005f}, {0, 10}},
      {"separators make no edges", {0, 10, 99999, 0, 10}, {0, 0, 99999, 10, 10}, 1, 5, -1, 11,
       {5, 5}, {0, 10}},
      {"odd, then even on the line moved by 0.001", {0, 10, 99999, 10, 5.0005f},
       {0, 0, 99999, 5, 5}, 1, 5, -1, 11, {5.001f, 5.001f}, {0, 5}},
      {"odd twice gives none", {0, 10}, {0, 0}, 1, 5, -1, 1, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int count = -1;
    float cx[8], cy[8];
    coupprof(static_cast<int>(c.x.size()), c.x.data(), c.y.data(), c.axis, c.pos, c.lo, c.hi, count, cx, cy, 8);
    ASSERT_EQ(count, static_cast<int>(c.want_x.size()));
    // Across the line exact, along it as intseg computes it.
    const std::vector<float>& across = c.axis == 1 ? c.want_x : c.want_y;
    // With axis 1 the line has constant x, so y runs along it; for axis 2 the two coordinates swap
    // roles.
    const std::vector<float>& along = c.axis == 1 ? c.want_y : c.want_x;
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(c.axis == 1 ? cx[i] : cy[i], across[i]) << i;
      EXPECT_NEAR(c.axis == 1 ? cy[i] : cx[i], along[i], 1e-5) << i;
    }
  }
}

// The line x = 5 crosses the square twice and the arrays hold one crossing. A return of 0 from the
// body would mean that the overflow went unnoticed.
TEST(Coupprof, StopsBeyondItsCapacity) {
  test::SweepJob job;
  const auto child = job.run([] {
    float cx[1], cy[1];
    int count;
    coupprof(5, kSqX, kSqY, 1, 5, -1, 11, count, cx, cy, 1);
    return 0;
  });
  EXPECT_EQ(child.exit_code, 1);
  EXPECT_EQ(child.out, "coupprof nb > 1 !\n");
}

TEST(Tbande, WithinFiveWidths) {
  const float b[] = {0, 1, 10, 12};
  const struct {
    float v, w;
    int flag;
  } cases[] = {{0.5f, 0, 1}, {1, 0, 0}, {1.4f, 0.1f, 1}, {1.5f, 0.1f, 0}, {9, 0.25f, 1}, {5, 0.5f, 0}};
  for (const auto& c : cases) {
    int flag = -1;
    tbande(2, b, c.v, c.w, flag);
    EXPECT_EQ(flag, c.flag) << c.v << " " << c.w;
  }
  // The value 0.5 lies within the first pair of b, so only the count of 0 can make the flag 0.
  int flag = -1;
  tbande(0, b, 0.5f, 1, flag);
  EXPECT_EQ(flag, 0);
}

// Every case uses a clearance of 1 and no lengthening. The edge at y = 5 therefore blocks 4 to 6
// of the chord x = 5 and leaves two runs, while the edge at y = 1 blocks 0 to 2 and leaves one
// run, with no empty run at the start.
TEST(Raccprof, FreeRunsOfTheChord) {
  const struct {
    const char* what;
    std::vector<float> x, y;
    float x1, y1, x2, y2;
    std::vector<float> want_x, want_y;
  } cases[] = {
      {"nothing near: the whole chord", {20, 30}, {0, 0}, 5, 10, 5, 0, {5, 5}, {0, 10}},
      {"an edge across the middle splits it", {4, 6}, {5, 5}, 5, 0, 5, 10, {5, 5, 5, 5}, {0, 4, 6, 10}},
      {"a horizontal chord", {5, 5}, {4, 6}, 0, 5, 10, 5, {0, 4, 6, 10}, {5, 5, 5, 5}},
      {"an edge over the chord's start blocks it", {-3, 3}, {1, 1}, 0, 0, 0, 10, {0, 0}, {2, 10}},
      {"an oblique chord gives nothing", {20, 30}, {0, 0}, 0, 0, 1, 1, {}, {}},
      {"an edge shorter than 0.00001 is skipped", {5, 5.000001f}, {5, 5}, 5, 0, 5, 10, {5, 5}, {0, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int count = -1;
    float xo[8], yo[8];
    raccprof(static_cast<int>(c.x.size()), c.x.data(), c.y.data(), c.x1, c.y1, c.x2, c.y2, 1, 0, count, xo,
             yo, 8);
    // A count still at -1 would give an end before the beginning, so it is raised to 0 and the
    // comparison fails in the normal way unless no points are wanted.
    EXPECT_EQ(std::vector(xo, xo + std::max(count, 0)), c.want_x);
    EXPECT_EQ(std::vector(yo, yo + std::max(count, 0)), c.want_y);
  }
}

// The edge leaves two runs, which need four points; the arrays have room for three.
TEST(Raccprof, StopsBeyondItsCapacity) {
  test::SweepJob job;
  const auto child = job.run([] {
    const float x[] = {4, 6}, y[] = {5, 5};
    float xo[3], yo[3];
    int count;
    raccprof(2, x, y, 5, 0, 5, 10, 1, 0, count, xo, yo, 3);
    return 0;
  });
  EXPECT_EQ(child.exit_code, 1);
  EXPECT_EQ(child.out, "raccprof nb > 3 !\n");
}

// Segments as profmil takes them: both ends of each in px, py.
struct Segments {
  std::vector<float> px, py;
  void add(float x1, float y1, float x2, float y2) {
    px.push_back(x1), px.push_back(x2), py.push_back(y1), py.push_back(y2);
  }
  int n() const { return static_cast<int>(px.size() / 2); }
};

// All cases run with a step of 1 and a link limit of 7, so a follower must lie 0.01 to 1.7 ahead
// along the sort coordinate.
TEST(Profmil, ChainsOfMidPoints) {
  const float S = 99999.0f;
  struct Case {
    const char* what;
    Segments seg;
    int n1;
    std::vector<Pt> want;
  };
  std::vector<Case> cases;
  {
    Case c{"three lines of constant x, given out of order", {}, 3, {{S, S}, {0, 5}, {1, 5}, {2, 5}}};
    c.seg.add(1, 0, 1, 10), c.seg.add(0, 0, 0, 10), c.seg.add(2, 0, 2, 10);
    cases.push_back(c);
  }
  {
    // The mid-points are (0, 0), (1, 0) and (1.5, 2). The last is near enough, but the cosine
    // between (1, 0) and (0.5, 2) is about 0.24, below 0.5.
    Case c{"a turn of more than 60 degrees ends the chain; a single mid-point is dropped", {}, 3,
           {{S, S}, {0, 0}, {1, 0}}};
    c.seg.add(0, -1, 0, 1), c.seg.add(1, -1, 1, 1), c.seg.add(1.5f, 1, 1.5f, 3);
    cases.push_back(c);
  }
  {
    // From x = 1 to x = 3 is 2 steps, so a new chain starts. From (3, 0) to (3.5, 6) the distance
    // is 6.5, still below 7, and no turn is tested because the chain has only one point.
    Case c{"beyond 1.7 steps or the link limit: separate chains", {}, 4,
           {{S, S}, {0, 0}, {1, 0}, {S, S}, {3, 0}, {3.5f, 6}}};
    c.seg.add(0, -1, 0, 1), c.seg.add(1, -1, 1, 1), c.seg.add(3, -1, 3, 1), c.seg.add(3.5f, 5, 3.5f, 7);
    cases.push_back(c);
  }
  {
    // The two candidates at x = 1 lie 1.0 and 1.005 from (0, 0), closer together than 0.01. The
    // wanted y is written as a sum of the segment's ends so that it rounds as a computed mid-point
    // does.
    Case c{"ties within 0.01 go to the later one", {}, 3, {{S, S}, {0, 0}, {1, (-1.005f + 0.995f) / 2}}};
    c.seg.add(0, -1, 0, 1), c.seg.add(1, -0.995f, 1, 0.995f), c.seg.add(1, -1.005f, 1, 0.995f);
    cases.push_back(c);
  }
  {
    // With n1 = 1 the first segment forms a group of its own and yields no pass; the other two are
    // sorted by y although they are given in the opposite order.
    Case c{"the second group by y", {}, 1, {{S, S}, {5, 0}, {5, 1}}};
    c.seg.add(0, 0, 0, 10), c.seg.add(0, 1, 10, 1), c.seg.add(0, 0, 10, 0);
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int count = -1;
    float xo[16], yo[16];
    profmil(c.seg.n(), c.n1, c.seg.px.data(), c.seg.py.data(), 1, 7, count, xo, yo, 16);
    ASSERT_EQ(count, static_cast<int>(c.want.size()));
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(xo[i], c.want[i].x) << i;
      EXPECT_EQ(yo[i], c.want[i].y) << i;
    }
  }
}

TEST(Balprof, PassesThroughTheMiddleOfASquare) {
  const float x[] = {0, 20, 20, 0, 0}, y[] = {0, 0, 20, 20, 0};
  std::vector<float> xr(400), yr(400);
  float step = 0;
  int flag = -1;
  balprof(400, 5, x, y, 2, step, flag, xr.data(), yr.data());
  // The test must end here on failure: with flag 0 nothing is written, and the scan for 99998
  // below would run past the vectors.
  ASSERT_EQ(flag, 1);
  EXPECT_EQ(step, 0.2f);
  // The lines x = 2.2 .. 17.8 (x = 2 lies on the clearance of the wall and
  // is blocked whole) keep 2 from the bottom and top: mid-points at y = 10;
  // the lines of constant y likewise at x = 10.
  EXPECT_EQ(xr[0], 99999.0f);
  // Written as a sum because the sweep reaches the line by adding the step in float, and the
  // comparison is exact.
  EXPECT_EQ(xr[1], 2.0f + 0.2f);
  EXPECT_EQ(yr[1], 10.0f);
  // n ends up as the number of records before the end mark: two separators and 79 mid-points per
  // direction, since (17.8 - 2.2) / 0.2 + 1 = 79.
  int chains = 0, n = 0;
  while (xr[n] != 99998.0f) chains += xr[n++] == 99999.0f;
  EXPECT_EQ(chains, 2);
  EXPECT_EQ(n, 2 + 2 * 79);
}

TEST(Balprof, EndsWithoutResultWhenTheSegmentsOverflowAtItsLargestStep) {
  // A margin of 0.8 holds the step at 0.2: a 1100 x 1100 square needs about
  // 11000 segments, more than the table, and growing the step cannot help.
  const float x[] = {0, 1100, 1100, 0, 0}, y[] = {0, 0, 1100, 1100, 0};
  std::vector<float> xr(100), yr(100);
  float step = -1;
  int flag = -1;
  // What the child assigns to flag and step does not reach this process, so the body compares them
  // itself and reports through its exit code. The step must still be -1, and a sweep that
  // restarted for ever would show as a timeout.
  const auto child = test::SweepJob().run([&] {
    balprof(100, 5, x, y, 0.8f, step, flag, xr.data(), yr.data());
    return flag == 0 && step == -1.0f ? 0 : 1;
  });
  EXPECT_FALSE(child.timed_out);
  EXPECT_EQ(child.exit_code, 0) << child.out;
}

}  // namespace
}  // namespace kvl::machining
