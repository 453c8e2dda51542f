/*
 * Feeds 20000 pseudo-random corners to cerseg and to corner_arc and demands the same point count,
 * the same final tolerance and equal floats at every index, with no allowance for rounding. Each
 * routine gets its own tolerance and buffers, so neither can see what the other wrote.
 */
#include "machining/offsetting/arc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "machining/geometry/circles.h"

namespace kvl::machining {
namespace {

// The shift drops the low 8 bits, which repeat quickly in a generator modulo 2^32. Dividing by
// 16777215, the largest 24-bit value, lets both lo and hi come up.
struct Random {
  unsigned s;
  double in(double lo, double hi) {
    s = s * 1103515245u + 12345u;
    return lo + (hi - lo) * static_cast<double>((s >> 8) & 0xFFFFFFu) / 16777215.0;
  }
};

// Corner arcs of every turn and radius, at every magnitude, and arcs whose
// ends lie off the circle: the same points as cerseg and the same tolerance.
TEST(CornerArc, GivesCersegsPoints) {
  Random r{99u};
  int sampled = 0;
  for (int k = 0; k < 20000; ++k) {
    const double base = k % 4 == 0 ? 0.0 : (k % 4 == 1 ? 1000.0 : (k % 4 == 2 ? 45000.0 : -99000.0));
    const float cx = static_cast<float>(base + r.in(-50, 50)), cy = static_cast<float>(-base + r.in(-50, 50));
    const float rad = static_cast<float>(k % 7 == 0 ? r.in(0.001, 0.02) : r.in(0.05, 60.0));
    // A turn stays short of a half circle; every third case shrinks it to at most 0.155 rad, a
    // gentle corner.
    const double a1 = r.in(0, 2 * M_PI), turn = r.in(-3.1, 3.1) * (k % 3 == 0 ? 0.05 : 1.0);
    const double off1 = k % 5 == 0 ? r.in(-0.1, 0.1) : 0.0, off2 = k % 5 == 0 ? r.in(-0.1, 0.1) : 0.0;
    const float x1 = static_cast<float>(cx + (rad + off1) * std::cos(a1));
    const float y1 = static_cast<float>(cy + (rad + off1) * std::sin(a1));
    const float x2 = static_cast<float>(cx + (rad + off2) * std::cos(a1 + turn));
    const float y2 = static_cast<float>(cy + (rad + off2) * std::sin(a1 + turn));
    float tol_a = k % 11 == 0 ? 0.0001f : 0.01f, tol_b = tol_a;
    std::vector<float> xa(1001), ya(1001), xb(1001), yb(1001);
    int na = -1, nb = -1;
    cerseg(tol_a, cx, cy, rad, x1, y1, x2, y2, na, xa.data(), ya.data());
    corner_arc(tol_b, cx, cy, rad, x1, y1, x2, y2, nb, xb.data(), yb.data());
    ASSERT_EQ(na, nb) << k;
    ASSERT_EQ(tol_a, tol_b) << k;
    for (int i = 0; i < na; ++i) {
      ASSERT_EQ(xa[i], xb[i]) << k << " " << i;
      ASSERT_EQ(ya[i], yb[i]) << k << " " << i;
    }
    // Counts arcs with more than two points, so the test cannot pass on trivial arcs alone.
    sampled += na > 2;
  }
  EXPECT_GT(sampled, 5000);  // most cases keep samples
}

}  // namespace
}  // namespace kvl::machining
