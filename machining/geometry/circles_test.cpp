#include "machining/geometry/circles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "machining/geometry/geometry.h"

namespace kvl::machining {
namespace {

TEST(Circles, CercenSideAndDegenerates) {
  struct Case {
    float x1, y1, x2, y2, r, xc, yc;
  } cases[] = {
      {0, 0, 2, 0, 2, 1, 1.7320508f},     // left of P1->P2 for r > 0
      {0, 0, 2, 0, -2, 1, -1.7320508f},   // right for r < 0
      {0, 0, 2, 0, 1, 1, 0},              // exactly a diameter apart
      {0, 0, 10, 0, 1, 5, 0},             // too far apart: the midpoint
      {0, 0, 10, 0, 0, 5, 0},
      {3, 3, 3, 3, 1, kNoPoint, kNoPoint},  // one point: no single centre
  };
  for (const auto& c : cases) {
    float xc, yc;
    cercen(c.x1, c.y1, c.x2, c.y2, c.r, xc, yc);
    EXPECT_NEAR(xc, c.xc, 1e-5f) << c.r;
    EXPECT_NEAR(yc, c.yc, 1e-5f) << c.r;
  }
}

TEST(Circles, IntcerOrderAndNoMeeting) {
  const float h = 0.8660254f;
  struct Case {
    float x1, y1, r1, x2, y2, r2;
    float o[4];
  } cases[] = {
      {0, 0, 1, 1, 0, 1, {0.5f, -h, 0.5f, h}},   // first right of C1->C2
      {0, 0, -1, 1, 0, 1, {0.5f, h, 0.5f, -h}},  // first left for r1 < 0
      {0, 0, 1, 2, 0, 1, {1, 0, 1, 0}},          // touching outside
      {0, 0, 1, 3, 0, 1, {kNoPoint, kNoPoint, kNoPoint, kNoPoint}},  // apart
      {0, 0, 5, 1, 0, 1, {kNoPoint, kNoPoint, kNoPoint, kNoPoint}},  // one inside the other
      {0, 0, 1, 0, 0, 1, {kNoPoint, kNoPoint, kNoPoint, kNoPoint}},  // same centre
      {0, 0, 0, 0.5f, 0, 0.5f, {kNoPoint, kNoPoint, kNoPoint, kNoPoint}},  // zero radius
  };
  for (const auto& c : cases) {
    float o[4];
    intcer(c.x1, c.y1, c.r1, c.x2, c.y2, c.r2, o[0], o[1], o[2], o[3]);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(o[i], c.o[i], 1e-5f) << c.r1 << " " << c.x2 << " " << i;
  }
}

struct Arc {
  float tol;
  int n;
  std::vector<float> x, y;
};

Arc sample(float tol, float xc, float yc, float r, float x1, float y1, float x2, float y2) {
  Arc a{tol, 0, std::vector<float>(1001), std::vector<float>(1001)};
  cerseg(a.tol, xc, yc, r, x1, y1, x2, y2, a.n, a.x.data(), a.y.data());
  return a;
}

TEST(Circles, CersegRunsFromP1ToP2WithinTheTolerance) {
  // Centre left of P1->P2 (counter-clockwise sampling) and right (clockwise).
  struct Case {
    float x1, y1, x2, y2;
    int turn;  // +1 counter-clockwise from P1 to P2
  } cases[] = {
      {10, 0, 0, 10, 1},
      {0, 10, 10, 0, -1},
      {7.0710678f, 7.0710678f, 7.0710678f, -7.0710678f, -1},  // the sampling start inside the arc
      {10, 0, -9.8480775f, 1.7364818f, 1},  // 170 degrees
      {10, 0, -10, 0.5f, 1},                // nearly a half turn
  };
  const float r = 10.0f, tol = 0.01f;
  for (const auto& c : cases) {
    const Arc a = sample(tol, 0, 0, r, c.x1, c.y1, c.x2, c.y2);
    ASSERT_GT(a.n, 3);
    EXPECT_EQ(a.x[0], c.x1);
    EXPECT_EQ(a.y[0], c.y1);
    EXPECT_EQ(a.x[a.n - 1], c.x2);
    EXPECT_EQ(a.y[a.n - 1], c.y2);
    float swept = 0.0f;
    for (int i = 1; i < a.n; ++i) {
      const float mx = (a.x[i] + a.x[i - 1]) / 2, my = (a.y[i] + a.y[i - 1]) / 2;
      EXPECT_GE(std::hypot(mx, my), r - tol - 1e-4f) << i;  // chord deviation within tol
      const float cross = a.x[i - 1] * a.y[i] - a.y[i - 1] * a.x[i];
      EXPECT_GE(cross * static_cast<float>(c.turn), -1e-3f) << i;  // one way round
      swept += std::atan2(cross, a.x[i - 1] * a.x[i] + a.y[i - 1] * a.y[i]);
    }
    // The arc is the one on the far side of the chord from the centre.
    const float expect = std::atan2(c.x1 * c.y2 - c.y1 * c.x2, c.x1 * c.x2 + c.y1 * c.y2);
    EXPECT_NEAR(swept, expect, 1e-3f);
  }
}

TEST(Circles, CersegDegenerates) {
  struct Case {
    float tol, xc, yc, r;
  } cases[] = {
      {0.01f, 0, 0, 10},     // centre on the chord's line
      {0.01f, 5, 5, 0},      // zero radius
      {0.0f, 5, 5, 10},      // zero tolerance
      {-1.0f, 5, 5, 10},
      {1e-9f, 5, 5, 1000},   // too fine to step in single precision
  };
  for (const auto& c : cases) {
    const Arc a = sample(c.tol, c.xc, c.yc, c.r, -10, 0, 10, 0);
    ASSERT_EQ(a.n, 2) << c.tol << " " << c.r;
    EXPECT_EQ(a.x[0], -10.0f);
    EXPECT_EQ(a.x[1], 10.0f);
  }
  // A radius below the tolerance becomes the tolerance, in the caller's variable.
  const Arc a = sample(5.0f, 0, -1, 2, -1, 0, 1, 0);
  EXPECT_EQ(a.tol, 2.0f);
}

TEST(Circles, Arc3pEndsAtCAndA) {
  int n = 0, flag = -1;
  float x[11], y[11], z[11], r = 0;
  arc3p(0, 0, 0, 1, 0, 0, 3, 1, 0, n, x, y, z, r, flag);  // p = 3, q = 1
  ASSERT_EQ(flag, 0);
  ASSERT_EQ(n, 11);
  EXPECT_FLOAT_EQ(r, 5.0f);
  EXPECT_NEAR(x[0], 3.0f, 1e-5f);
  EXPECT_NEAR(y[0], 1.0f, 1e-5f);
  EXPECT_NEAR(x[10], 0.0f, 1e-6f);
  EXPECT_NEAR(y[10], 0.0f, 1e-6f);
  for (int i = 0; i < 11; ++i) {
    EXPECT_NEAR(std::hypot(x[i], y[i] - 5.0f), 5.0f, 1e-4f) << i;  // centre (0, 5)
    EXPECT_EQ(z[i], 0.0f);
  }

  arc3p(0, 0, 0, 1, 0, 0, 0.2f, 1, 0, n, x, y, z, r, flag);  // p + 0.5 wins
  EXPECT_FLOAT_EQ(r, 0.7f);

  struct Bad {
    float v[9];
  } bad[] = {
      {{1, 1, 1, 1, 1, 1, 3, 1, 0}},  // A = B
      {{0, 0, 0, 1, 0, 0, 3, 0, 0}},  // aligned
      {{0, 0, 0, 1, 0, 0, 1, 0, 0}},  // C = B
  };
  for (const auto& c : bad) {
    x[0] = y[0] = z[0] = 7;
    arc3p(c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], c.v[6], c.v[7], c.v[8], n, x, y, z, r, flag);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(x[0], 0.0f);
    EXPECT_EQ(y[0], 0.0f);
    EXPECT_EQ(z[0], 0.0f);
  }
}

}  // namespace
}  // namespace kvl::machining
