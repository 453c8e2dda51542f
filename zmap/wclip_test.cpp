#include "zmap/wclip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "testing/child.h"
#include "zmap/point.h"

namespace kvl::zmap {
namespace {

struct ClipCase {
  const char* what;
  float x1, y1, x2, y2;
  bool kept;
  float ex1, ey1, ex2, ey2;  // expected ends when kept
};

// Window 0..10 x 0..10.
const ClipCase kClipCases[] = {
    {"inside, unchanged", 1, 2, 8, 9, true, 1, 2, 8, 9},
    {"crosses the left bound", -5, 5, 5, 5, true, 0, 5, 5, 5},
    {"crosses the right bound backwards", 15, 4, 5, 4, true, 10, 4, 5, 4},
    {"crosses two bounds diagonally", -2, -2, 12, 12, true, 0, 0, 10, 10},
    {"crosses top and bottom", 4, -10, 4, 20, true, 4, 0, 4, 10},
    {"both ends left: rejected", -5, 1, -1, 9, false, 0, 0, 0, 0},
    {"both ends above: rejected", 1, 11, 9, 15, false, 0, 0, 0, 0},
    {"different sides, missing the corner", -4, 8, 2, 14, false, 0, 0, 0, 0},
    {"an end on the widened bound is outside", -0.0001f, 5, -3, 5, false, 0, 0, 0, 0},
    {"not finite: rejected", NAN, 5, 3, 5, false, 0, 0, 0, 0},
};

TEST(ClipWindow, ClipTable) {
  ClipWindow w;
  w.set(10, 10, 0, 0);  // corners in any order
  for (const ClipCase& c : kClipCases) {
    float x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    ASSERT_EQ(w.clip(x1, y1, x2, y2), c.kept) << c.what;
    if (!c.kept) continue;
    EXPECT_FLOAT_EQ(x1, c.ex1) << c.what;
    EXPECT_FLOAT_EQ(y1, c.ey1) << c.what;
    EXPECT_FLOAT_EQ(x2, c.ex2) << c.what;
    EXPECT_FLOAT_EQ(y2, c.ey2) << c.what;
  }
}

TEST(ClipWindow, ContainsIsStrictOnTheWidenedBounds) {
  ClipWindow w;
  w.set(0, 0, 10, 10);
  EXPECT_TRUE(w.contains(0, 0));  // on the plain bound: inside the widened one
  EXPECT_TRUE(w.contains(-0.00009f, 10.00009f));
  EXPECT_FALSE(w.contains(-0.0001f, 5));
  EXPECT_FALSE(w.contains(5, 10.0001f));
  EXPECT_FALSE(w.contains(NAN, 5));
  EXPECT_EQ(w.outcode(-1, 11), ClipWindow::kLeft | ClipWindow::kAbove);
  EXPECT_EQ(w.outcode(11, -1), ClipWindow::kRight | ClipWindow::kBelow);
}

// Beyond 2048 the widening by 0.0001 is lost to float rounding: an end moved
// onto the bound stays "outside" by the outcode, and the clip must still end.
TEST(ClipWindow, EndsAtLargeCoordinates) {
  ClipWindow w;
  w.set(3000, 3000, 4000, 4000);
  float x1 = 2500, y1 = 3500, x2 = 3500, y2 = 3500;
  ASSERT_TRUE(w.clip(x1, y1, x2, y2));
  EXPECT_EQ(x1, 3000.0f);
  EXPECT_EQ(y1, 3500.0f);
  x1 = 2999, y1 = 2999, x2 = 4001, y2 = 4001;
  ASSERT_TRUE(w.clip(x1, y1, x2, y2));
  EXPECT_EQ(x1, 3000.0f);
  EXPECT_EQ(y2, 4000.0f);
  // Exactly on the (lost) widened bound on both sides.
  x1 = 3000, y1 = 3500, x2 = 4000, y2 = 3500;
  EXPECT_TRUE(w.clip(x1, y1, x2, y2));
  x1 = 3000, y1 = 3500, x2 = 3000, y2 = 3600;
  w.clip(x1, y1, x2, y2);  // ends either way
}

TEST(ClipWindow, ThreeDInterpolatesZAlongTheLongerUsableAxis) {
  ClipWindow w;
  w.set(0, 0, 10, 10);
  Point a{-10, 5, 0}, b{10, 5, 20};  // along x
  ASSERT_TRUE(w.clip(a, b));
  EXPECT_FLOAT_EQ(a.x, 0);
  EXPECT_FLOAT_EQ(a.z, 10);
  EXPECT_FLOAT_EQ(b.x, 10);
  EXPECT_FLOAT_EQ(b.z, 20);
  a = {5, -10, 0}, b = {5.00005f, 10, 20};  // |dx| too small: along y
  ASSERT_TRUE(w.clip(a, b));
  EXPECT_FLOAT_EQ(a.y, 0);
  EXPECT_FLOAT_EQ(a.z, 10);
  a = {5, 5, 0}, b = {5.00005f, 5.00005f, 20};  // near-vertical: as given
  ASSERT_TRUE(w.clip(a, b));
  EXPECT_EQ(a.z, 0.0f);
  EXPECT_EQ(b.x, 5.00005f);
  EXPECT_EQ(b.z, 20.0f);
  a = {5, 5, NAN}, b = {6, 6, 0};
  EXPECT_FALSE(w.clip(a, b));
}

TEST(Point, Operations) {
  const Point a{1, 2, 3}, b{4, 6, 3};
  EXPECT_FLOAT_EQ(distance(a, b), 5);
  EXPECT_FLOAT_EQ(dot(a, b), 4 + 12 + 9);
  const Point c = cross(Point{1, 0, 0}, Point{0, 1, 0});
  EXPECT_EQ(c.z, 1.0f);
  const Point u = unit(Point{0, 3, 4});
  EXPECT_FLOAT_EQ(u.y, 0.6f);
  EXPECT_FLOAT_EQ(u.z, 0.8f);
}

// The fault ends the process through the normal exit: exit routines (the
// programs' ordered shutdown) still run.
TEST(Point, NormalisingAZeroVectorIsAnInternalFault) {
  const auto r = kvl::testing::run_in_child([] {
    std::atexit([] {
      std::fputs("exit routine ran", stdout);
      std::fflush(stdout);
    });
    Point p;
    normalise(p);
    return 0;
  });
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "Fatal error in point : norm != 0.f\nProgram terminated.\n");
  EXPECT_NE(r.out.find("exit routine ran"), std::string::npos);
}

}  // namespace
}  // namespace kvl::zmap
