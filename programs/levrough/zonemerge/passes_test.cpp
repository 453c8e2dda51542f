#include "programs/levrough/zonemerge/passes.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <vector>

#include "machining/geometry/geometry.h"

namespace kvl::levrough {
namespace {

constexpr int C = -1003;  // cutting code
constexpr int D = -1002;  // plunge code

struct Pt {
  float x, y, z;
  int code = C;
};
using Pass = std::vector<Pt>;

ZonePasses passes(std::initializer_list<Pass> list) {
  ZonePasses zp;
  for (const Pass& p : list) {
    bool starts = true;
    for (const Pt& q : p) {
      zp.add_point(q.x, q.y, q.z, q.code, starts);
      starts = false;
    }
    zp.close_last();
  }
  return zp;
}

// A straight cutting pass at height z from (x0, y0) to (x1, y1) in n steps.
Pass line(float x0, float y0, float x1, float y1, float z, int n = 4) {
  Pass p;
  for (int i = 0; i <= n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    p.push_back({x0 + t * (x1 - x0), y0 + t * (y1 - y0), z});
  }
  return p;
}

TEST(ZonePasses, TablesOfAPass) {
  ZonePasses zp = passes({{{0, 0, 5, D}, {1, 2, -2, C}, {3, -1, -3, C}, {4, 0, 0, D}}, {{9, 9, 1, D}}});
  ASSERT_EQ(zp.count(), 2);
  const ZonePass& a = zp.at(1);
  EXPECT_EQ(a.first, 0);
  EXPECT_EQ(a.last, 3);
  EXPECT_EQ(a.zcut, -2.0f);  // the first point with the cutting code
  EXPECT_EQ(a.xmin, 0.0f);
  EXPECT_EQ(a.xmax, 4.0f);
  EXPECT_EQ(a.ymin, -1.0f);
  EXPECT_EQ(a.ymax, 2.0f);
  EXPECT_EQ(a.entry_only, 0);
  EXPECT_EQ(a.dependency, kNotTested);
  const ZonePass& b = zp.at(2);
  EXPECT_EQ(b.first, 4);
  EXPECT_EQ(b.zcut, kNoCutZ);
  EXPECT_EQ(b.entry_only, 0);  // a single point has no second point
}

TEST(ZonePasses, EntryOnlyFlag) {
  struct Case {
    const char* what;
    Pass pass;
    int flag;
  };
  const Case cases[] = {
      {"second and last but one plunging", {{0, 0, 0, D}, {1, 0, 0, D}, {2, 0, -1, C}, {3, 0, 0, D}, {4, 0, 0, C}}, 1},
      {"second cutting", {{0, 0, 0, D}, {1, 0, 0, C}, {2, 0, -1, C}, {3, 0, 0, D}, {4, 0, 0, C}}, 0},
      {"last but one cutting", {{0, 0, 0, D}, {1, 0, 0, D}, {2, 0, -1, C}, {3, 0, 0, C}, {4, 0, 0, C}}, 0},
      {"two points, both plunging", {{0, 0, 0, D}, {1, 0, 0, D}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZonePasses zp = passes({c.pass});
    EXPECT_EQ(zp.at(1).entry_only, c.flag);
  }
}

TEST(ZonePasses, ClosedPasses) {
  struct Case {
    const char* what;
    Pass pass;
    int closed;
  };
  const Case cases[] = {
      {"a square back at its start", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}, 1},
      {"equal points three apart", {{5, 5, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 0}, {7, 7, 0}}, 1},
      {"equal points two apart", {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {3, 0, 0}, {4, 0, 0}}, 0},
      {"equal neighbours", {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 0},
      {"three points back at the start", {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, 0},
      {"x equal, y not", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0.001f, 0}}, 0},
      {"z does not count", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, -5}}, 1},
      {"an open line", line(0, 0, 10, 0, 0, 20), 0},
      {"minus zero equals zero", {{-0.0f, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZonePasses zp = passes({c.pass});
    EXPECT_EQ(ctrferme(1, zp), c.closed);
  }
}

TEST(ZonePasses, NearestFreePassByItsEnds) {
  ZonePasses zp = passes({line(10, 0, 20, 0, -1), line(0, 5, 0, 15, -1), line(30, 0, 40, 0, -1)});
  for (int p = 1; p <= 3; ++p) zp.at(p).dependency = 0;
  EXPECT_EQ(ctrproche(21, 0, zp), 1);  // the last end counts too
  EXPECT_EQ(ctrproche(0, 16, zp), 2);
  EXPECT_EQ(ctrproche(25, 0, zp), 3);  // 5 from both 1 and 3: the later wins
  zp.at(3).done = 1;
  EXPECT_EQ(ctrproche(25, 0, zp), 1);
  zp.at(1).dependency = 2;
  EXPECT_EQ(ctrproche(25, 0, zp), 2);
  zp.at(2).dependency = kNotTested;  // closed passes keep it: never nearest
  EXPECT_EQ(ctrproche(25, 0, zp), 0);
}

TEST(ZonePasses, DistanceBetweenPasses) {
  struct Case {
    const char* what;
    Pass a, b;
    int want_side;
    float tol;
    float distance;
    int side;
  };
  const Case cases[] = {
      {"parallel, b to the left of a", line(0, 0, 10, 0, 0), line(0, 3, 10, 3, 0), 0, 9999, 3.0f, 0},
      {"a to the right of b's direction", line(0, 0, 10, 0, 0), line(0, 3, 10, 3, 0), 1, 0.5f, 3.0f, -1},
      {"a to the left of b's direction", line(0, 0, 10, 0, 0), line(10, 3, 0, 3, 0), 1, 0.5f, 3.0f, 1},
      // No foot of a's points falls on b (5 from b's first point); the
      // second sweep finds the feet of b's points on a.
      {"feet of b's points only", line(0, 0, 10, 0, 0, 1), {{3, 4, 0}, {7, 4, 0}}, 0, 9999, 4.0f, 0},
      {"feet of b's points only, the side negated", line(0, 0, 10, 0, 0, 1), {{3, 4, 0}, {7, 4, 0}}, 1, 9999,
       4.0f, -1},
      {"single points", {{0, 0, 0}}, {{3, 4, 0}}, 0, 9999, kNearestStart, 0},
      {"a single point and a segment", {{5, 2, 0}}, {{0, 0, 0}, {10, 0, 0}}, 1, 9999, 2.0f, 1},
      {"on the line", {{5, 0, 0}, {6, 0, 0}}, {{0, 0, 0}, {10, 0, 0}}, 1, 9999, 0.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZonePasses zp = passes({c.a, c.b});
    int side = 7;
    EXPECT_FLOAT_EQ(distctr(1, 2, c.want_side, c.tol, zp, side), c.distance);
    EXPECT_EQ(side, c.side);
  }
}

TEST(ZonePasses, DistanceSearchEndsOnceASideIsBelowTheTolerance) {
  // a's first point is 3 from b, its last 1: with tolerance 4 the search
  // ends at the first foot below it and gives 3; with tolerance 2 it goes
  // on to the true minimum.
  ZonePasses zp = passes({{{0, 3, 0}, {5, 1, 0}}, line(-10, 0, 10, 0, 0, 1)});
  int side = 0;
  EXPECT_FLOAT_EQ(distctr(1, 2, 1, 4.0f, zp, side), 3.0f);
  EXPECT_EQ(side, 1);
  EXPECT_FLOAT_EQ(distctr(1, 2, 1, 2.0f, zp, side), 1.0f);
  EXPECT_FLOAT_EQ(distctr(1, 2, 0, 4.0f, zp, side), 1.0f);  // without side: the minimum
}

// Tolerances of the dependency tests below: half step 1, b = 1.5, so
// t1 = 1.5, t2 = 4, and a higher pass's segments must come within 3.
constexpr float kHalf = 1.0f;
constexpr float kB = 1.5f;

TEST(ZonePasses, DependencyOnAHigherPass) {
  struct Case {
    const char* what;
    Pass q;
    int dependency;
  };
  const Case cases[] = {
      {"higher and near", line(0, 1.4f, 10, 1.4f, 0), 2},
      {"higher, box beyond t1", line(0, 1.6f, 10, 20, 0), 0},
      {"higher, boxes overlapping but segments beyond 2b", {{-5, 10, 0}, {15, 10, 0}, {15, -10, 0}}, 0},
      {"at the level far away", line(0, 20, 10, 20, -2), 0},
      {"lower and near", line(0, 1, 10, 1, -5), 0},
      {"higher but only plunge moves", {{0, 1, 0, D}, {10, 1, 0, D}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZonePasses zp = passes({line(0, 0, 10, 0, -2), c.q});
    depctr(1, zp, kHalf, kB);
    EXPECT_EQ(zp.at(1).dependency, c.dependency);
    EXPECT_EQ(zp.at(1).left, 0);
    EXPECT_EQ(zp.at(1).right, 0);
  }
}

TEST(ZonePasses, DependencyBoxesWithinTheToleranceInclusive) {
  // Q's box starts exactly t1 = 1.5 above P's: it passes the box test; its
  // corner segment comes within 2b = 3.
  ZonePasses zp = passes({line(0, 0, 10, 0, -2), {{10, 1.5f, 0}, {10, 9, 0}}});
  depctr(1, zp, kHalf, kB);
  EXPECT_EQ(zp.at(1).dependency, 2);
  ZonePasses far = passes({line(0, 0, 10, 0, -2), {{10, 1.51f, 0}, {10, 9, 0}}});
  depctr(1, far, kHalf, kB);
  EXPECT_EQ(far.at(1).dependency, 0);
}

TEST(ZonePasses, NeighboursAtTheLevel) {
  // P along x at y = 0; level passes 3 above it and 3 below it, all in
  // the same direction. The side is that of P's points relative to the
  // other pass: P is right of the pass above (side -1, the left
  // neighbour) and left of the pass below (side 1, the right one).
  const Pass p = line(0, 0, 10, 0, -2, 8);
  const Pass above = line(0, 3, 10, 3, -2);
  const Pass below = line(0, -3, 10, -3, -2);
  const Pass far = line(0, 9, 10, 9, -2);
  {
    ZonePasses zp = passes({p, above, below});
    depctr(1, zp, kHalf, kB);
    EXPECT_EQ(zp.at(1).dependency, kEnclosed);
    EXPECT_EQ(zp.at(1).left, 2);
    EXPECT_EQ(zp.at(1).right, 3);
  }
  {
    SCOPED_TRACE("one neighbour: free, neighbours cleared");
    ZonePasses zp = passes({p, above, far});
    depctr(1, zp, kHalf, kB);
    EXPECT_EQ(zp.at(1).dependency, 0);
    EXPECT_EQ(zp.at(1).left, 0);
    EXPECT_EQ(zp.at(1).right, 0);
  }
  {
    SCOPED_TRACE("one neighbour of an entry-only pass: enclosed");
    Pass entry = p;
    entry[1].code = D;
    entry[7].code = D;
    ZonePasses zp = passes({entry, above});
    ASSERT_EQ(zp.at(1).entry_only, 1);
    depctr(1, zp, kHalf, kB);
    EXPECT_EQ(zp.at(1).dependency, kEnclosed);
    EXPECT_EQ(zp.at(1).left, 2);
    EXPECT_EQ(zp.at(1).right, 0);
  }
  {
    SCOPED_TRACE("a neighbour done does not count");
    ZonePasses zp = passes({p, above, below});
    zp.at(3).done = 1;
    depctr(1, zp, kHalf, kB);
    EXPECT_EQ(zp.at(1).dependency, 0);
  }
  {
    SCOPED_TRACE("a higher pass met first ends the test");
    ZonePasses zp = passes({p, line(0, 1, 10, 1, 0), above, below});
    depctr(1, zp, kHalf, kB);
    EXPECT_EQ(zp.at(1).dependency, 2);
  }
}

TEST(ZonePasses, ContinuationWithinHalfTheStep) {
  // P ends at (10, 0); candidates at the level, at the next level, or
  // farther than half the step (1).
  const float next = -4.0f;
  struct Case {
    const char* what;
    std::vector<Pass> others;
    int expected;
  };
  const Case cases[] = {
      {"at the level, 0.5 away", {line(0, 0.5f, 10, 0.5f, -2)}, 2},
      {"at the level, exactly half the step away", {line(0, 1, 10, 1, -2)}, 0},
      {"the nearer of two", {line(0, 0.8f, 10, 0.8f, -2), line(0, 0.4f, 10, 0.4f, -2)}, 3},
      {"ties: the later", {line(0, 0.5f, 10, 0.5f, -2), line(0, -0.5f, 10, -0.5f, -2)}, 3},
      {"at the level too far, at the next one near",
       {line(0, 5, 10, 5, -2), line(0, 0.2f, 10, 0.2f, next)},
       3},
      {"at the level near wins over the next level nearer",
       {line(0, 0.9f, 10, 0.9f, -2), line(0, 0.1f, 10, 0.1f, next)},
       2},
      {"another level", {line(0, 0.1f, 10, 0.1f, -3)}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZonePasses zp;
    {
      bool starts = true;
      for (const Pt& q : line(0, 0, 10, 0, -2)) {
        zp.add_point(q.x, q.y, q.z, q.code, starts);
        starts = false;
      }
      for (const Pass& o : c.others) {
        starts = true;
        for (const Pt& q : o) {
          zp.add_point(q.x, q.y, q.z, q.code, starts);
          starts = false;
        }
      }
    }
    for (int q = 1; q <= zp.count(); ++q) zp.at(q).dependency = 0;
    zp.at(1).done = 1;
    EXPECT_EQ(continuation_pass(1, next, 1, kHalf, zp), c.expected);
  }
  {
    SCOPED_TRACE("no next level, a dependent pass, a done pass");
    ZonePasses zp = passes({line(0, 0, 10, 0, -2), line(0, 0.2f, 10, 0.2f, next), line(0, 0.3f, 10, 0.3f, -2),
                            line(0, 0.4f, 10, 0.4f, -2)});
    for (int q = 1; q <= zp.count(); ++q) zp.at(q).dependency = 0;
    zp.at(1).done = 1;
    zp.at(3).dependency = 1;
    zp.at(4).done = 1;
    EXPECT_EQ(continuation_pass(1, next, 0, kHalf, zp), 0);
    EXPECT_EQ(continuation_pass(1, next, 1, kHalf, zp), 2);
  }
}

}  // namespace
}  // namespace kvl::levrough

namespace kvl::levrough {
namespace {

// distctr as the sweeps read, every point against every segment: the
// search passed over segments that cannot give a new minimum must give the
// same distance and side.
float literal_distctr(const ZonePasses& zp, int a, int b, int want, float tol, int& side) {
  float dmin = kNearestStart;
  side = 0;
  for (int sweep = 0; sweep < 2; ++sweep) {
    const ZonePass& from = zp.at(sweep == 0 ? a : b);
    const ZonePass& along = zp.at(sweep == 0 ? b : a);
    for (int i = from.first; i <= from.last; ++i) {
      const float px = zp.x[static_cast<std::size_t>(i)], py = zp.y[static_cast<std::size_t>(i)];
      for (int j = along.first; j < along.last; ++j) {
        const auto u = static_cast<std::size_t>(j);
        const float s0[3] = {zp.x[u], zp.y[u], 0.0f}, s1[3] = {zp.x[u + 1], zp.y[u + 1], 0.0f};
        int within = 0;
        float fx, fy, fz, d;
        machining::projseg(within, px, py, 0.0f, s0, s1, fx, fy, fz);
        if (within == 1)
          machining::dist3(px, py, 0.0f, fx, fy, 0.0f, d);
        else
          machining::dist3(px, py, 0.0f, s0[0], s0[1], 0.0f, d);
        if (!(d < dmin)) continue;
        dmin = d;
        if (want == 0) continue;
        if (within == 1) {
          int s = 0;
          machining::cote2(s0[0], s0[1], s1[0], s1[1], px, py, s);
          side = sweep == 0 ? s : -s;
        }
        if (side != 0 && dmin < tol) return dmin;
      }
    }
  }
  return dmin;
}

TEST(ZonePasses, DistanceSearchAgreesWithTheLiteralSweeps) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> at(-50.0f, 50.0f), step(-3.0f, 3.0f), far(0.0f, 1.0f);
  for (int round = 0; round < 300; ++round) {
    ZonePasses zp;
    const float base = far(rng) < 0.2f ? 120000.0f : 0.0f;  // far from the origin too
    for (int p = 0; p < 2; ++p) {
      float x = base + at(rng), y = at(rng);
      const int n = 1 + static_cast<int>(far(rng) * 30);
      for (int i = 0; i < n; ++i) {
        zp.add_point(x, y, 0.0f, C, i == 0);
        x += step(rng);
        y += step(rng);
      }
    }
    for (int want = 0; want <= 1; ++want) {
      const float tol = far(rng) * 20.0f;
      int side = 0, literal_side = 0;
      const float d = distctr(1, 2, want, tol, zp, side);
      const float literal = literal_distctr(zp, 1, 2, want, tol, literal_side);
      ASSERT_EQ(d, literal) << round << " " << want;
      ASSERT_EQ(side, literal_side) << round << " " << want;
    }
  }
}

}  // namespace
}  // namespace kvl::levrough
