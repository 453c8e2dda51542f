#include "machining/geometry/thinning.h"

#include <gtest/gtest.h>

#include <cmath>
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

TEST(Thinning, EndsOnChainsNothingCanShorten) {
  // A 20000-point zigzag with right-angle turns and a chain of 6000
  // separators: no angle brings either below 5000 points.
  const testing::ChildResult r = test::run_bounded(
      [] {
        Chain zig, seps;
        for (int i = 0; i < 20000; ++i) {
          zig.add(static_cast<float>((i + 1) / 2), static_cast<float>(i / 2));
        }
        for (int i = 0; i < 6000; ++i) seps.separator();
        const Chain a = thin(zig, 0.05f), b = thin(seps, 0.05f);
        // The pre-merge leaves a diagonal line of every other corner; the
        // chord test then keeps a cut every 4999 of its points.
        if (a.n() < 3 || a.n() > 10) return 3;
        if (a.x.back() != zig.x.back() || a.y.back() != zig.y.back()) return 4;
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
