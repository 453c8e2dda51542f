#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "testing/zmap_reference.h"
#include "zmap/tool.h"
#include "zmap/zmap.h"

namespace kvl::zmap {
namespace {

using reference::RefGrid;

struct Rng {
  std::uint32_t s;
  float uniform(float lo, float hi) {
    s = s * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(s >> 8) / 16777216.0f;
  }
  int below(int n) { return static_cast<int>(uniform(0, static_cast<float>(n))) % n; }
};

// Heights and tags of two engine grids of the same geometry.
bool same_cells(const ZMap& a, const ZMap& b) {
  for (int iy = 0; iy < a.ny(); ++iy)
    for (int ix = 0; ix < a.nx(); ++ix) {
      const float ha = a.height(ix, iy), hb = b.height(ix, iy);
      if (std::memcmp(&ha, &hb, 4) != 0 || a.tag(ix, iy) != b.tag(ix, iy)) return false;
    }
  return true;
}

// Window 0..100 x 0..100 at step 1, z0 = 10, with the given tool current.
class Cutting : public ::testing::Test {
 protected:
  void make(ZMap& g, Tool& t, float a, float b) {
    ASSERT_EQ(g.create(0, 0, 100, 100, 1, 10, 0), kOk);
    ASSERT_EQ(t.build(a, b, 0.7f), kOk);
    ASSERT_EQ(g.set_tool(&t), kOk);
  }
  static int at(float c) { return static_cast<int>(c) + 202; }
  // The nodes of the grid that differ from z0.
  static int lowered(const ZMap& g) {
    int n = 0;
    for (int iy = 0; iy < g.ny(); ++iy)
      for (int ix = 0; ix < g.nx(); ++ix) n += g.height(ix, iy) != 10.0f;
    return n;
  }
};

TEST_F(Cutting, ToolAtAPointLowersItsShadow) {
  ZMap g;
  Tool t;
  make(g, t, 0, 5);  // a hexagon of circumradius 5
  EXPECT_EQ(g.tool_point(50, 50, 2), 1);
  const float inner = 5 * std::cos(3.14159265f / 6);
  for (int iy = at(40); iy <= at(60); ++iy)
    for (int ix = at(40); ix <= at(60); ++ix) {
      const float r = std::hypot(g.xnode(ix) - 50, g.ynode(iy) - 50);
      if (r < inner - 0.01f) {
        EXPECT_EQ(g.height(ix, iy), 2.0f);
        EXPECT_EQ(g.tag(ix, iy), 1);
      }
      if (r > 5.01f) {
        EXPECT_EQ(g.height(ix, iy), 10.0f);
        EXPECT_EQ(g.tag(ix, iy), 0);
      }
    }
  EXPECT_EQ(g.tool_point(50, 50, 20), 1);  // above the stock: nothing, flag kept
  EXPECT_EQ(g.tool_point(-20, 50, 0), 1);   // outside the tool window
  EXPECT_EQ(g.height(at(0), at(50)), 10.0f);
}

TEST_F(Cutting, SegmentSweepShapes) {
  ZMap g;
  Tool t;
  make(g, t, 0, 5);
  EXPECT_EQ(g.tool_segment(30, 50, 2, 70, 50, 2), 1);  // horizontal: a stadium
  for (int ix = at(30); ix <= at(70); ++ix) {
    EXPECT_EQ(g.height(ix, at(50)), 2.0f);
    EXPECT_EQ(g.height(ix, at(54)), 2.0f);
    EXPECT_EQ(g.height(ix, at(56)), 10.0f);
  }
  EXPECT_EQ(g.height(at(24), at(50)), 10.0f);
  EXPECT_EQ(g.height(at(74), at(50)), 2.0f);

  // A ramp down along x: a node is cut by the lowest position whose disc
  // covers it, here the one 5 ahead.
  ZMap ramp;
  Tool tr;
  make(ramp, tr, 0, 5);
  ramp.tool_segment(30, 20, 10, 70, 20, 2);
  EXPECT_NEAR(ramp.height(at(50), at(20)), 5.0f, 1e-3f);
  EXPECT_NEAR(ramp.height(at(70), at(20)), 2.0f, 1e-3f);

  // A plunge equals the tool at its end; a zero-length move the tool at it.
  for (float a : {0.0f, 5.0f, 2.0f}) {
    const float b = a == 5.0f ? 0.0f : (a == 0.0f ? 5.0f : 8.0f);
    ZMap plunge, at_end, still, at_start;
    Tool t1, t2, t3, t4;
    make(plunge, t1, a, b);
    make(at_end, t2, a, b);
    make(still, t3, a, b);
    make(at_start, t4, a, b);
    plunge.tool_segment(50.3f, 50.7f, 20, 50.3f, 50.7f, 2);
    at_end.tool_point(50.3f, 50.7f, 2);
    EXPECT_TRUE(same_cells(plunge, at_end)) << a << " " << b;
    still.tool_segment(40.2f, 40.6f, 3, 40.2f, 40.6f, 3);
    at_start.tool_point(40.2f, 40.6f, 3);
    EXPECT_TRUE(same_cells(still, at_start)) << a << " " << b;
    EXPECT_GT(lowered(plunge), 0);
  }
}

TEST_F(Cutting, OutsideTheToolWindowAndBeyondTheMargin) {
  ZMap g;
  Tool t;
  make(g, t, 0, 5);
  EXPECT_EQ(g.tool_segment(200, 0, 0, 300, 50, 0), 0);
  EXPECT_EQ(lowered(g), 0);
  // Crossing the edge of the tool window: cut inside only.
  g.tool_segment(-50, 50, 0, 20, 50, 0);
  EXPECT_EQ(g.height(at(-6), at(50)), 0.0f);
  EXPECT_EQ(g.height(at(-13), at(50)), 10.0f);

  // A tool far larger than the 202 margin, at the corner of the window: the
  // mesh reaches beyond the cells and is cut to them.
  ZMap big;
  Tool face;
  ASSERT_EQ(big.create(0, 0, 10, 10, 2, 10, 0), kOk);
  ASSERT_EQ(face.build(0, 400, 0.7f), kOk);
  ASSERT_EQ(big.set_tool(&face), kOk);
  EXPECT_EQ(big.tool_segment(0, 0, 1, 10, 10, 1), 1);
  EXPECT_EQ(big.tool_start(-300, -300, 0), 1);
  EXPECT_EQ(big.tool_next(400, 400, 0), 1);
  EXPECT_EQ(big.tool_end(), 1);
  EXPECT_EQ(big.height(0, 0), 0.0f);
  EXPECT_EQ(big.height(big.nx() - 1, big.ny() - 1), 0.0f);
  EXPECT_NE(big.drop_tool(5, 5), kNoValue);
}

TEST_F(Cutting, PolylinesFollowTheirSegments) {
  // One point: the tool at the point.
  ZMap one, point;
  Tool t1, t2;
  make(one, t1, 2, 8);
  make(point, t2, 2, 8);
  EXPECT_EQ(one.tool_start(50, 50, 3), 1);
  EXPECT_EQ(one.tool_end(), 1);
  point.tool_point(50, 50, 3);
  EXPECT_TRUE(same_cells(one, point));

  // N points against N - 1 segments: the same nodes lowered, heights within
  // 1e-4.
  const float xs[] = {20, 35, 48, 60, 61, 75, 80, 80};
  const float ys[] = {20, 24, 40, 45, 70, 72, 60, 30};
  const float zs[] = {5, 4.5f, 4, 4, 3, 2.5f, 2, 2};
  ZMap poly, segments;
  Tool t3, t4;
  make(poly, t3, 2, 8);
  make(segments, t4, 2, 8);
  poly.tool_start(xs[0], ys[0], zs[0]);
  for (int i = 1; i < 8; ++i) {
    poly.tool_next(xs[i], ys[i], zs[i]);
    segments.tool_segment(xs[i - 1], ys[i - 1], zs[i - 1], xs[i], ys[i], zs[i]);
  }
  poly.tool_end();
  int differing = 0;
  for (int iy = 0; iy < poly.ny(); ++iy)
    for (int ix = 0; ix < poly.nx(); ++ix) {
      ASSERT_EQ(poly.height(ix, iy) != 10.0f, segments.height(ix, iy) != 10.0f) << ix << "," << iy;
      ASSERT_NEAR(poly.height(ix, iy), segments.height(ix, iy), 1e-4f);
      differing += poly.height(ix, iy) != segments.height(ix, iy);
    }
  EXPECT_GT(lowered(poly), 1000);

  // Ending outside the grid: cut up to its edge, no write beyond it (the
  // torus bottom lies r = 2 below the point).
  ZMap out;
  Tool t5;
  make(out, t5, 2, 8);
  out.tool_start(90, 90, 1);
  EXPECT_EQ(out.tool_next(5000, 90, 1), 1);
  EXPECT_EQ(out.tool_end(), 1);
  EXPECT_EQ(out.height(at(100), at(90)), -1.0f);
  EXPECT_EQ(out.height(out.nx() - 1, at(90)), 10.0f);
}

TEST_F(Cutting, CutFlagClearedOnlyByAPolylineStart) {
  ZMap g;
  Tool t;
  make(g, t, 0, 5);
  EXPECT_EQ(g.tool_segment(10, 10, 50, 20, 10, 50), 0);  // above the stock
  EXPECT_EQ(g.tool_segment(10, 10, 5, 20, 10, 5), 1);
  EXPECT_EQ(g.tool_segment(10, 10, 50, 20, 10, 50), 1);  // cuts nothing, flag stays
  EXPECT_EQ(g.tool_start(60, 60, 50), 0);
  EXPECT_EQ(g.tool_next(70, 60, 50), 0);
  EXPECT_EQ(g.tool_next(70, 70, 1), 1);
  EXPECT_EQ(g.tool_end(), 1);
  // A next without start since the tool changed starts without clearing.
  Tool other;
  ASSERT_EQ(other.build(0, 3, 0.7f), kOk);
  ASSERT_EQ(g.set_tool(&other), kOk);
  EXPECT_EQ(g.tool_next(30, 80, 50), 1);
}

TEST_F(Cutting, DropQuery) {
  ZMap g;
  Tool t;
  make(g, t, 0, 5);
  ASSERT_EQ(g.fill(4), kOk);
  EXPECT_EQ(g.drop_tool(50, 50), 4.0f + 1);  // flat over flat: h + step
  EXPECT_EQ(g.drop_tool(-7, 50), kNoValue);   // outside the tool window
  EXPECT_EQ(lowered(g) > 0, true);

  ZMap peak;
  Tool ball;
  ASSERT_EQ(peak.create(0, 0, 100, 100, 1, -100, 0), kOk);
  ASSERT_EQ(ball.build(5, 0, 0.7f), kOk);  // flat bottom fan at -5 sin(pi / 4)
  ASSERT_EQ(peak.set_tool(&ball), kOk);
  peak.raise_segment(50, 50, 7, 50, 50, 7);
  EXPECT_NEAR(peak.drop_tool(50.2f, 50.3f), 7 + 5 * std::sin(3.14159265f / 4) + 1, 1e-5f);
  ZMap none;
  EXPECT_EQ(none.drop_tool(0, 0), kNoValue);
}

// The engine against the literal reference on random grids, tools and
// moves: heights, tags, cut flags and drop heights bit for bit. Grids lie
// near the origin, some thousands of units away, or tens of thousands
// (coordinates of every size a job has); some are raised again between
// cuts.
TEST(CuttingReference, RandomMovesGiveTheSameGridBitForBit) {
  Rng rng{12345u};
  const float steps[] = {0.5f, 1.0f, 2.0f, 2.5f, 0.7f};
  int ops = 0;
  for (int trial = 0; trial < 40; ++trial) {
    const float step = steps[trial % 5];
    const float far = trial < 24 ? 3000.0f : trial % 2 == 0 ? 60000.0f : 5.0f;
    const float ox = rng.uniform(-far, far), oy = rng.uniform(-far / 6, far / 6);
    const float w = rng.uniform(20, 120), h = rng.uniform(20, 120);
    ZMap g;
    ASSERT_EQ(g.create(ox, oy, ox + w, oy + h, step, 0, 0), kOk);
    for (int k = 0; k < 40; ++k)
      g.raise_segment(ox + rng.uniform(-10, w + 10), oy + rng.uniform(-10, h + 10), rng.uniform(5, 30),
                      ox + rng.uniform(-10, w + 10), oy + rng.uniform(-10, h + 10), rng.uniform(5, 30));
    g.fill(rng.uniform(-2, 3));
    Tool t;
    const int shape = trial % 3;
    // Some tools and positions on whole steps, so that vertices fall on grid
    // lines and take the snap.
    const bool on_lines = trial % 2 == 1;
    const float R = trial == 7 ? 150.0f : on_lines ? step * static_cast<float>(1 + rng.below(10)) : rng.uniform(0.8f, 25);
    const float r = rng.uniform(0.2f, R);
    const float tol = trial % 4 == 0 ? 0.1f : rng.uniform(0.1f, 0.8f);
    const int built = shape == 0 ? t.build(0, R, tol) : shape == 1 ? t.build(R, 0, tol) : t.build(r, R, tol);
    if (built != kOk) continue;
    ASSERT_EQ(g.set_tool(&t), kOk);
    RefGrid ref(g);
    auto position = [&](float& x, float& y, float& z) {
      x = ox + rng.uniform(-R - 20, w + R + 20);
      y = oy + rng.uniform(-R - 20, h + R + 20);
      z = rng.uniform(-5, 25);
      if (on_lines && rng.below(2) == 0) {
        x = g.xnode(g.nearest_x(x)) + (rng.below(3) == 0 ? 0.0004f : 0.0f);
        y = g.ynode(g.nearest_y(y));
      }
    };
    for (int op = 0; op < 50; ++op, ++ops) {
      float x1, y1, z1, x2, y2, z2;
      position(x1, y1, z1);
      const int kind = rng.below(10);
      if (kind < 5) {
        const float len = kind == 0 ? 0 : rng.uniform(0, 40);
        const float ang = rng.uniform(0, 6.2831853f);
        x2 = kind == 1 ? x1 : x1 + len * std::cos(ang);
        y2 = kind == 1 ? y1 : y1 + len * std::sin(ang);
        z2 = rng.below(3) == 0 ? z1 : z1 - rng.uniform(-3, 6);  // level moves too
        ASSERT_EQ(g.tool_segment(x1, y1, z1, x2, y2, z2), ref.tool_segment(x1, y1, z1, x2, y2, z2));
      } else if (kind < 7) {
        ASSERT_EQ(g.tool_point(x1, y1, z1), ref.tool_point(x1, y1, z1));
      } else if (kind < 9) {
        ASSERT_EQ(g.tool_start(x1, y1, z1), ref.tool_start(x1, y1, z1));
        const int n = 1 + rng.below(12);
        for (int i = 0; i < n; ++i) {
          x1 += rng.uniform(-15, 15);
          y1 += rng.uniform(-15, 15);
          if (rng.below(2) == 0) z1 -= rng.uniform(-1, 2);
          if (rng.below(8) == 0) {  // a segment between two points of the polyline
            ASSERT_EQ(g.tool_segment(x1, y1, z1, x1 + 3, y1, z1), ref.tool_segment(x1, y1, z1, x1 + 3, y1, z1));
          }
          ASSERT_EQ(g.tool_next(x1, y1, z1), ref.tool_next(x1, y1, z1));
        }
        ASSERT_EQ(g.tool_end(), ref.tool_end());
      } else {
        const float a = g.drop_tool(x1, y1), b = ref.drop_tool(x1, y1);
        ASSERT_EQ(std::memcmp(&a, &b, 4), 0) << a << " " << b;
      }
      if (op % 10 == 9) {
        ASSERT_TRUE(ref.same_cells(g)) << "trial " << trial << " op " << op;
        if (trial % 4 == 3) {  // raised again: what cutting knew of the heights is stale
          g.raise_segment(ox + rng.uniform(0, w), oy + rng.uniform(0, h), rng.uniform(10, 40),
                          ox + rng.uniform(0, w), oy + rng.uniform(0, h), rng.uniform(10, 40));
          if (op == 29) g.raise_to(rng.uniform(0, 15));
          ref.copy_cells(g);
        }
      }
    }
    ASSERT_TRUE(ref.same_cells(g)) << "trial " << trial;
  }
  EXPECT_GT(ops, 1500);
}

// Roughing passes as the roughing program cuts them: level loops and
// zig-zags on falling levels over a raised stock, far from the origin and
// near it, at steps that divide exactly and one that does not. Most of the
// tool's top then stands above the grid and is passed over; the grid must be
// the reference's bit for bit, and every cut flag the same.
TEST(CuttingReference, LevelPassesGiveTheSameGridBitForBit) {
  struct PassCase {
    float ox, oy, step, a, b;
  };
  const PassCase cases[] = {
      {0, 0, 2.0f, 2, 8},        {-41000, 23000, 0.5f, 2, 8}, {7300, -1900, 0.7f, 0, 5},
      {25000, 25000, 1.0f, 3, 0}, {-900, 120, 2.5f, 1, 12},
  };
  Rng rng{777u};
  for (const PassCase& c : cases) {
    ZMap g;
    Tool t;
    const float w = 60, h = 45;
    ASSERT_EQ(g.create(c.ox, c.oy, c.ox + w, c.oy + h, c.step, -10, 0), kOk);
    for (float u = 0; u <= w; u += 5)
      g.raise_segment(c.ox + u, c.oy, 12 + std::sin(u), c.ox + u, c.oy + h, 14 - std::cos(u));
    for (float u = 0; u <= h; u += 5)
      g.raise_segment(c.ox, c.oy + u, 13, c.ox + w, c.oy + u, 11 + std::sin(u));
    ASSERT_EQ(t.build(c.a, c.b, 0.7f), kOk);
    ASSERT_EQ(g.set_tool(&t), kOk);
    RefGrid ref(g);
    int moves = 0;
    for (float z = 14; z > 4; z -= 1.5f) {
      for (float inset = 3; inset < 20; inset += 4) {
        float px = c.ox + inset, py = c.oy + inset;
        const float cx = c.ox + w / 2, cy = c.oy + h / 2;
        for (float ang = 0; ang < 6.3f; ang += rng.uniform(0.05f, 0.4f), ++moves) {
          const float x = cx + (w / 2 - inset) * std::cos(ang), y = cy + (h / 2 - inset) * std::sin(ang);
          ASSERT_EQ(g.tool_segment(px, py, z, x, y, z), ref.tool_segment(px, py, z, x, y, z)) << moves;
          px = x;
          py = y;
        }
      }
      // A zig-zag cut as one polyline, and a ramp to the next level.
      ASSERT_EQ(g.tool_start(c.ox + 10, c.oy + 10, z), ref.tool_start(c.ox + 10, c.oy + 10, z));
      for (float y = 10; y < h - 10; y += 3)
        for (int side = 0; side < 2; ++side, ++moves) {
          const float x = c.ox + (side == (static_cast<int>(y) % 2) ? 10.0f : w - 10);
          ASSERT_EQ(g.tool_next(x, c.oy + y, z), ref.tool_next(x, c.oy + y, z)) << moves;
        }
      ASSERT_EQ(g.tool_end(), ref.tool_end());
      ASSERT_EQ(g.tool_segment(c.ox + 5, c.oy + 5, z, c.ox + 12, c.oy + 6, z - 1.5f),
                ref.tool_segment(c.ox + 5, c.oy + 5, z, c.ox + 12, c.oy + 6, z - 1.5f));
      ASSERT_TRUE(ref.same_cells(g)) << c.ox << " level " << z;
    }
    EXPECT_GT(moves, 300);
  }
}

}  // namespace
}  // namespace kvl::zmap
