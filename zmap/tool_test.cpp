#include "zmap/tool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kvl::zmap {
namespace {

struct CountCase {
  const char* what;
  float a, b;
  int n_pts, n_facets, n_edges;
};

// Tolerance 0.7: flat(5) n = 6; ball(5) m = 2, n = 8; ball(2) m = 1, n = 4;
// torus(2, 10) n = 9, m = 1; torus(5, 25) n = 14, m = 2.
const CountCase kCounts[] = {
    {"flat(5)", 0, 5, 14, 24, 36},         {"ball(5)", 5, 0, 26, 48, 72},
    {"ball(2)", 2, 0, 10, 16, 24},         {"torus(2, 10)", 2, 10, 29, 54, 81},
    {"torus(5, 25)", 5, 25, 58, 112, 168}, {"torus(5, 5)", 5, 5, 26, 48, 72},
};

Point centroid(const Tool& t) {
  Point c;
  for (int i = 0; i < t.nPts(); ++i) c = sum(c, t.points()[i]);
  const float n = static_cast<float>(t.nPts());
  return {c.x / n, c.y / n, c.z / n};
}

TEST(ToolMesh, CountsClosednessAndOutwardNormals) {
  for (const CountCase& c : kCounts) {
    Tool t;
    ASSERT_EQ(t.build(c.a, c.b, 0.7f), kOk) << c.what;
    EXPECT_EQ(t.nPts(), c.n_pts) << c.what;
    EXPECT_EQ(t.nFacets(), c.n_facets) << c.what;
    EXPECT_EQ(t.nEdges(), c.n_edges) << c.what;
    EXPECT_EQ(t.nEdges(), t.nPts() + t.nFacets() - 2) << c.what;

    // Every edge joins two facets; every facet has three edges.
    std::vector<int> sides(static_cast<std::size_t>(t.nFacets()), 0);
    for (int e = 0; e < t.nEdges(); ++e) {
      const Edge& edge = t.edges()[e];
      ASSERT_LT(edge.lo, edge.hi) << c.what;
      ASSERT_GE(edge.f1, 0) << c.what;
      ASSERT_GE(edge.f2, 0) << c.what;
      ++sides[static_cast<std::size_t>(edge.f1)];
      ++sides[static_cast<std::size_t>(edge.f2)];
    }
    for (int s : sides) ASSERT_EQ(s, 3) << c.what;

    const Point inside = centroid(t);
    for (int f = 0; f < t.nFacets(); ++f) {
      const Facet& facet = t.facets()[f];
      EXPECT_NEAR(length(facet.normal), 1.0f, 1e-6f) << c.what << " facet " << f;
      const Point& p0 = t.points()[facet.v[0]];
      const float area = length(cross(difference(t.points()[facet.v[1]], p0),
                                      difference(t.points()[facet.v[2]], p0)));
      // torus(5, 5) puts its last ring on the axis within rounding: the
      // slivers beside it have no meaningful side.
      if (area < 1e-3f) continue;
      Point mid;
      for (int k = 0; k < 3; ++k) mid = sum(mid, t.points()[facet.v[k]]);
      mid = {mid.x / 3, mid.y / 3, mid.z / 3};
      EXPECT_GT(dot(facet.normal, difference(mid, inside)), 0.0f) << c.what << " facet " << f;
    }
  }
}

TEST(ToolMesh, TopBottomAndShank) {
  Tool t;
  ASSERT_EQ(t.build(2, 10, 0.7f), kOk);
  const int n = 9;
  for (int f = 0; f < n; ++f) {
    EXPECT_EQ(t.facets()[f].normal.z, 1.0f);
    EXPECT_EQ(t.facets()[t.nFacets() - 1 - f].normal.z, -1.0f);
  }
  for (int f = n; f < 3 * n; ++f) {
    EXPECT_EQ(t.facets()[f].normal.z, 0.0f);
    EXPECT_EQ(t.facets()[f].type, 0);
  }
  EXPECT_EQ(t.points()[0].z, 10.0f);                  // top centre at R
  EXPECT_EQ(t.points()[t.nPts() - 1].z, -2.0f);       // the torus reaches -r
  EXPECT_EQ(t.a(), 2.0f);
  EXPECT_EQ(t.b(), 10.0f);
  EXPECT_EQ(t.reach(), 10.0f);
  EXPECT_EQ(t.tag(), 1);

  Tool ball;
  ASSERT_EQ(ball.build(5, 0, 0.7f), kOk);  // m = 2: last ring at phi = pi/4
  const float last_ring = ball.points()[ball.nPts() - 2].z;
  EXPECT_FLOAT_EQ(last_ring, -5 * std::sin(3.14159265f / 4));
  EXPECT_EQ(ball.points()[ball.nPts() - 1].z, last_ring);  // flat bottom fan
  EXPECT_EQ(ball.a(), 5.0f);
  EXPECT_EQ(ball.b(), 0.0f);
}

TEST(ToolMesh, ToleranceRules) {
  Tool t;
  ASSERT_EQ(t.build(0, 5, 0), kOk);
  EXPECT_EQ(t.tolerance(), 0.1f);
  const int points = t.nPts();
  Tool same;
  EXPECT_EQ(same.build(0, 5, 5), kBadArgument);
  EXPECT_EQ(same.nPts(), 0);
  EXPECT_EQ(same.build(5, 0, 5), kBadArgument);
  EXPECT_EQ(same.build(0, 0.7f, 0.7f), kBadArgument);

  Tool small_corner;  // r not above the tolerance: a flat end of radius R
  ASSERT_EQ(small_corner.build(0.5f, 5, 0.7f), kOk);
  EXPECT_EQ(small_corner.a(), 0.0f);
  EXPECT_EQ(small_corner.b(), 5.0f);
  EXPECT_EQ(small_corner.nPts(), 14);

  EXPECT_EQ(t.build(2, 10, 0.7f), kMeshExists);  // the first mesh stays
  EXPECT_EQ(t.nPts(), points);
  EXPECT_EQ(t.b(), 5.0f);

  Tool crossed;  // corner radius above the radius: self-intersecting
  EXPECT_EQ(crossed.build(5, 3, 0.7f), kBadArgument);
  EXPECT_EQ(crossed.nFacets(), 0);

  Tool odd;
  EXPECT_EQ(odd.build(0, NAN, 0.7f), kBadArgument);
  EXPECT_EQ(odd.build(0, 1e9f, 0.1f), kBadArgument);  // finer than any mesh may be
  EXPECT_EQ(odd.build(0, -5, 0.7f), kBadArgument);
  EXPECT_EQ(odd.build(0, 5, NAN), kBadArgument);
  EXPECT_EQ(odd.nPts(), 0);
}

TEST(ToolMesh, VerticalOffsetDispatch) {
  Tool lowered;  // flat with a negative offset: flat(b + d), offset -d
  ASSERT_EQ(lowered.build(0, 5, 0.7f, -1), kOk);
  EXPECT_EQ(lowered.b(), 4.0f);
  EXPECT_EQ(lowered.offset(), 1.0f);
  Tool raised;  // flat with a positive offset: torus(d, b + d)
  ASSERT_EQ(raised.build(0, 5, 0.7f, 1), kOk);
  EXPECT_EQ(raised.a(), 1.0f);
  EXPECT_EQ(raised.b(), 6.0f);
  Tool deep;  // torus lowered past its corner: flat, offset -(a + d)
  ASSERT_EQ(deep.build(2, 8, 0.7f, -3), kOk);
  EXPECT_EQ(deep.a(), 0.0f);
  EXPECT_EQ(deep.b(), 5.0f);
  EXPECT_EQ(deep.offset(), 1.0f);
  Tool tiny;
  ASSERT_EQ(tiny.build(0, 5, 0.7f, 0.005f), kOk);  // below 0.01: no offset
  EXPECT_EQ(tiny.offset(), 0.0f);
  EXPECT_EQ(tiny.b(), 5.0f);
  tiny.clear();
  EXPECT_EQ(tiny.nPts(), 0);
  EXPECT_EQ(tiny.build(2, 8, 0.7f), kOk);
}

// flat(5), n = 6: facet 0 is (top 0 at (5, 0), top 1 at (2.5, 4.33), centre):
// flat bottom; facet 1 (top 1, top 2 at (-2.5, 4.33), centre): flat top.
TEST(ToolMesh, KnownFacetTypesAndSlopes) {
  Tool t;
  ASSERT_EQ(t.build(0, 5, 0.7f), kOk);
  t.prepare(2);
  const float s = 2.5f / (5 * std::sin(3.14159265f / 3));
  const Facet& f0 = t.facets()[0];
  EXPECT_EQ(f0.type, 1);
  EXPECT_EQ(f0.v[0], 0);  // sorted: centre, top 0 (same y, lower x), top 1
  EXPECT_EQ(f0.v[1], 1);
  EXPECT_EQ(f0.v[2], 2);
  EXPECT_NEAR(f0.left_lower, s, 1e-6f);
  EXPECT_NEAR(f0.right_lower, -s, 1e-6f);
  EXPECT_EQ(f0.left_lower_step, f0.left_lower * 2);
  EXPECT_EQ(f0.dzdx, 0.0f);
  const Facet& f1 = t.facets()[1];
  EXPECT_EQ(f1.type, 2);
  EXPECT_EQ(f1.v[1], 3);  // top 2 before top 1: same y, lower x
  EXPECT_NEAR(f1.left_lower, -s, 1e-6f);
  EXPECT_NEAR(f1.right_lower, s, 1e-6f);
}

// For every scanned facet of a ball, the left edge lies left of the right
// edge inside each span, and the type matches the position of the middle
// vertex against P0P2.
TEST(ToolMesh, TypesAndSlopesBoundTheTriangle) {
  Tool t;
  ASSERT_EQ(t.build(5, 0, 0.3f), kOk);
  t.prepare(1);
  int seen[5] = {};
  for (int f = 0; f < t.nFacets(); ++f) {
    const Facet& facet = t.facets()[f];
    ++seen[facet.type];
    if (facet.type == 0) continue;
    const Point& p0 = t.points()[facet.v[0]];
    const Point& p1 = t.points()[facet.v[1]];
    const Point& p2 = t.points()[facet.v[2]];
    ASSERT_LE(p0.y, p2.y);
    auto x_on = [](const Point& a, float slope, float y) { return a.x + slope * (y - a.y); };
    if (facet.type == 3 || facet.type == 4) {
      const float x02 = p0.x + (p2.x - p0.x) * (p1.y - p0.y) / (p2.y - p0.y);
      EXPECT_EQ(facet.type, p1.x > x02 ? 3 : 4) << f;
      const float lower = (p0.y + p1.y) / 2, upper = (p1.y + p2.y) / 2;
      const Point& left_upper_start = facet.type == 3 ? p0 : p1;
      const Point& right_upper_start = facet.type == 3 ? p1 : p0;
      EXPECT_LT(x_on(p0, facet.left_lower, lower), x_on(p0, facet.right_lower, lower)) << f;
      const float lu = facet.type == 3 ? facet.left_lower : facet.left_upper;
      const float ru = facet.type == 3 ? facet.right_upper : facet.right_lower;
      EXPECT_LT(x_on(left_upper_start, lu, upper), x_on(right_upper_start, ru, upper)) << f;
    } else {
      // Flat bottom: left P0P2, right P1P2 over y1 .. y2; flat top: left
      // P0P1, right P0P2 over y0 .. y1.
      const Point& right_start = facet.type == 1 ? p1 : p0;
      const float mid = facet.type == 1 ? (p1.y + p2.y) / 2 : (p0.y + p1.y) / 2;
      EXPECT_LT(x_on(p0, facet.left_lower, mid), x_on(right_start, facet.right_lower, mid)) << f;
    }
    EXPECT_NEAR(facet.dzdx, -facet.normal.x / facet.normal.z, 1e-4f);
  }
  for (int type = 0; type <= 4; ++type) EXPECT_GT(seen[type], 0) << type;
}

}  // namespace
}  // namespace kvl::zmap
