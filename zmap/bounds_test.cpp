#include "zmap/bounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace kvl::zmap {
namespace {

struct Rng {
  std::uint32_t s;
  int below(int n) {
    s = s * 1664525u + 1013904223u;
    return static_cast<int>((s >> 8) % static_cast<std::uint32_t>(n));
  }
  float uniform(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(below(1 << 20)) / 1048576.0f; }
};

// Heights lowered (and marked), raised (and invalidated) and queried at
// random: a bound may be stale but never below a height, so a test that
// says "at most z" is always true of the cells; right after an
// invalidation every true answer is given. NaN heights are never counted.
TEST(HeightBounds, NeverClaimMoreThanTheCellsHold) {
  Rng rng{99u};
  for (int trial = 0; trial < 30; ++trial) {
    const int nx = 1 + rng.below(40), ny = 1 + rng.below(30);
    std::vector<float> h(static_cast<std::size_t>(nx) * ny);
    for (float& v : h) v = rng.uniform(-5, 5);
    if (trial % 5 == 0) h[static_cast<std::size_t>(rng.below(nx * ny))] = NAN;
    HeightBounds b;
    ASSERT_TRUE(b.reset(nx, ny));
    ASSERT_TRUE(b.ready(nx, ny));
    EXPECT_FALSE(b.ready(nx + 1, ny));
    bool fresh = true;
    for (int op = 0; op < 400; ++op) {
      const int kind = rng.below(10);
      if (kind < 5) {  // lower a piece of a row, as the cut does
        const int iy = rng.below(ny), first = rng.below(nx), last = first + rng.below(nx - first);
        for (int ix = first; ix <= last; ++ix) h[static_cast<std::size_t>(iy) * nx + ix] -= rng.uniform(0, 3);
        b.lowered(iy, first, last);
        fresh = false;
      } else if (kind == 5) {  // raise anywhere, then invalidate
        h[static_cast<std::size_t>(rng.below(nx * ny))] += rng.uniform(0, 8);
        b.invalidate();
        fresh = true;
      } else {
        int r0 = rng.below(ny), r1 = r0 + rng.below(ny - r0), c0 = rng.below(nx), c1 = c0 + rng.below(nx - c0);
        const float z = rng.uniform(-8, 8);
        bool rows_hold = true, box_holds = true;
        for (int iy = r0; iy <= r1; ++iy)
          for (int ix = 0; ix < nx; ++ix) {
            const float v = h[static_cast<std::size_t>(iy) * nx + ix];
            if (v > z) {
              rows_hold = false;
              if (ix >= c0 && ix <= c1) box_holds = false;
            }
          }
        const bool rows = b.rows.at_most(h.data(), r0, r1, z);
        const bool box = b.blocks.at_most(h.data(), r0, r1, c0, c1, z);
        ASSERT_TRUE(!rows || rows_hold) << trial << " " << op;
        ASSERT_TRUE(!box || box_holds) << trial << " " << op;
        if (fresh) {
          ASSERT_EQ(rows, rows_hold) << trial << " " << op;
        }
        EXPECT_FALSE(b.rows.at_most(h.data(), r0, r1, NAN));
      }
    }
  }
}

TEST(HeightBounds, RowRangeIsClampedToTheGrid) {
  std::vector<float> h(4 * 3, 1.0f);
  h[2 * 4 + 3] = 9.0f;  // the last row holds one high node
  HeightBounds b;
  ASSERT_TRUE(b.reset(4, 3));
  EXPECT_TRUE(b.rows.at_most(h.data(), -5, 1, 1.0f));
  EXPECT_FALSE(b.rows.at_most(h.data(), 1, 99, 8.0f));
  EXPECT_TRUE(b.rows.at_most(h.data(), 1, 99, 9.0f));
  EXPECT_TRUE(b.rows.at_most(h.data(), 3, 99, -100.0f));  // no row left
  b.clear();
  EXPECT_FALSE(b.ready(4, 3));
}

// A failing kind of test rests for 1, 2, 4 ... 64 chances; a pass has it
// tried every time again.
TEST(HeightBounds, FailingTestsRestLongerEachTime) {
  Backoff b;
  auto tries_in = [&](int chances) {
    int n = 0;
    for (int i = 0; i < chances; ++i) n += b.try_now() ? 1 : 0;
    return n;
  };
  EXPECT_EQ(tries_in(5), 5);
  int expected_wait = 1;
  for (int fail = 0; fail < 9; ++fail) {
    EXPECT_FALSE(b.result(false));
    EXPECT_EQ(tries_in(expected_wait), 0) << fail;
    EXPECT_TRUE(b.try_now()) << fail;
    expected_wait = expected_wait < 64 ? 2 * expected_wait : 64;
  }
  EXPECT_TRUE(b.result(true));
  EXPECT_EQ(tries_in(5), 5);
  EXPECT_FALSE(b.result(false));
  EXPECT_EQ(tries_in(2), 1);  // back to a rest of one
}

}  // namespace
}  // namespace kvl::zmap
