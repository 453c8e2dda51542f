/*
 * Checks the geometry routines against small hand-computed cases, mostly held in tables whose rows
 * one loop feeds to the routine. Many outputs start from a value the routine should not return,
 * such as 7 for a side, so a missing write shows up as a failure. Two tests reuse input variables
 * as outputs to hold the library to its promise of reading before writing. The point-limit stop
 * runs through run_bounded, and the cursor sequence is read back through a console capture.
 */
#include "machining/geometry/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "machining/geometry/test_helpers.h"
#include "testing/capture.h"

namespace kvl::machining {
namespace {

constexpr float kHalfPi = 1.57079637f;

TEST(Geometry, Distances) {
  float d;
  dist3(0.0f, 0.0f, 0.0f, 3.0f, 4.0f, 12.0f, d);
  EXPECT_FLOAT_EQ(d, 13.0f);

  struct LineCase {
    float p[3], a[3], b[3];
    float expect;
  } lines[] = {
      {{0, 1, 0}, {0, 0, 0}, {2, 0, 0}, 1.0f},
      {{5, -2, 0}, {0, 0, 0}, {2, 0, 0}, 2.0f},   // beyond B: the line, not the segment
      {{1, 0, 0}, {0, 0, 0}, {2, 0, 0}, 0.0f},
      {{1, 1, 1}, {3, 3, 3}, {3, 3, 3}, kNoPoint},  // A = B
  };
  for (const auto& c : lines) {
    // For the second row the cross product of (2, 0, 0) and (5, -2, 0) has length 4, and 4 / 2
    // gives the expected 2.
    distdr(c.p[0], c.p[1], c.p[2], c.a[0], c.a[1], c.a[2], c.b[0], c.b[1], c.b[2], d);
    EXPECT_FLOAT_EQ(d, c.expect);
  }

  // The directions are x and y, so the common normal is z and the gap is the height difference of
  // 2.
  distdd(0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 1, 2, d);  // skew lines 2 apart
  EXPECT_FLOAT_EQ(d, 2.0f);
  distdd(0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 1, 0, d);  // parallel
  EXPECT_EQ(d, kNoPoint);
}

TEST(Geometry, SidesTakeTheSegmentFirst) {
  struct Case {
    float x1, y1, x2, y2, px, py;
    int expect;
  } cases[] = {
      {0, 0, 1, 0, 0.5f, 1, 1},   {0, 0, 1, 0, 0.5f, -1, -1}, {0, 0, 1, 0, 5, 0, 0},
      {1, 0, 0, 0, 0.5f, 1, -1},  // reversed direction
      {0, 0, 0, 0, 1, 1, 0},      // a point segment has no side
  };
  for (const auto& c : cases) {
    // 7 lies outside the -1..1 range of results, so an output left unwritten cannot pass, even
    // where 0 is expected.
    int s = 7;
    cote2(c.x1, c.y1, c.x2, c.y2, c.px, c.py, s);
    EXPECT_EQ(s, c.expect) << c.px << " " << c.py;
  }

  struct Case4 {
    float v[8];
    int expect;
  } turns[] = {
      {{0, 0, 1, 0, 5, 5, 5, 6}, 1},
      {{0, 0, 1, 0, 5, 5, 5, 4}, -1},
      {{0, 0, 1, 0, 5, 5, 6, 5.00009f}, 0},  // cross product below 0.0001
      {{0, 0, 1, 0, 5, 5, 6, 5.0002f}, 1},
  };
  for (const auto& c : turns) {
    int s = 7;
    // The first direction is (1, 0), so the cross product equals the y change of the second: about
    // 0.00009 falls under the 0.0001 limit and 0.0002 passes it.
    cote4(c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], c.v[6], c.v[7], s);
    EXPECT_EQ(s, c.expect);
  }
}

TEST(Geometry, MatvecDet3AndProdvec) {
  const float r1[3] = {0, -1, 0}, r2[3] = {1, 0, 0}, r3[3] = {0, 0, 2};
  float u, v, w;
  matvec(1.0f, 2.0f, 3.0f, u, v, w, 3, r1, r2, r3);
  EXPECT_EQ(u, -2.0f);
  EXPECT_EQ(v, 1.0f);
  EXPECT_EQ(w, 6.0f);
  float x = 1.0f, y = 2.0f, z = 3.0f;
  // Fails if matvec writes x before it has finished reading it: v would then come out as -2
  // instead of 1.
  matvec(x, y, z, x, y, z, 3, r1, r2, r3);  // in place
  EXPECT_EQ(x, -2.0f);
  EXPECT_EQ(y, 1.0f);
  EXPECT_EQ(z, 6.0f);

  float d;
  det3(3, r1, r2, r3, d);
  EXPECT_EQ(d, 2.0f);  // the determinant is -2
  // Two equal rows make the determinant vanish.
  det3(3, r1, r1, r3, d);
  EXPECT_EQ(d, 0.0f);

  float cx, cy, cz;
  // The second segment starts at (5, 5, 5), which must not matter since only the differences (1,
  // 0, 0) and (0, 2, 0) enter the product.
  prodvec(0, 0, 0, 1, 0, 0, 5, 5, 5, 5, 7, 5, cx, cy, cz);
  EXPECT_EQ(cx, 0.0f);
  EXPECT_EQ(cy, 0.0f);
  EXPECT_EQ(cz, 2.0f);
}

TEST(Geometry, Cordeb) {
  struct Case {
    float r, h, expect;
  } cases[] = {
      {1, 1, 2},     // half depth of the diameter: the diameter
      {5, 1, 6},     // 2 * 5 * sqrt(1 - 0.64)
      {0, 1, 0},     {-1, 1, 0},
      {1, 3, 0},     // deeper than the circle: no chord, never NaN
      {1, -1, 0},
  };
  for (const auto& c : cases) {
    // No chord is negative, so -1 exposes a path that leaves the output unset, including those
    // expected to give 0.
    float out = -1.0f;
    cordeb(c.r, c.h, out);
    EXPECT_NEAR(out, c.expect, 1e-5f) << c.r << " " << c.h;
  }
}

TEST(Geometry, DecoupStepsAreAtLeastTheStep) {
  const float a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
  struct Case {
    float step;
    int expect_n;
  } cases[] = {
      {3.0f, 4},       // k = 3: steps of 10/3
      {4.0f, 2},       // k = 2: only the ends, 10 apart
      {5.0f, 2},       {0.001f, 1001},  // k limited to 1000
      {0.0000009f, 2}, {0.0f, 2}, {-1.0f, 2}, {20.0f, 2},
      {0.000001f, 1001},  // k saturates, then is limited
  };
  // The arrays have the full 1001 entries because the rows that hit the step limit fill all of
  // them.
  std::vector<float> x(1001), y(1001), z(1001);
  for (const auto& c : cases) {
    int n = -1;
    decoup(a, b, c.step, n, x.data(), y.data(), z.data());
    ASSERT_EQ(n, c.expect_n) << c.step;
    EXPECT_EQ(x[0], 0.0f);
    // Exact equality is intended: the last point is a copy of B, not an interpolated value.
    EXPECT_EQ(x[n - 1], 10.0f);  // B itself, exactly
    for (int i = 1; i < n; ++i) {
      EXPECT_GT(x[i], x[i - 1]);
      // Two-point results are left out because their spacing may be less than the step, as with
      // step 20 over a length of 10. The row with step 3 is checked here: 10/3 against 2.9997, the
      // factor leaving room for rounding.
      if (n > 2 && n < 1001) {
        EXPECT_GE(x[i] - x[i - 1], c.step * 0.9999f);
      }
    }
  }
  int n = -1;
  decoup(a, b, 3.0f, n, x.data(), y.data(), z.data());
  EXPECT_FLOAT_EQ(x[1], 10.0f / 3.0f);
  EXPECT_FLOAT_EQ(x[2], 20.0f / 3.0f);

  const float c0[3] = {1, 1, 1}, c1[3] = {1.00005f, 1, 1};  // shorter than 0.0001
  // The step alone would allow about five intervals, so the two points come from the length limit.
  decoup(c0, c1, 0.00001f, n, x.data(), y.data(), z.data());
  EXPECT_EQ(n, 2);
}

TEST(Geometry, Cerdroit) {
  float o1, o2;
  // The centre is 3 from the line, so half the chord is sqrt(25 - 9) = 4 and the points are 10 + 4
  // and 10 - 4.
  cerdroit(1, 5.0f, 3.0f, 10.0f, 0.0f, o1, o2);  // circle (3,10) r 5 on x = 0
  EXPECT_FLOAT_EQ(o1, 14.0f);
  EXPECT_FLOAT_EQ(o2, 6.0f);
  cerdroit(2, 5.0f, 10.0f, 3.0f, 0.0f, o1, o2);  // on y = 0
  EXPECT_FLOAT_EQ(o1, 14.0f);
  EXPECT_FLOAT_EQ(o2, 6.0f);
  // Here the radicand is 1 - 9 = -8, which must not reach the square root.
  cerdroit(1, 1.0f, 3.0f, 10.0f, 0.0f, o1, o2);  // the line misses the circle
  EXPECT_EQ(o1, kNoPoint);
  EXPECT_EQ(o2, kNoPoint);
}

TEST(Geometry, Projseg) {
  const float a[3] = {0, 0, 0}, b[3] = {4, 0, 0};
  struct Case {
    float p[3];
    int flag;
    float f[3];
  } cases[] = {
      {{1, 3, 2}, 1, {1, 0, 0}},  {{0, 1, 0}, 1, {0, 0, 0}},  {{4, -1, 0}, 1, {4, 0, 0}},
      {{5, 1, 0}, 0, {4, 0, 0}},   // beyond B: the outputs hold B - A
      {{-1, 1, 0}, 0, {4, 0, 0}},  // before A
  };
  for (const auto& c : cases) {
    int flag = -1;
    float fx, fy, fz;
    // For P = (1, 3, 2), t = 4 / 16 = 0.25 and the foot is at x = 1. The rows with x = 0 and x = 4
    // give t = 0 and t = 1, which pins both ends as inclusive; x = 5 gives 1.25 and is rejected.
    projseg(flag, c.p[0], c.p[1], c.p[2], a, b, fx, fy, fz);
    EXPECT_EQ(flag, c.flag) << c.p[0];
    EXPECT_FLOAT_EQ(fx, c.f[0]);
    EXPECT_FLOAT_EQ(fy, c.f[1]);
    EXPECT_FLOAT_EQ(fz, c.f[2]);
  }
  const float s[3] = {1, 1, 1}, e[3] = {1.0001f, 1, 1};  // |B - A|^2 below 0.0000001
  int flag = -1;
  float fx, fy, fz;
  // P projects to about the middle of the segment, so t alone would accept it; flag 0 can only
  // come from the squared length, about 0.00000001.
  projseg(flag, 1.00005f, 1, 1, s, e, fx, fy, fz);
  EXPECT_EQ(flag, 0);
}

TEST(Geometry, AreaRatioAndExtension) {
  float a;
  aire2(0, 0, 1, 0, 0, 1, a);
  EXPECT_EQ(a, 0.5f);
  // Same triangle shape as above with the points taken clockwise, so only the sign changes.
  aire2(0, 0, 0, 1, 1, 0, a);
  EXPECT_EQ(a, -0.5f);

  struct Ratio {
    float k, x, y;
  } ratios[] = {{1, 2, 1}, {0, 0, 0}, {3, 3, 1.5f}, {-1, kNoPoint, kNoPoint}, {-1.000005f, kNoPoint, kNoPoint}};
  for (const auto& c : ratios) {
    float xo, yo;
    // For k = 3 the point is (3 * 4 / 4, 3 * 2 / 4) = (3, 1.5). The row at -1.000005 is not
    // exactly the pole but falls within the 0.00001 tolerance.
    ptrapp(0, 0, 4, 2, c.k, xo, yo);
    EXPECT_FLOAT_EQ(xo, c.x) << c.k;
    EXPECT_FLOAT_EQ(yo, c.y) << c.k;
  }

  struct Ext {
    float x1, y1, x2, y2, len;
    int mode;
    float x, y;
  } exts[] = {
      {0, 0, 3, 4, 5, 1, -3, -4},  {0, 0, 3, 4, 5, 2, 6, 8},  {0, 0, 3, 4, 0, 1, 0, 0},
      {0, 0, 3, 4, 0, 2, 3, 4},
      {1, 1, 1, 1, 5, 1, kNoPoint, kNoPoint},  // no direction
      {1, 1, 1, 1, 0, 2, 1, 1},                // no length asked: the end itself
  };
  for (const auto& c : exts) {
    float xo, yo;
    // P1P2 is 5 long, so a length of 5 mirrors one end across the other. The last two rows fix the
    // order of the tests in prolong: the length asked for is examined before the missing
    // direction.
    prolong(c.x1, c.y1, c.x2, c.y2, c.len, c.mode, xo, yo);
    EXPECT_FLOAT_EQ(xo, c.x);
    EXPECT_FLOAT_EQ(yo, c.y);
  }
}

TEST(Geometry, Decal2GivesTheChosenSide) {
  struct Case {
    int side;
    float x1, y1, x2, y2, d;
    float expect[4];
  } cases[] = {
      {1, 0, 0, 1, 0, 1, {0, 1, 1, 1}},
      {-1, 0, 0, 1, 0, 1, {0, -1, 1, -1}},
      {1, 0, 0, 1, 0, -1, {0, 1, 1, 1}},   // a negative distance keeps the side
      {-1, 0, 0, 1, 0, -1, {0, -1, 1, -1}},
      {0, 0, 0, 1, 0, 1, {0, -1, 1, -1}},  // side 0 counts as right
      {1, 0, 0, 1, 0, 0, {0, 0, 1, 0}},    // d = 0: the segment itself
      {1, 0, 0, 0, 2, 3, {-3, 0, -3, 2}},  // going up, left is -x
      {1, 0, 0, 0.000005f, 0, 1, {kNoPoint, kNoPoint, kNoPoint, kNoPoint}},
  };
  for (const auto& c : cases) {
    float o[4];
    // In the row going up, the first offset is (3, 0) and the area is -3; with side 1 the product
    // is negative, so the offset turns to (-3, 0).
    decal2(c.side, c.x1, c.y1, c.x2, c.y2, c.d, o[0], o[1], o[2], o[3]);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(o[i], c.expect[i]) << c.side << " " << c.d << " " << i;
  }
  // The outputs may be the input variables.
  float x1 = 0, y1 = 0, x2 = 1, y2 = 0;
  // The first output overwrites x1 while the second point is still to be written, so decal2 has to
  // work from its own copies.
  decal2(1, x1, y1, x2, y2, 1.0f, x1, y1, x2, y2);
  EXPECT_EQ(x1, 0.0f);
  EXPECT_EQ(y1, 1.0f);
  EXPECT_EQ(x2, 1.0f);
  EXPECT_EQ(y2, 1.0f);
}

TEST(Geometry, AngvecFoldsToAQuarterTurn) {
  struct Case {
    float v[12];
    float expect;
  } cases[] = {
      {{0, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0, 0}, 0.0f},
      {{0, 0, 0, 1, 0, 0, 5, 5, 5, 3, 5, 5}, 0.0f},       // opposite
      {{0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3}, kHalfPi},    // perpendicular
      {{0, 0, 0, 1, 0, 0, 0, 0, 0, -1, 1, 0}, 0.785398f}, // 135 degrees folds to 45
      {{1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0}, kNoPoint},
      {{0, 0, 0, 1, 0, 0, 2, 2, 2, 2, 2, 2}, kNoPoint},
  };
  for (const auto& c : cases) {
    float a;
    // Taking the absolute cosine does the folding: 135 degrees has cosine -0.707, which becomes
    // 0.707, or 45 degrees.
    angvec(c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], c.v[6], c.v[7], c.v[8], c.v[9], c.v[10],
           c.v[11], a);
    EXPECT_NEAR(a, c.expect, 1e-6f);
  }
  float a;  // |cos| rounding above 1 stays defined
  angvec(0, 0, 0, 0.1f, 0.7f, 0.3f, 0, 0, 0, 0.1f, 0.7f, 0.3f, a);
  EXPECT_FALSE(std::isnan(a));
}

TEST(Geometry, CheminFindsTheShortestChain) {
  // 1 - 2 - 3 in a line 1 apart, 4 off to the side, 5 at the end; 1-5 is 3.
  const float x[] = {0, 1, 2, 1, 3}, y[] = {0, 0, 0, 1.5f, 0}, z[] = {0, 0, 0, 0, 0};
  int k[5];
  float len = -1.0f;
  // Equal bounds give a single threshold of 1. Point 4 is 1.5 from its nearest neighbour and stays
  // out; the four chain entries sit at the end of k, leaving a 0 in front.
  chemin(1.0f, 1.0f, 5, x, y, z, k, len);
  EXPECT_FLOAT_EQ(len, 3.0f);
  EXPECT_EQ(std::vector<int>(k, k + 5), (std::vector<int>{0, 1, 2, 3, 5}));

  // Too short a threshold everywhere: no chain.
  chemin(0.5f, 0.6f, 5, x, y, z, k, len);
  // The step is at least 0.2, so 0.5 is the only threshold tried, while the closest points are 1
  // apart.
  EXPECT_EQ(len, 0.0f);
  // A threshold that grows until the gap to the last point is bridged:
  // 0.5, 0.725, 0.95, 1.175, 1.4.
  const float gx[] = {0, 0.5f, 1.0f, 2.2f}, gy[] = {0, 0, 0, 0}, gz[] = {0, 0, 0, 0};
  int gk[4];
  // The gap from point 3 to point 4 is 1.2, just over 1.175, so only the last threshold joins
  // them: 1.0 + 1.2 = 2.2.
  chemin(0.5f, 1.4f, 4, gx, gy, gz, gk, len);
  EXPECT_FLOAT_EQ(len, 2.2f);
  // 1-3 direct ties with 1-2-3: the first path found stays.
  EXPECT_EQ(std::vector<int>(gk, gk + 4), (std::vector<int>{0, 1, 3, 4}));

  int one[1];
  chemin(1.0f, 1.0f, 1, x, y, z, one, len);
  // A length of 0 also means no chain, so the last entry of k is what tells a single point from a
  // failure.
  EXPECT_EQ(one[0], 1);
  EXPECT_EQ(len, 0.0f);
  len = 5.0f;
  chemin(1.0f, 1.0f, 0, x, y, z, one, len);  // no points: nothing written
  EXPECT_EQ(len, 5.0f);
}

TEST(Geometry, CheminStopsBeyond300Points) {
  // The stop ends the process, so the call is run apart from the test program; 301 is the first
  // count over the limit. The return of 0 would show up as a wrong exit code if chemin came back.
  const testing::ChildResult r = test::run_bounded([] {
    std::vector<float> v(301, 0.0f);
    std::vector<int> k(301);
    float len;
    chemin(1.0f, 2.0f, 301, v.data(), v.data(), v.data(), k.data(), len);
    return 0;
  });
  EXPECT_EQ(r.out, " n > 300\n");
  EXPECT_EQ(r.exit_code, 1);
}

TEST(Geometry, CurhautIsOneListDirectedRecord) {
  testing::ConsoleCapture console;
  curhaut();
  // The leading blank and the line end come from the record writer; curhaut supplies only the
  // escape sequence.
  EXPECT_EQ(console.out_text, std::string(" \x1b[2A\n"));
}

}  // namespace
}  // namespace kvl::machining
