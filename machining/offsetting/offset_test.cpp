#include "machining/offsetting/offset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "machining/geometry/inside.h"
#include "machining/offsetting/chaining.h"
#include "machining/offsetting/test_contours.h"

namespace kvl::machining {
namespace {

using test::Contours;
using test::Offset;
using test::inside;

constexpr float kChord = 0.01f;  // corner arcs

TEST(Offset, SquareInwardHasSharpCornersAndNoSeparator) {
  Contours sq;
  sq.rectangle(0, 0, 10, 10);
  const Offset o = test::offset(sq, 1.0f);
  EXPECT_EQ(o.ierr, 0);
  ASSERT_EQ(o.nout, 5);
  const std::vector<float> ex = {1, 9, 9, 1, 1}, ey = {1, 1, 9, 9, 1};
  EXPECT_EQ(std::vector<float>(o.x.begin(), o.x.begin() + 5), ex);
  EXPECT_EQ(std::vector<float>(o.y.begin(), o.y.begin() + 5), ey);
}

TEST(Offset, ClockwiseContoursGoOutwardWithArcsWithinTheChordTolerance) {
  struct Case {
    const char* what;
    Contours c;
    float d;
  } cases[] = {{"square", {}, 1.0f}, {"square, small distance", {}, 0.015f},
               {"circle", {}, 2.5f}, {"far from the origin", {}, 3.0f}};
  cases[0].c.rectangle(0, 0, 10, 10, true);
  cases[1].c.rectangle(0, 0, 10, 10, true);
  cases[2].c.circle(5, 5, 4, 90);
  cases[3].c.rectangle(40000, -30000, 25, 12, true);
  for (const auto& k : cases) {
    const Offset o = test::offset(k.c, k.d);
    EXPECT_EQ(o.ierr, 0) << k.what;
    ASSERT_GT(o.nout, 4) << k.what;
    EXPECT_TRUE(test::all_closed(o)) << k.what;
    EXPECT_EQ(o.contours().size(), 1u) << k.what;
    // The chords of the arcs: within 1 % of the tolerance (cerseg's step is
    // computed in float), and no closer than the distance elsewhere. Far
    // from the origin a float step is 0.004.
    const double slack = k.c.x[0] > 1000 ? 0.008 : 0.0;
    EXPECT_GE(test::closest_approach(k.c, o, k.d, true), k.d - std::min(k.d, kChord) * 1.01 - slack)
        << k.what;
    const auto contours = o.contours();
    for (const auto& [px, py] : contours[0]) {
      EXPECT_LE(test::distance_to(k.c, px, py), k.d + 0.0001 + slack) << k.what;
    }
  }
}

TEST(Offset, InwardOffsetPastHalfTheWidthVanishes) {
  Contours sq;
  sq.rectangle(0, 0, 10, 6);
  const Offset o = test::offset(sq, 3.5f);
  EXPECT_EQ(o.nout, 0);
  EXPECT_EQ(o.ierr, 0);
}

TEST(Offset, OverlappingIslandOffsetsMerge) {
  Contours c;
  c.rectangle(0, 0, 100, 60);
  c.circle(40, 30, 5, 120);
  c.circle(55, 30, 5, 120);  // offsets of 3 overlap: 8 + 8 > 15
  c.circle(80, 30, 4, 60);   // this one stays apart
  const float d = 3.0f;
  const Offset o = test::offset(c, d);
  EXPECT_EQ(o.ierr, 0);
  const auto cs = o.contours();
  ASSERT_EQ(cs.size(), 3u);
  EXPECT_TRUE(test::all_closed(o));
  EXPECT_EQ(o.x[o.nout - 1], kNoPoint);  // every contour followed by a separator
  EXPECT_GE(test::closest_approach(c, o, d), d - kChord * 1.01);
  // One contour holds both merged islands, another the single one, and the
  // boundary's offset holds them all.
  int merged = 0, single = 0, outer = 0;
  for (const auto& k : cs) {
    const bool a = inside(k, 40, 30), b = inside(k, 55, 30), s = inside(k, 80, 30);
    if (a && b && s && inside(k, 1.5f, 1.5f) == 0 && inside(k, 4, 4)) ++outer;
    else if (a && b && !s) ++merged;
    else if (s && !a && !b) ++single;
  }
  EXPECT_EQ(outer, 1);
  EXPECT_EQ(merged, 1);
  EXPECT_EQ(single, 1);
}

TEST(Offset, NarrowNeckSplitsTheInwardOffset) {
  // Two 10 x 10 rooms joined by a corridor 1.5 wide: an offset by 1 cannot
  // pass it.
  Contours c;
  c.polygon({{0, 0}, {10, 0}, {10, 4}, {14, 4}, {14, 0}, {24, 0}, {24, 10}, {14, 10}, {14, 5.5f},
             {10, 5.5f}, {10, 10}, {0, 10}});
  const float d = 1.0f;
  const Offset o = test::offset(c, d);
  EXPECT_EQ(o.ierr, 0);
  const auto cs = o.contours();
  ASSERT_EQ(cs.size(), 2u);
  EXPECT_EQ(o.x[o.nout - 1], kNoPoint);
  EXPECT_TRUE(test::all_closed(o));
  EXPECT_GE(test::closest_approach(c, o, d), d - kChord * 1.01);
  EXPECT_TRUE(inside(cs[0], 5, 5) != inside(cs[1], 5, 5));
  EXPECT_TRUE(inside(cs[0], 19, 5) != inside(cs[1], 19, 5));
}

TEST(Offset, GapsAndLimitsOfTheInput) {
  Contours closed;
  closed.rectangle(0, 0, 10, 10);
  const Offset reference = test::offset(closed, 1.0f);
  struct Case {
    float gap;
    int ierr;
  } cases[] = {{0.15f, 0}, {0.25f, 2}};
  for (const auto& k : cases) {
    Contours c;
    c.add(0, 0), c.add(10, 0), c.add(10, 10), c.add(0, 10), c.add(0, k.gap), c.separator();
    const Offset o = test::offset(c, 1.0f);
    EXPECT_EQ(o.ierr, k.ierr) << k.gap;
    if (k.ierr == 0) {
      EXPECT_EQ(o.nout, reference.nout) << k.gap;
      EXPECT_GE(test::closest_approach(closed, o, 1.0), 1.0 - 1e-5);
    } else {
      EXPECT_EQ(o.nout, 0) << k.gap;
    }
  }
  // A contour of 20000 points is refused, even before its separator.
  for (const bool with_separator : {true, false}) {
    Contours big;
    big.circle(0, 0, 1000, 20000, false);
    big.x.resize(20000), big.y.resize(20000);
    if (with_separator) big.separator();
    const Offset o = test::offset(big, 1.0f);
    EXPECT_EQ(o.ierr, 1);
    EXPECT_EQ(o.nout, 0);
  }
}

TEST(Offset, ContourWithoutSeparatorIsIgnored) {
  Contours c;
  c.rectangle(0, 0, 10, 10);
  const Offset one = test::offset(c, 1.0f);
  c.add(20, 0), c.add(30, 0), c.add(30, 10), c.add(20, 10), c.add(20, 0);  // no separator
  const Offset two = test::offset(c, 1.0f);
  EXPECT_EQ(two.ierr, 0);
  EXPECT_EQ(two.nout, one.nout);
  Contours alone;
  alone.add(20, 0), alone.add(30, 0), alone.add(30, 10), alone.add(20, 0);
  const Offset none = test::offset(alone, 1.0f);
  EXPECT_EQ(none.nout, 0);
  EXPECT_EQ(none.ierr, 0);
}

TEST(Offset, DuplicateAndNearDuplicatePoints) {
  Contours clean, dups, near;
  clean.rectangle(0, 0, 10, 10, true);
  dups.polygon({{0, 0}, {0, 0}, {0, 10}, {0, 10}, {0, 10}, {10, 10}, {10, 0}, {10, 0}});
  // Points 0.000001 apart: segments too short to offset, on a corner and
  // along a side.
  near.polygon({{0, 0}, {0, 10}, {0.000001f, 10}, {10, 10}, {10, 5}, {10, 5.000001f}, {10, 0},
                {9.999999f, 0}});
  const Offset a = test::offset(clean, 1.0f), b = test::offset(dups, 1.0f);
  EXPECT_EQ(a.ierr, 0);
  EXPECT_EQ(b.ierr, 0);
  ASSERT_EQ(a.nout, b.nout);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  const Offset c = test::offset(near, 1.0f);
  EXPECT_EQ(c.ierr, 0);
  EXPECT_TRUE(test::all_closed(c));
  EXPECT_EQ(c.contours().size(), 1u);
  EXPECT_GE(test::closest_approach(near, c, 1.0, true), 1.0 - kChord * 1.01);  // arcs kept
  EXPECT_LT(std::abs(c.nout - a.nout), 4);  // no extra circle of arc points
}

TEST(Offset, NoisyBoundariesWithBackwardSteps) {
  // Scanned-looking boundaries: 2000 points with 0.05 of noise, every 37th
  // point repeated 0.002 to its right. Where the boundary runs leftwards
  // that is a step back, two corners of nearly 180 degrees.
  unsigned seed = 7u;
  const auto unit = [&] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<double>((seed >> 8) & 0xFFFFu) / 65535.0;
  };
  int offsets = 0;
  for (int shape = 0; shape < 6; ++shape) {
    Contours c;
    std::vector<std::pair<float, float>> pts;
    const int lobes = 3 + shape;
    for (int i = 0; i < 2000; ++i) {
      const double a = 2.0 * M_PI * i / 2000;
      const double r = 75.0 * (0.9 + 0.1 * std::cos(lobes * a)) + 0.05 * unit();
      pts.emplace_back(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)));
      if (i % 37 == 5) pts.emplace_back(pts.back().first + 0.002f, pts.back().second);
    }
    c.polygon(pts);
    for (const float d : {1.5f, 3.7f, 5.75f, 8.2f}) {
      const Offset o = test::offset(c, d);
      EXPECT_EQ(o.ierr, 0) << shape << " " << d;
      EXPECT_TRUE(test::all_closed(o)) << shape << " " << d;
      EXPECT_GE(test::closest_approach(c, o, d), d - 1.2f * kChord) << shape << " " << d;
      ++offsets;
    }
  }
  EXPECT_EQ(offsets, 24);
}

TEST(Offset, StepBackOnACornerIsPassedOver) {
  // A pocket whose wavy top has its lowest point repeated 0.002 to the
  // right: two corners of nearly 180 degrees where the corner's arc belongs.
  const std::vector<std::pair<float, float>> top = {
      {6.22961f, 2.17028f}, {5.43091f, 1.78320f}, {4.64893f, 1.43261f}, {3.87402f, 1.06897f},
      {3.12219f, 0.78991f}, {2.38037f, 0.52722f}, {1.64905f, 0.28820f}, {1.40710f, 0.21106f},
      {1.17480f, 0.19983f}, {0.93225f, 0.10962f}, {0.69910f, 0.08545f}, {0.46643f, 0.06250f},
      {0.23633f, 0.05798f}, {0.0f, 0.0f},           {0.00195f, 0.0f},    {-0.22656f, 0.01989f},
      {-0.45532f, 0.02075f}, {-0.68555f, 0.00732f}, {-0.91357f, 0.01147f}, {-1.36597f, 0.05188f},
      {-2.03552f, 0.20996f}, {-2.70239f, 0.42285f}, {-3.37073f, 0.65661f}, {-4.03552f, 0.99914f},
      {-4.70496f, 1.36169f}, {-5.37537f, 1.84057f}, {-5.60205f, 1.96618f}};
  Contours c;
  std::vector<std::pair<float, float>> pts = {{-8, -30}, {8, -30}};
  pts.insert(pts.end(), top.begin(), top.end());
  c.polygon(pts);
  for (const float d : {3.0f, 5.0f, 5.75f}) {
    const Offset o = test::offset(c, d);
    EXPECT_EQ(o.ierr, 0) << d;
    EXPECT_TRUE(test::all_closed(o)) << d;
    EXPECT_GE(test::closest_approach(c, o, d, true), d - 1.2f * kChord) << d;
  }
}

TEST(Offset, AccumulatedPieceOfTwoPoints) {
  // Offset to within 0.003 of the centre: the four corners are one
  // candidate, the piece holds two points and no closing loop is looked for.
  Contours sq;
  sq.rectangle(0, 0, 10, 10);
  const Offset o = test::offset(sq, 4.997f);
  EXPECT_EQ(o.ierr, 0);
  ASSERT_EQ(o.nout, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(o.x[i], 5.0f, 0.01f);
    EXPECT_NEAR(o.y[i], 5.0f, 0.01f);
  }
}

TEST(Offset, DecalconWithoutDistanceWritesAnEmptyResult) {
  Contours sq;
  sq.rectangle(0, 0, 10, 10);
  for (const float d : {0.0f, -1.0f}) {
    int np = 5, nout = 77, ierr = 77;
    std::vector<float> xo(10, 5.0f), yo(10, 5.0f);
    decalcon(1, d, np, sq.x.data(), sq.y.data(), nout, xo.data(), yo.data(), ierr);
    EXPECT_EQ(nout, 0);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(xo[0], 5.0f);
  }
}

// A clockwise wedge: apex at the origin, a side of m collinear segments along
// the x axis to (1000, 0), then down to (1000, -100) and back. Offset outward
// by 50 its last corner, at the apex, makes an arc of about 76 points after
// every segment has been offset.
Contours wedge(int m) {
  Contours c;
  for (int i = 0; i <= m; ++i) c.add(1000.0f * static_cast<float>(i) / static_cast<float>(m), 0);
  c.add(1000, -100), c.add(0, 0);
  return c;
}

TEST(Offset, CornerArcPastTheRawCapacityFails) {
  struct Case {
    int m, ierr;
  } cases[] = {
      {9900, 0},  // 2 x 9902 + about 80 arc points, then the apex arc: within 20000
      {9928, 1},  // within 19950 after the last segment; the apex arc passes 20000
  };
  for (const auto& k : cases) {
    Contours c = wedge(k.m);
    int np = c.n(), nout = -1, ierr = -1;
    std::vector<float> xo(kOffsetCapacity), yo(kOffsetCapacity);
    decalcon(-1, 50.0f, np, c.x.data(), c.y.data(), nout, xo.data(), yo.data(), ierr);
    EXPECT_EQ(ierr, k.ierr) << k.m;
    if (k.ierr == 0) {
      EXPECT_GT(nout, 100) << k.m;
      EXPECT_EQ(xo[nout - 1], kNoPoint);
    } else {
      EXPECT_EQ(nout, 0) << k.m;
    }
  }
}

TEST(Offset, CandidatesBeyondTheOutputCapacityFail) {
  Contours c;
  c.circle(0, 0, 10, 100, false);
  for (const int cap : {10, 1000}) {
    int np = c.n() - 1, nout = -1, ierr = -1;
    std::vector<float> xo(static_cast<std::size_t>(cap)), yo(static_cast<std::size_t>(cap));
    decalcon(1, 1.0f, np, c.x.data(), c.y.data(), nout, xo.data(), yo.data(), ierr, cap);
    EXPECT_EQ(ierr, cap == 10 ? 1 : 0) << cap;
    EXPECT_EQ(nout == 0, cap == 10) << cap;
  }
}

TEST(Offset, FailedContourContributesNothingAndKeepsItsStatus) {
  // The middle island has so many points that its raw offset passes 19950.
  Contours c;
  c.rectangle(0, 0, 300, 100);
  c.circle(50, 50, 10, 60);
  c.circle(150, 50, 30, 12000);
  c.circle(250, 50, 10, 60);
  const Offset o = test::offset(c, 2.0f);
  EXPECT_EQ(o.ierr, 1);
  EXPECT_EQ(o.contours().size(), 3u);  // the boundary and the two small islands
  const auto contours = o.contours();
  for (const auto& k : contours) EXPECT_EQ(inside(k, 150, 50), inside(k, 150, 95));
  // A boundary that fails empties the result, as one that vanishes does.
  Contours big;
  big.circle(0, 0, 100, 12000, false);
  big.circle(0, 0, 10, 60);
  const Offset b = test::offset(big, 2.0f);
  EXPECT_EQ(b.ierr, 1);
  EXPECT_EQ(b.nout, 0);
}

TEST(Offset, PtpresTable) {
  Contours sq;
  sq.rectangle(0, 0, 10, 10);
  struct Case {
    float px, py, s;
    int near;
    float xn, yn;
  } cases[] = {
      {5, 1, 2, 1, 5, 0},        // foot on the first side
      {5, 2, 2, 0, 1e7f, 1e7f},  // at s exactly: not within s - 1.2 tol
      {11, 11, 2, 1, 10, 10},    // foot off the sides: their first points
      {-1, 5, 2, 1, 0, 5},       // outside, foot on the last side
      {5, 5, 3, 0, 1e7f, 1e7f},
  };
  for (const auto& k : cases) {
    int near = -1;
    float xn = 0, yn = 0;
    ptpres(0.01f, 5, sq.x.data(), sq.y.data(), k.px, k.py, k.s, near, xn, yn);
    EXPECT_EQ(near, k.near) << k.px << " " << k.py;
    EXPECT_EQ(xn, k.xn) << k.px << " " << k.py;
    EXPECT_EQ(yn, k.yn) << k.px << " " << k.py;
  }
}

TEST(Offset, PasslibBandsAndAngles) {
  Contours sq;
  sq.rectangle(0, 0, 10, 10);
  struct Case {
    const char* what;
    float a[2], b[2], w;
    int flag;
    float angle;  // 7 when left unchanged
  } cases[] = {
      {"free, parallel to a side", {2, 5}, {8, 5}, 2, 0, 0.0f},
      {"band's long side crosses a side", {2, 1.5f}, {8, 2.5f}, 2, 1, 7.0f},
      {"band's end reaches a side: free", {2, 1.5f}, {8, 1.5f}, 2, 0, 0.0f},
      {"crosses the contour", {5, 5}, {15, 5}, 1, 1, 7.0f},
      {"vertex inside the band", {-1, -1}, {1, 1}, 0.5f, 1, 7.0f},
      {"short leg: free, angle left", {5, 5}, {5.05f, 5.05f}, 1, 0, 7.0f},
      // Narrower than 0.02 the band is the leg itself, not 0.02 - w wide.
      {"0.005 below a side at width 0.01", {-1, -0.005f}, {11, -0.005f}, 0.01f, 0, 0.0f},
  };
  for (const auto& k : cases) {
    int flag = -1;
    float angle = 7.0f;
    passlib(flag, k.w, 5, sq.x.data(), sq.y.data(), k.a, k.b, angle);
    EXPECT_EQ(flag, k.flag) << k.what;
    if (k.flag == 0) {
      EXPECT_NEAR(angle, k.angle, 1e-6f) << k.what;
    }
  }
  // The angle is the smallest over the segments before the one that blocks.
  Contours diamond;
  diamond.polygon({{5, 0}, {10, 5}, {5, 10}, {0, 5}});
  int flag = 0;
  float angle = 0;
  const float a[2] = {2, 5}, b[2] = {8, 5.5f};
  passlib(flag, 1, 5, diamond.x.data(), diamond.y.data(), a, b, angle);
  EXPECT_EQ(flag, 0);
  EXPECT_NEAR(angle, std::abs(std::atan(0.5f / 6.0f) - 0.7853982f), 1e-5f);
}

TEST(Offset, ChainingLegsShortOnesCountAsAligned) {
  Contours sq;
  sq.rectangle(0, 0, 10, 10);
  ChainIndex index;
  index.build(5, sq.x.data(), sq.y.data());
  struct Case {
    const char* what;
    float a[2], b[2];
    int blocked;
    float angle;
  } cases[] = {
      {"free diagonal: 45 degrees to every side", {3, 3}, {6, 6}, 0, 0.7853982f},
      {"short diagonal: not measured, aligned", {5, 5}, {5.05f, 5.05f}, 0, 0.0f},
      {"parallel to a side", {2, 5}, {8, 5}, 0, 0.0f},
  };
  for (const auto& k : cases) {
    int blocked = -1, flag = -1;
    float angle = -1, plain = 7.0f;
    chaining_leg(index, sq.x.data(), sq.y.data(), 1.0f, k.a, k.b, true, blocked, angle);
    EXPECT_EQ(blocked, k.blocked) << k.what;
    EXPECT_NEAR(angle, k.angle, 1e-6f) << k.what;
    passlib(flag, 1.0f, 5, sq.x.data(), sq.y.data(), k.a, k.b, plain);
    EXPECT_EQ(flag, blocked) << k.what;
    if (k.angle != 0.0f) {
      EXPECT_EQ(plain, angle) << k.what;
    }
  }
  int blocked = 0;
  float angle = 0;
  const float a[2] = {5, 5}, b[2] = {15, 5};
  chaining_leg(index, sq.x.data(), sq.y.data(), 1.0f, a, b, false, blocked, angle);
  EXPECT_EQ(blocked, 1);
}

TEST(Offset, PtrevuFindsAPointOnARecentLeg) {
  // Candidates 1..6: point 5 lies on leg (2, 3); point 4 on no leg.
  const std::vector<float> x = {0, 4, 8, 8, 6, 4}, y = {0, 0, 0, 4, 0, 4};
  struct Case {
    int i, k, flag;
  } cases[] = {{5, 10, 1}, {5, 1, 0}, {4, 10, 0}, {1, 10, 0}, {6, 10, 0}, {2, 10, 0}};
  for (const auto& c : cases) {
    int flag = -1;
    ptrevu(6, c.k, x.data(), y.data(), c.i, flag);
    EXPECT_EQ(flag, c.flag) << c.i << " " << c.k;
  }
  // Wrapping round: point 2 lies on the last leg (5, 6) while I < k.
  const std::vector<float> wx = {0, 5, 10, 10, 10, 0}, wy = {0, 0, 0, 5, 0.02f, 0};
  int flag = -1;
  ptrevu(6, 4, wx.data(), wy.data(), 2, flag);
  EXPECT_EQ(flag, 1);
  ptrevu(6, 2, wx.data(), wy.data(), 2, flag);
  EXPECT_EQ(flag, 0);
}

TEST(Offset, RealPocketsAtEveryMagnitude) {
  struct Case {
    const char* what;
    float ox, oy, slack;
  } cases[] = {{"origin", 0, 0, 0}, {"thousands", 1000, -2500, 0.001f},
               {"tens of thousands", 48000, 31000, 0.01f}};
  for (const auto& k : cases) {
    const Contours c = test::pocket_with_islands(k.ox, k.oy);
    const float d = 5.0f;
    const Offset o = test::offset(c, d);
    EXPECT_EQ(o.ierr, 0) << k.what;
    ASSERT_GT(o.nout, 100) << k.what;
    EXPECT_TRUE(test::all_closed(o)) << k.what;
    // The boundary and ten merged pairs of islands.
    EXPECT_EQ(o.contours().size(), 11u) << k.what;
    EXPECT_GE(test::closest_approach(c, o, d), d - kChord * 1.01 - k.slack) << k.what;
  }
}

TEST(Offset, StarsStayAtTheirDistance) {
  struct Case {
    const char* what;
    Contours c;
    float d;
  } cases[] = {{"star of 1000 points", {}, 0.5f},
               {"star of 8000 points", {}, 0.5f},
               {"star of 2000 points far out", {}, 2.0f},
               {"spikes 1 wide at their base", {}, 0.5f}};
  cases[0].c.star(0, 0, 100, 12, 1000);
  cases[1].c.star(0, 0, 100, 12, 8000);
  cases[2].c.star(-20000, 45000, 100, 7, 2000);
  cases[3].c.spikes(0, 0, 80, 100, 1000);
  for (const auto& k : cases) {
    const Offset o = test::offset(k.c, k.d);
    EXPECT_EQ(o.ierr, 0) << k.what;
    EXPECT_TRUE(test::all_closed(o)) << k.what;
    EXPECT_EQ(o.contours().size(), 1u) << k.what;
    const double slack = k.c.x[0] < -1000 ? 0.01 : 0.0;
    EXPECT_GE(test::closest_approach(k.c, o, k.d), k.d - kChord * 1.01 - slack) << k.what;
  }
}

}  // namespace
}  // namespace kvl::machining
