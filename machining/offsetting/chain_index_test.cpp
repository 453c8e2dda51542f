/*
 * Builds random contours at several coordinate magnitudes and compares each ChainIndex query with
 * the plain library routine run on the same arrays. The inside, near-point and band queries must
 * agree exactly, while for_overlapping only has to list at least the segments that intseg finds
 * crossing. A separate test on a zigzag chain checks the order and the index range of that
 * listing.
 */
#include "machining/offsetting/chain_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "machining/geometry/geometry.h"
#include "machining/geometry/inside.h"
#include "machining/geometry/intersect.h"
#include "machining/offsetting/offset.h"

namespace kvl::machining {
namespace {

// Deterministic pseudo-random numbers.
struct Random {
  unsigned s;
  // Gives 65536 steps from 0 to 1, both ends included, so an index scaled from it can reach its
  // upper bound.
  float unit() {
    s = s * 1103515245u + 12345u;
    return static_cast<float>((s >> 8) & 0xFFFFu) / 65535.0f;
  }
  float in(float lo, float hi) { return lo + (hi - lo) * unit(); }
};

// A wobbly closed contour around (cx, cy) with the hard cases of real ones:
// repeated and near-repeated points, runs of equal x (vertical edges),
// collinear points and a separator in the middle.
struct Chain {
  std::vector<float> x, y;
  void add(float px, float py) { x.push_back(px), y.push_back(py); }
};

// The special cases copy the previous point, so none may fall on i = 0 (the first is i = 3) or
// right after the separator, where they would copy kNoPoint. With the sizes used here the
// separator is followed by i = 251 or 476, which are ordinary points. The result has n + 1 points,
// or n + 2 with a separator.
Chain wobbly(Random& r, float cx, float cy, int n, bool with_separator) {
  Chain c;
  for (int i = 0; i < n; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
    const float rad = 10.0f + r.in(-3.0f, 3.0f);
    float px = cx + rad * std::cos(a), py = cy + rad * std::sin(a);
    if (i % 17 == 5) px = c.x.back();                      // a vertical edge
    if (i % 23 == 7) px = c.x.back(), py = c.y.back();    // a repeated point
    if (i % 29 == 3) px = c.x.back() + 0.000001f * cx, py = c.y.back();  // near-repeated
    c.add(px, py);
    if (with_separator && i == n / 2) c.add(kNoPoint, kNoPoint);
  }
  c.add(c.x[0], c.y[0]);
  return c;
}

class ChainIndexMatches : public ::testing::TestWithParam<float> {};

// Every query gives what the plain routine gives, at every magnitude of
// coordinates, for points on vertices' x, near the contour and far away.
TEST_P(ChainIndexMatches, ThePlainRoutines) {
  const float base = GetParam();
  Random r{2024u + static_cast<unsigned>(base)};
  for (int round = 0; round < 6; ++round) {
    const Chain c = wobbly(r, base, -base / 2, 200 + 150 * round, round % 3 == 2);
    const int n = static_cast<int>(c.x.size());
    ChainIndex index;
    // The index keeps pointers into c, so c must stay unchanged and outlive it.
    index.build(n, c.x.data(), c.y.data());
    for (int q = 0; q < 400; ++q) {
      float px = base + r.in(-15, 15), py = -base / 2 + r.in(-15, 15);
      if (q % 4 == 0) {  // on a vertex's x, or just off it
        const int v = static_cast<int>(r.unit() * static_cast<float>(n - 1));
        // When the draw hits the separator, the random px is kept.
        px = c.x[static_cast<std::size_t>(v)] < kAbsent ? c.x[static_cast<std::size_t>(v)] : px;
        // Half of ptdans's 0.001 window, so the nudge has to act. Near 40000 floats are about
        // 0.004 apart and the addition rounds away, leaving px exactly on the vertex.
        if (q % 8 == 0) px += 0.0005f;
      }
      for (const int mode : {0, 1}) {
        int expect = -1;
        ptdans(mode, px, py, expect, n, c.x.data(), c.y.data());
        ASSERT_EQ(index.ptdans(mode, px, py), expect) << base << " " << px << " " << py;
      }
      // With tol 0.2 the threshold s - 1.2 tol can fall to zero or below (s = 0.1 gives -0.14),
      // which reaches the index's early exit.
      const float s = r.in(0.05f, 6.0f), tol = q % 5 == 0 ? 0.2f : 0.01f;
      if (q % 3 == 1) {
        // Right at ptpres's threshold from a segment, give or take a float step.
        const int v = static_cast<int>(r.unit() * static_cast<float>(n - 2));
        const double ax = c.x[static_cast<std::size_t>(v)], ay = c.y[static_cast<std::size_t>(v)];
        const double bx = c.x[static_cast<std::size_t>(v) + 1], by = c.y[static_cast<std::size_t>(v) + 1];
        const double len = std::hypot(bx - ax, by - ay);
        // Separators have no direction to offset along, and a near-zero length would spoil the
        // division by len.
        if (ax < kAbsent && bx < kAbsent && len > 0.001) {
          const double t = r.unit(), thr = s - 1.2 * tol;
          // The factor spans 1 - 2e-7 to 1 + 2e-7, so points land on both sides of the threshold;
          // the parity of q picks the side of the segment.
          const double off = thr * (1.0 + 4e-7 * (r.unit() - 0.5)) * (q % 2 == 0 ? 1.0 : -1.0);
          px = static_cast<float>(ax + t * (bx - ax) - off * (by - ay) / len);
          py = static_cast<float>(ay + t * (by - ay) + off * (bx - ax) / len);
        }
      }
      int near = -1;
      float ex = 0, ey = 0, gx = 0, gy = 0;
      ptpres(tol, n, c.x.data(), c.y.data(), px, py, s, near, ex, ey);
      ASSERT_EQ(index.ptpres(tol, px, py, s, gx, gy), near == 1) << base << " " << px << " " << py;
      // Compared on a miss too, where both must give 10000000.
      ASSERT_EQ(gx, ex);
      ASSERT_EQ(gy, ey);

      const float a[2] = {px, py};
      const float b[2] = {px + r.in(-8, 8), py + r.in(-8, 8)};
      const float w = r.in(0.1f, 3.0f);
      int flag = -1;
      float angle = 0;
      passlib(flag, w, n, c.x.data(), c.y.data(), a, b, angle);
      float qx[5], qy[5];
      // The leg is taken once in each direction, giving points 0-1 and 2-3, the two sides that
      // first_blocking intersects. The fifth point closes the ring for its inside test.
      decal2(1, a[0], a[1], b[0], b[1], w - 0.02f, qx[0], qy[0], qx[1], qy[1]);
      decal2(1, b[0], b[1], a[0], a[1], w - 0.02f, qx[2], qy[2], qx[3], qy[3]);
      qx[4] = qx[0], qy[4] = qy[0];
      const float len = std::hypot(b[0] - a[0], b[1] - a[1]);
      // passlib does not measure shorter legs (below 0.2 for w = 2), so its flag says nothing
      // about the band there.
      if (len >= std::min(0.1f * w, 1.0f)) {
        ASSERT_EQ(index.first_blocking(qx, qy) >= 0, flag == 1) << base << " " << px << " " << py;
      }

      // Every crossing intseg finds is among the overlapping segments.
      const SegmentBox box{std::min(a[0], b[0]), std::max(a[0], b[0]), std::min(a[1], b[1]),
                           std::max(a[1], b[1])};
      // The list may hold extra segments, since boxes can overlap without a crossing; only a
      // missing one is an error. Even q also exercises the descending walk.
      std::set<int> listed;
      index.for_overlapping(box, 0, n - 2, q % 2 == 0, [&](int j) { listed.insert(j); });
      for (int j = 0; j + 1 < n; ++j) {
        if (c.x[j] >= kAbsent || c.x[j + 1] >= kAbsent) continue;
        int f = 0;
        float xi, yi;
        intseg(f, a[0], a[1], b[0], b[1], c.x[j], c.y[j], c.x[j + 1], c.y[j + 1], xi, yi);
        if (f == 1) {
          ASSERT_TRUE(listed.count(j)) << base << " segment " << j;
        }
      }
    }
  }
}

// The largest base leaves the contour below 10^5, the coordinate size that for_overlapping's
// margin is meant to cover.
INSTANTIATE_TEST_SUITE_P(Magnitudes, ChainIndexMatches,
                         ::testing::Values(0.0f, 1000.0f, 40000.0f, 99000.0f));

// The box covers the whole zigzag, so only lo and hi limit the result: 80 - 10 + 1 = 71 segments.
TEST(ChainIndex, OverlapsComeInTheAskedOrderWithinTheRange) {
  Chain c;
  for (int i = 0; i < 100; ++i) c.add(static_cast<float>(i % 2), static_cast<float>(i));
  ChainIndex index;
  index.build(static_cast<int>(c.x.size()), c.x.data(), c.y.data());
  std::vector<int> up, down;
  const SegmentBox all{-1, 2, -1, 200};
  index.for_overlapping(all, 10, 80, false, [&](int j) { up.push_back(j); });
  index.for_overlapping(all, 10, 80, true, [&](int j) { down.push_back(j); });
  ASSERT_EQ(up.size(), 71u);
  EXPECT_EQ(up.front(), 10);
  EXPECT_EQ(up.back(), 80);
  EXPECT_TRUE(std::is_sorted(up.begin(), up.end()));
  EXPECT_EQ(std::vector<int>(down.rbegin(), down.rend()), up);
}

}  // namespace
}  // namespace kvl::machining
