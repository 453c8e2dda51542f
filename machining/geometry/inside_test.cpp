#include "machining/geometry/inside.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "machining/geometry/geometry.h"
#include "machining/geometry/test_helpers.h"
#include "machining/geometry/test_points.h"

namespace kvl::machining {
namespace {

struct Points : test::PointList {
  // Closed axis-parallel square, counter-clockwise unless reversed.
  void square(float x0, float y0, float side, bool clockwise = false) {
    if (!clockwise) {
      add(x0, y0), add(x0 + side, y0), add(x0 + side, y0 + side), add(x0, y0 + side);
    } else {
      add(x0, y0), add(x0, y0 + side), add(x0 + side, y0 + side), add(x0 + side, y0);
    }
    add(x0, y0);
  }
};

TEST(Inside, PtcoupeTable) {
  struct Case {
    float seg[4], px, py;
    int flag;
  } cases[] = {
      {{0, 0, 2, 2}, 1, 0, 1},     // below
      {{0, 0, 2, 2}, 1, 3, -1},    // above
      {{0, 0, 2, 2}, 1, 1, 0},     // on it
      {{0, 0, 2, 2}, 2, 0, 1},     // at an end's x: ends included
      {{0, 0, 2, 2}, 3, 0, 0},     // outside the x range
      {{1, 0, 1, 5}, 1, 2, 0},     // vertical
      {{2, 2, 0, 0}, 1, 0, 1},     // either direction
  };
  for (const auto& c : cases) {
    int flag = 7;
    ptcoupe(c.seg[0], c.seg[1], c.seg[2], c.seg[3], c.px, c.py, flag);
    EXPECT_EQ(flag, c.flag) << c.px << " " << c.py;
  }
}

TEST(Inside, PtdansTable) {
  Points ring;  // outer square 0..10 with an island 4..6
  ring.square(0, 0, 10);
  ring.separator();
  ring.square(4, 4, 2, true);
  Points triangle;  // apex at (1, 1)
  triangle.add(0, 0), triangle.add(1, 1), triangle.add(2, 0), triangle.add(0, 0);
  // The same shape where a float step is 0.0039: adding 0.001 moves nothing.
  Points far_right, far_left;
  far_right.add(39999, 0), far_right.add(40000, 1), far_right.add(40001, 0), far_right.add(39999, 0);
  far_left.add(-40001, 0), far_left.add(-40000, 1), far_left.add(-39999, 0), far_left.add(-40001, 0);

  struct Case {
    const char* what;
    const Points* poly;
    float px, py;
    int mode0, mode1;
  } cases[] = {
      {"inside", &ring, 2, 2, 1, 0},
      {"in the island", &ring, 5, 5, 0, 1},
      {"outside the box", &ring, 20, 5, 0, 1},
      {"on the top edge", &ring, 2, 10, 0, 1},
      {"on a vertex x, moved inside", &ring, 0, 5, 1, 0},
      {"on the right edge, moved out", &ring, 10, 5, 0, 1},
      {"island edge x, moved into the island", &ring, 4, 5, 0, 1},
      // Below the apex at x = 1; at x = 1.001 the point is above the edge.
      {"moved past the apex", &triangle, 1, 0.9995f, 0, 1},
      {"under the apex", &triangle, 1, 0.99f, 1, 0},
      {"under the apex at x 40000", &far_right, 40000, 0.99f, 1, 0},
      {"under the apex at x -40000", &far_left, -40000, 0.99f, 1, 0},
      {"above the edge past the apex at x 40000", &far_right, 40000, 0.999f, 0, 1},
  };
  for (const auto& c : cases) {
    int f0 = 7, f1 = 7;
    ptdans(0, c.px, c.py, f0, c.poly->n(), c.poly->x.data(), c.poly->y.data());
    ptdans(1, c.px, c.py, f1, c.poly->n(), c.poly->x.data(), c.poly->y.data());
    EXPECT_EQ(f0, c.mode0) << c.what;
    EXPECT_EQ(f1, c.mode1) << c.what;
  }
  for (int n : {0, 1, 2}) {  // fewer than 3 points: 0 in both modes
    int f0 = 7, f1 = 7;
    ptdans(0, 0.5f, 0.5f, f0, n, ring.x.data(), ring.y.data());
    ptdans(1, 50.0f, 50.0f, f1, n, ring.x.data(), ring.y.data());
    EXPECT_EQ(f0, 0);
    EXPECT_EQ(f1, 0);
  }
}

TEST(Inside, PtdansBoxRejectionIsModeZeroOnly) {
  // An open zigzag whose ray counts say "inside" beyond the box's top.
  Points p;
  p.add(0, 0), p.add(2, 5), p.add(4, 0), p.separator(), p.add(0, 8), p.add(4, 8);
  // At (1, 9): above both edges it meets, so not inside in any mode.
  int f = 7;
  ptdans(1, 1.0f, 9.0f, f, p.n(), p.x.data(), p.y.data());
  EXPECT_EQ(f, 1);
  ptdans(0, 1.0f, 8.0f, f, p.n(), p.x.data(), p.y.data());  // y at the box's max
  EXPECT_EQ(f, 0);
  ptdans(0, 1.0f, 6.0f, f, p.n(), p.x.data(), p.y.data());  // between the edges
  EXPECT_EQ(f, 1);
}

TEST(Inside, PtcontFindsTheMiddleOfASquare) {
  Points sq;
  sq.square(0, 0, 10);
  float xp = -1, yp = -1, d = 0;
  ptcont(sq.n(), sq.x.data(), sq.y.data(), xp, yp, d);
  EXPECT_NEAR(xp, 5.0f, 0.1f);
  EXPECT_NEAR(yp, 5.0f, 0.1f);
  EXPECT_GT(d, 4.9f);
  EXPECT_LE(d, 5.0f);

  // An L of arms 2 wide: the widest free disc sits in the corner square,
  // touching both outer walls and the inner corner (radius 1.1716).
  Points l;
  l.add(0, 0), l.add(10, 0), l.add(10, 2), l.add(2, 2), l.add(2, 10), l.add(0, 10), l.add(0, 0);
  ptcont(l.n(), l.x.data(), l.y.data(), xp, yp, d);
  int inside = 0;
  ptdans(0, xp, yp, inside, l.n(), l.x.data(), l.y.data());
  EXPECT_EQ(inside, 1);
  EXPECT_GT(d, 1.0f);
  EXPECT_LE(d, 1.1716f);

  // A fine circle: thinned before the search.
  Points c;
  for (int i = 0; i <= 3000; ++i) {
    const float a = 6.2831853f * static_cast<float>(i % 3000) / 3000.0f;
    c.add(50 + 20 * std::cos(a), -30 + 20 * std::sin(a));
  }
  ptcont(c.n(), c.x.data(), c.y.data(), xp, yp, d);
  EXPECT_NEAR(xp, 50.0f, 1.5f);
  EXPECT_NEAR(yp, -30.0f, 1.5f);
  EXPECT_GT(d, 18.5f);
}

TEST(Inside, PtcontDegenerates) {
  Points p;
  p.add(0, 0), p.add(1, 1);
  float xp = 3, yp = 3, d = 3;
  ptcont(p.n(), p.x.data(), p.y.data(), xp, yp, d);
  EXPECT_EQ(xp, 0.0f);
  EXPECT_EQ(yp, 0.0f);
  EXPECT_EQ(d, -10000.0f);

  // Only separators: nothing is inside.
  Points s;
  for (int i = 0; i < 10; ++i) s.separator();
  ptcont(s.n(), s.x.data(), s.y.data(), xp, yp, d);
  EXPECT_EQ(d, -10000.0f);
}

TEST(Inside, PtcontStopsBeyond5000Points) {
  const testing::ChildResult r = test::run_bounded([] {
    std::vector<float> v(5001, 1.0f);
    float xp, yp, d;
    ptcont(5001, v.data(), v.data(), xp, yp, d);
    return 0;
  });
  EXPECT_EQ(r.out, "nn > 5000\n");
  EXPECT_EQ(r.exit_code, 1);
}

TEST(Inside, PtcontThinningEndsWithManySubLists) {
  // 700 small triangles: the separators alone keep more than 498 points.
  const testing::ChildResult r = test::run_bounded(
      [] {
        Points p;
        for (int i = 0; i < 700 && p.n() + 5 <= 5000; ++i) {
          const float x0 = static_cast<float>(i % 30) * 3, y0 = static_cast<float>(i / 30) * 3;
          p.add(x0, y0), p.add(x0 + 2, y0), p.add(x0 + 1, y0 + 2), p.add(x0, y0);
          p.separator();
        }
        float xp, yp, d;
        ptcont(p.n(), p.x.data(), p.y.data(), xp, yp, d);
        return 0;
      },
      120);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0);
}

TEST(Inside, PtcontThinningEndsOnDeepZigzags) {
  // Teeth 20000 deep: no tolerance below 14000 removes a point.
  const testing::ChildResult r = test::run_bounded(
      [] {
        Points p;
        for (int i = 0; i < 600; ++i) {
          p.add(static_cast<float>(i % 2) * 20000.0f, static_cast<float>((i + 1) / 2) * 20000.0f);
        }
        p.add(p.x[0], p.y[0]);
        float xp, yp, d;
        ptcont(p.n(), p.x.data(), p.y.data(), xp, yp, d);
        return 0;
      },
      30);  // about a second; some 700000 tries would take minutes
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0);
}

TEST(Inside, PtcontmOverSeveralContours) {
  Points p;
  p.square(0, 0, 4);     // points 1..5
  p.square(10, 0, 10);   // points 6..10
  const int ie[2] = {5, 10};
  float xp, yp, d;
  ptcontm(p.n(), p.x.data(), p.y.data(), 2, ie, xp, yp, d);
  EXPECT_GT(xp, 10.0f);  // in the larger square
  EXPECT_GT(d, 3.0f);
  EXPECT_LE(d, 5.0f);

  const int past[2] = {5, 99};  // an end past the list counts as its end
  ptcontm(p.n(), p.x.data(), p.y.data(), 2, past, xp, yp, d);
  EXPECT_GT(d, 3.0f);
  const int none[1] = {0};
  ptcontm(p.n(), p.x.data(), p.y.data(), 1, none, xp, yp, d);
  EXPECT_EQ(d, -10000.0f);
}

TEST(Inside, SensconTable) {
  Points ccw, cw, many, fine, fine_ccw;
  ccw.square(0, 0, 10);
  cw.square(0, 0, 10, true);
  for (int i = 0; i <= 200; ++i) {  // a sampled clockwise circle
    const float a = -6.2831853f * static_cast<float>(i % 200) / 200.0f;
    many.add(5 * std::cos(a), 5 * std::sin(a));
  }
  // Edges of 0.016, all too short to sample: the sense comes from the area.
  for (int i = 0; i <= 12000; ++i) {
    const float a = 6.2831853f * static_cast<float>(i % 12000) / 12000.0f;
    fine.add(30 * std::cos(-a), 30 * std::sin(-a));
    fine_ccw.add(30 * std::cos(a), 30 * std::sin(a));
  }
  struct Case {
    const Points* p;
    float tol;
    int sense;
    float tol_after;
  } cases[] = {
      {&ccw, 0.2f, 1, 0.2f}, {&cw, 0.2f, -1, 0.2f}, {&ccw, 0.0f, 1, 0.2f},
      {&cw, -3.0f, -1, 0.2f}, {&many, 0.2f, -1, 0.2f}, {&ccw, 5.0f, 1, 5.0f},
      {&fine, 0.2f, -1, 0.2f}, {&fine_ccw, 0.2f, 1, 0.2f},
  };
  for (const auto& c : cases) {
    float tol = c.tol;
    int sense = 7;
    senscon(c.p->n(), c.p->x.data(), c.p->y.data(), tol, sense);
    EXPECT_EQ(sense, c.sense) << c.tol;
    EXPECT_EQ(tol, c.tol_after);
  }
  float tol = 0.2f;
  int sense = 7;
  senscon(0, ccw.x.data(), ccw.y.data(), tol, sense);
  EXPECT_EQ(sense, 1);
}

}  // namespace
}  // namespace kvl::machining
