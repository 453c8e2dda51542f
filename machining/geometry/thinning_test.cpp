#include "machining/geometry/thinning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "machining/geometry/geometry.h"
#include "machining/geometry/test_helpers.h"
#include "machining/geometry/test_points.h"

namespace kvl::machining {
namespace {

using Chain = test::PointList;

Chain thin(const Chain& in, float tol) {
  Chain out;
  out.x.resize(in.x.size() + 1), out.y.resize(in.x.size() + 1), out.z.resize(in.x.size() + 1);
  int m = -1;
  filtpts(tol, in.n(), in.x.data(), in.y.data(), in.z.data(), m, out.x.data(), out.y.data(),
          out.z.data());
  out.x.resize(m), out.y.resize(m), out.z.resize(m);
  return out;
}

float segment_distance(float px, float py, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
  float t = l2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0.0f;
  t = std::fmax(0.0f, std::fmin(1.0f, t));
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Largest distance of an input point from the output chord that spans it.
// The output must be a subsequence of the input; -1 when it is not.
double max_deviation(const Chain& in, const Chain& out) {
  double worst = 0.0;
  int i = 0;
  for (int o = 0; o + 1 < out.n(); ++o) {
    while (i < in.n() && !(in.x[i] == out.x[o] && in.y[i] == out.y[o])) ++i;
    const int from = i;
    ++i;
    while (i < in.n() && !(in.x[i] == out.x[o + 1] && in.y[i] == out.y[o + 1])) ++i;
    if (i >= in.n()) return -1.0;
    const double ax = out.x[o], ay = out.y[o], bx = out.x[o + 1], by = out.y[o + 1];
    const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    for (int j = from + 1; j < i; ++j) {
      double t = l2 > 0 ? ((in.x[j] - ax) * dx + (in.y[j] - ay) * dy) / l2 : 0.0;
      t = std::fmax(0.0, std::fmin(1.0, t));
      worst = std::fmax(worst, std::hypot(in.x[j] - (ax + t * dx), in.y[j] - (ay + t * dy)));
    }
  }
  return worst;
}

TEST(Thinning, LongChainsStayWithinTheirTolerance) {
  // Chains that the first pre-merge cannot bring below 5000 points: random
  // walks of 0.1 steps, a zigzag of amplitude 1 and a staircase of right
  // angles. A thinning that moves them by more than tol would cut the part.
  const testing::ChildResult r = test::run_bounded(
      [] {
        int failures = 0;
        for (const int n : {4999, 6000, 9000, 20000}) {
          Chain walk;
          unsigned s = 777u + static_cast<unsigned>(n);
          float heading = 0, px = 0, py = 0;
          for (int i = 0; i < n; ++i) {
            walk.add(px, py);
            s = s * 1103515245u + 12345u;
            heading += (static_cast<float>((s >> 8) % 2001u) - 1000.0f) / 1000.0f;
            px += 0.1f * std::cos(heading), py += 0.1f * std::sin(heading);
          }
          const Chain out = thin(walk, 0.01f);
          const double dev = max_deviation(walk, out);
          if (dev < 0 || dev > 0.01 * 1.001 || out.n() >= walk.n()) {
            std::printf("walk of %d points: %d left, deviation %g\n", n, out.n(), dev);
            ++failures;
          }
        }
        Chain zig, stair;
        for (int i = 0; i < 20000; ++i) {
          zig.add(static_cast<float>(i) * 0.1f, static_cast<float>(i % 2));
          stair.add(static_cast<float>((i + 1) / 2), static_cast<float>(i / 2));
        }
        for (const Chain* c : {&zig, &stair}) {
          const Chain out = thin(*c, 0.05f);
          const double dev = max_deviation(*c, out);
          // Every corner is a turning point.
          if (dev < 0 || dev > 0.05 || out.n() != c->n()) {
            std::printf("zigzag: %d points left, deviation %g\n", out.n(), dev);
            ++failures;
          }
        }
        return failures;
      },
      120);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.out;
}

TEST(Thinning, BelowTheChordToleranceOnlyPreMerges) {
  Chain line;  // straight: the pre-merge drops every inner point
  for (int i = 0; i <= 10; ++i) line.add(static_cast<float>(i), 0);
  Chain zig;   // turns of about 0.2 rad: nothing to pre-merge
  for (int i = 0; i <= 10; ++i) zig.add(static_cast<float>(i), (i % 2) * 0.1f);
  EXPECT_EQ(thin(line, 0.005f).n(), 2);
  EXPECT_EQ(thin(zig, 0.005f).n(), 11);
  EXPECT_EQ(thin(zig, 0.2f).n(), 2);  // the chord test takes the zigzag away
}

TEST(Thinning, EveryRemovedPointLiesWithinTolOfItsChord) {
  Chain arc;  // turns of 0.05 rad: kept by the pre-merge, thinned by chords
  for (int i = 0; i <= 120; ++i) {
    const float a = 0.05f * static_cast<float>(i);
    arc.add(10 * std::cos(a), 10 * std::sin(a), 0.01f * static_cast<float>(i));
  }
  for (const float tol : {0.02f, 0.05f, 0.5f}) {
    const Chain out = thin(arc, tol);
    ASSERT_GT(out.n(), 2) << tol;
    ASSERT_LT(out.n(), arc.n()) << tol;
    EXPECT_EQ(out.x.front(), arc.x.front());
    EXPECT_EQ(out.x.back(), arc.x.back());
    // Walk the input: each input point lies within tol of the current output chord.
    int o = 0;
    for (int i = 0; i < arc.n(); ++i) {
      if (o + 1 < out.n() && arc.x[i] == out.x[o + 1] && arc.y[i] == out.y[o + 1]) ++o;
      if (o + 1 >= out.n()) break;
      EXPECT_LE(segment_distance(arc.x[i], arc.y[i], out.x[o], out.y[o], out.x[o + 1], out.y[o + 1]),
                tol * 1.001f)
          << tol << " " << i;
    }
  }
}

TEST(Thinning, TurningPoints) {
  struct Case {
    const char* what;
    std::vector<float> x, y, expect_x, expect_y;
  } cases[] = {
      // Doubling back at an angle: the chord test keeps the turning point.
      {"doubles back", {0, 1, 2, 1, 0}, {0, 0, 0, 0.5f, 1}, {0, 2, 0}, {0, 0, 1}},
      // Reversing exactly: the pre-merge counts a reversal as straight.
      {"reverses", {0, 1, 2, 1, 0}, {0, 0, 0, 0, 0}, {0, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    Chain in;
    for (std::size_t i = 0; i < c.x.size(); ++i) in.add(c.x[i], c.y[i]);
    const Chain out = thin(in, 0.1f);
    EXPECT_EQ(out.x, c.expect_x) << c.what;
    EXPECT_EQ(out.y, c.expect_y) << c.what;
  }
}

TEST(Thinning, SeparatorsAndTheirNeighboursSurvive) {
  Chain c;
  c.add(0, 0), c.add(1, 0), c.add(2, 0);
  c.separator();
  c.add(5, 0), c.add(6, 0), c.add(7, 0);
  for (const float tol : {0.005f, 1.0f, 1000.0f}) {
    const Chain out = thin(c, tol);
    const std::vector<float> expect = {0, 2, kNoPoint, 5, 7};
    EXPECT_EQ(out.x, expect) << tol;
  }
}

TEST(Thinning, DuplicatePointsAreDropped) {
  Chain c;
  c.add(0, 0), c.add(1, 0), c.add(1, 0), c.add(1, 1), c.add(1, 1), c.add(2, 1);
  const Chain out = thin(c, 0.0f);
  const std::vector<float> ex = {0, 1, 1, 2}, ey = {0, 0, 1, 1};
  EXPECT_EQ(out.x, ex);
  EXPECT_EQ(out.y, ey);
}

TEST(Thinning, InPlaceGivesTheSameResult) {
  Chain c;
  for (int i = 0; i < 300; ++i) {
    c.add(static_cast<float>(i) * 0.1f, std::sin(static_cast<float>(i) * 0.3f), 0);
  }
  const Chain out = thin(c, 0.05f);
  Chain inplace = c;
  inplace.add(0, 0);  // room for n + 1
  int m = 0;
  filtpts(0.05f, c.n(), inplace.x.data(), inplace.y.data(), inplace.z.data(), m, inplace.x.data(),
          inplace.y.data(), inplace.z.data());
  inplace.x.resize(m), inplace.y.resize(m);
  EXPECT_EQ(inplace.x, out.x);
  EXPECT_EQ(inplace.y, out.y);

  int k = 0;
  Chain pre = c;
  filtang(0.005f, c.n(), pre.x.data(), pre.y.data(), pre.z.data(), k, pre.x.data(), pre.y.data(),
          pre.z.data());
  EXPECT_GT(k, 2);
  EXPECT_LE(k, c.n());
}

TEST(Thinning, FiltangRestartsWithTheAngleDoubled) {
  // 12000 points turning by 0.008 rad each: kept at 0.005; the pass reaches
  // 9999 points and restarts at 0.01, which merges every other point.
  Chain c;
  float a = 0, px = 0, py = 0;
  for (int i = 0; i < 12000; ++i) {
    c.add(px, py);
    a += (i % 2 == 0 ? 0.008f : -0.008f);
    px += std::cos(a), py += std::sin(a);
  }
  Chain out;
  out.x.resize(12000), out.y.resize(12000), out.z.resize(12000);
  int m = 0;
  filtang(0.005f, c.n(), c.x.data(), c.y.data(), c.z.data(), m, out.x.data(), out.y.data(),
          out.z.data());
  EXPECT_LT(m, 9999);
  EXPECT_GT(m, 2);
  EXPECT_EQ(out.x[m - 1], c.x.back());
}

TEST(Thinning, LongChainsAreCutIntoWindows) {
  // A straight line of 20000 points with a turn of 0.2 rad at every point
  // too small to leave the tolerance, and a chain of 6000 separators: the
  // pre-merge keeps both above 5000 points, so the chord test runs on the
  // chain itself in windows of at most 4999 points.
  const testing::ChildResult r = test::run_bounded(
      [] {
        Chain wiggle, seps;
        for (int i = 0; i < 20000; ++i) {
          wiggle.add(static_cast<float>(i) * 0.01f, static_cast<float>(i % 2) * 0.001f);
        }
        for (int i = 0; i < 6000; ++i) seps.separator();
        const Chain a = thin(wiggle, 0.05f), b = thin(seps, 0.05f);
        // Window ends 4998 points apart: points 0, 4998, 9996, 14994, 19992
        // and the last.
        if (a.n() != 6) return 3;
        if (a.x[1] != wiggle.x[4998] || a.x.back() != wiggle.x.back()) return 4;
        if (b.n() != seps.n()) return 5;
        return 0;
      },
      120);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0);
}

TEST(Thinning, EmptyInput) {
  float x = 1, y = 1, z = 1, ox = 7, oy = 7, oz = 7;
  int m = 5;
  filtpts(0.1f, 0, &x, &y, &z, m, &ox, &oy, &oz);
  EXPECT_EQ(m, 0);
  EXPECT_EQ(ox, 7.0f);
  m = 5;
  filtang(0.1f, -1, &x, &y, &z, m, &ox, &oy, &oz);
  EXPECT_EQ(m, 0);
  filtpts(0.1f, 1, &x, &y, &z, m, &ox, &oy, &oz);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(ox, 1.0f);
}

}  // namespace
}  // namespace kvl::machining
