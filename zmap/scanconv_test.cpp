#include "zmap/scanconv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace kvl::zmap {
namespace {

// A 12 x 10 grid of step 1 from (0, 0), heights 100.
class Raster : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 12; ++i) xs.push_back(static_cast<float>(i));
    for (int j = 0; j < 10; ++j) ys.push_back(static_cast<float>(j));
    heights.assign(120, 100.0f);
    tags.assign(120, 0);
  }
  GridView view() { return {0, 0, 1, 12, 10, xs.data(), ys.data(), heights.data(), tags.data()}; }
  float h(int ix, int iy) const { return heights[static_cast<std::size_t>(iy * 12 + ix)]; }
  std::uint8_t t(int ix, int iy) const { return tags[static_cast<std::size_t>(iy * 12 + ix)]; }

  // Sorts and scans a triangle as the general path does.
  void scan(Point p0, Point p1, Point p2, std::uint8_t tag = 1) {
    Point p[3] = {p0, p1, p2};
    exchange_sort(p, 3, [](const Point& q) -> const Point& { return q; });
    CutSpan op{tag};
    scan_general(view(), op, p[0], p[1], p[2]);
    cut |= op.cut;
  }

  std::vector<float> xs, ys, heights;
  std::vector<std::uint8_t> tags;
  int cut = 0;
};

// Strictly inside the triangle (the cases keep nodes off its edges).
bool inside(const Point& a, const Point& b, const Point& c, double x, double y) {
  auto side = [](const Point& p, const Point& q, double px, double py) {
    return (q.x - p.x) * (py - p.y) - (q.y - p.y) * (px - p.x);
  };
  const double s1 = side(a, b, x, y), s2 = side(b, c, x, y), s3 = side(c, a, x, y);
  return (s1 > 0 && s2 > 0 && s3 > 0) || (s1 < 0 && s2 < 0 && s3 < 0);
}

struct TriangleCase {
  const char* what;
  Point p0, p1, p2;
};

// Heights: the plane z = 0.5 x - 0.25 y + 10 through every vertex.
Point on_plane(float x, float y) { return {x, y, 0.5f * x - 0.25f * y + 10}; }

const TriangleCase kTriangles[] = {
    {"flat bottom", on_plane(1.5f, 1.5f), on_plane(8.5f, 1.5f), on_plane(4.7f, 7.3f)},
    {"flat top", on_plane(4.3f, 0.5f), on_plane(1.2f, 6.5f), on_plane(9.4f, 6.5f)},
    {"middle right", on_plane(2.2f, 0.6f), on_plane(9.7f, 3.6f), on_plane(3.1f, 8.4f)},
    {"middle left", on_plane(8.6f, 0.3f), on_plane(1.3f, 4.4f), on_plane(7.2f, 8.7f)},
    {"leaving the grid", on_plane(-5.5f, -3.5f), on_plane(15.5f, 2.5f), on_plane(4.5f, 14.5f)},
};

TEST_F(Raster, TrianglesLowerExactlyTheNodesInsideToTheirPlane) {
  for (const TriangleCase& c : kTriangles) {
    heights.assign(120, 100.0f);
    tags.assign(120, 0);
    scan(c.p0, c.p1, c.p2, 7);
    for (int iy = 0; iy < 10; ++iy)
      for (int ix = 0; ix < 12; ++ix) {
        const bool in = inside(c.p0, c.p1, c.p2, ix, iy);
        if (in) {
          EXPECT_NEAR(h(ix, iy), 0.5f * ix - 0.25f * iy + 10, 1e-5f) << c.what << " " << ix << "," << iy;
          EXPECT_EQ(t(ix, iy), 7) << c.what;
        } else {
          EXPECT_EQ(h(ix, iy), 100.0f) << c.what << " " << ix << "," << iy;
          EXPECT_EQ(t(ix, iy), 0) << c.what;
        }
      }
  }
  EXPECT_EQ(cut, 1);
}

TEST_F(Raster, DegenerateAndNearVerticalTrianglesAreSkipped) {
  scan({1, 1, 0}, {5, 5, 0}, {9, 9, 0});            // a line
  scan({1.5f, 1.5f, 0}, {8.5f, 1.5f, 0}, {5.5f, 1.50005f, 9});  // all y within 0.0001
  scan({1.5f, 1.5f, 0}, {8.5f, 8.5f, 0}, {1.5005f, 1.5005f, 50});  // nz / |n| below 0.001
  EXPECT_EQ(cut, 0);
  EXPECT_EQ(heights, std::vector<float>(120, 100.0f));
}

// Spans are half-open: a node on a left or lower edge is not visited, one on
// a right or upper edge is; two triangles sharing an edge never visit a node
// twice and leave no node of their union out.
TEST_F(Raster, SharedEdgesVisitEveryNodeOnce) {
  struct Count {
    std::vector<int>& hits;
    int nx;
    float* base;
    void run(float* h, std::uint8_t*, int first, int last, float, float) {
      const int row = static_cast<int>((h - base) / nx);
      for (int ix = first; ix <= last; ++ix) ++hits[static_cast<std::size_t>(row * nx + ix)];
    }
  };
  std::vector<int> hits(120, 0);
  Count op{hits, 12, heights.data()};
  // The square 2..8 x 1..7 cut along its diagonal, corners on nodes.
  Point a{2, 1, 0}, b{8, 1, 0}, c{8, 7, 0}, d{2, 7, 0};
  Point t1[3] = {a, b, c}, t2[3] = {a, c, d};
  for (Point* t : {t1, t2}) {
    exchange_sort(t, 3, [](const Point& q) -> const Point& { return q; });
    scan_general(view(), op, t[0], t[1], t[2]);
  }
  for (int iy = 0; iy < 10; ++iy)
    for (int ix = 0; ix < 12; ++ix) {
      const bool in = ix > 2 && ix <= 8 && iy > 1 && iy <= 7;
      EXPECT_EQ(hits[static_cast<std::size_t>(iy * 12 + ix)], in ? 1 : 0) << ix << "," << iy;
    }
}

TEST_F(Raster, SnapMovesVerticesJustAboveAGridLine) {
  struct SnapCase {
    float x;
    float expected;
    bool moved;
  };
  const SnapCase cases[] = {
      {3, 3.001f, true},      {3.0005f, 3.001f, true}, {2.9995f, 2.9995f, false},
      {3.002f, 3.002f, false}, {-0.0005f, -0.0005f, false},  // below node 0: no node there
      {11.0005f, 11.001f, true}, {12.0005f, 12.0005f, false},  // beyond the last node
  };
  for (const SnapCase& c : cases) {
    Point p{c.x, 4.5f, 0};
    EXPECT_EQ(snap(view(), p), c.moved) << c.x;
    EXPECT_EQ(p.x, c.expected) << c.x;
    EXPECT_EQ(p.y, 4.5f);
  }
  Point p{4.5f, 6.0002f, 0};
  EXPECT_TRUE(snap(view(), p));
  EXPECT_EQ(p.y, 6.001f);
}

TEST(NodeRange, FloorIndexIsTheFloorOfTheRoundedQuotient) {
  std::vector<float> nodes(100000, 0.0f);
  std::uint32_t seed = 1;
  for (float step : {0.1f, 0.3f, 0.7f, 1.0f, 2.0f, 2.5f, 3.3f}) {
    const GridView g{0, 0, step, 100000, 100000, nodes.data(), nodes.data(), nullptr, nullptr};
    for (int i = 0; i < 200000; ++i) {
      seed = seed * 1664525u + 1013904223u;
      // Whole multiples of the step, their neighbours, and random values.
      const float k = static_cast<float>(static_cast<int>(seed >> 16) - 20000);
      const float d = i % 3 == 0   ? k * step
                      : i % 3 == 1 ? std::nextafter(k * step, i % 2 == 0 ? 1e9f : -1e9f)
                                   : static_cast<float>(static_cast<int>(seed >> 8) - 8000000) * 0.001f;
      const float u = d / step;
      const int expected = u < 0.0f ? -1 : static_cast<int>(u);
      ASSERT_EQ(floor_index(d, g, 100000, -7), expected) << d << " " << step;
    }
  }
  const GridView g{0, 0, 1, 10, 10, nodes.data(), nodes.data(), nullptr, nullptr};
  EXPECT_EQ(floor_index(NAN, g, 10, -7), -7);
  EXPECT_EQ(floor_index(1e30f, g, 10, -7), 10);
  EXPECT_EQ(floor_index(-1e30f, g, 10, -7), -1);
}

// A power-of-two step divides by multiplying with its reciprocal: the same
// quotient bit for bit at every magnitude of distance (subnormal to huge,
// whole multiples of the step and their neighbours), and no reciprocal for
// any other step.
TEST(NodeRange, ReciprocalOfAPowerOfTwoStepGivesTheSameQuotient) {
  struct StepCase {
    float step;
    bool exact;
  };
  const StepCase steps[] = {{0.125f, true}, {0.25f, true}, {0.5f, true}, {1, true},    {2, true},
                            {4, true},      {1024, true},  {0.1f, false}, {0.7f, false}, {2.5f, false},
                            {3, false},     {0, false},    {-2, false},   {INFINITY, false}, {NAN, false}};
  for (const StepCase& c : steps) EXPECT_EQ(exact_reciprocal(c.step) != 0.0f, c.exact) << c.step;
  std::vector<float> nodes(10, 0.0f);
  std::uint32_t seed = 3;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (const StepCase& c : steps) {
    if (!c.exact) continue;
    const GridView slow{0, 0, c.step, 1 << 30, 1 << 30, nodes.data(), nodes.data(), nullptr, nullptr};
    GridView fast = slow;
    fast.inv_step = exact_reciprocal(c.step);
    for (int i = 0; i < 300000; ++i) {
      // Magnitudes from 1e-40 to 1e30, both signs; multiples of the step
      // and the floats next to them.
      const float mag = std::ldexp(1.0f + static_cast<float>(next() >> 9) / 8388608.0f,
                                   static_cast<int>(next() % 232) - 133);
      float d = (next() & 1) != 0 ? -mag : mag;
      if (i % 4 == 1) d = std::round(d / c.step) * c.step;
      if (i % 4 == 2) d = std::nextafter(std::round(d / c.step) * c.step, (next() & 1) != 0 ? 1e38f : -1e38f);
      const float a = step_quotient(d, fast), b = d / c.step;
      ASSERT_EQ(std::memcmp(&a, &b, 4), 0) << d << " " << c.step;
      ASSERT_EQ(floor_index(d, fast, 1 << 30, -7), floor_index(d, slow, 1 << 30, -7)) << d << " " << c.step;
    }
    for (float d : {0.0f, -0.0f, NAN, INFINITY, -INFINITY, 1e-45f, -1e-45f, 3.4e38f}) {
      const float a = step_quotient(d, fast), b = d / c.step;
      EXPECT_EQ(std::memcmp(&a, &b, 4), 0) << d << " " << c.step;
    }
  }
}

TEST(NodeRange, FloorsRestrictsAndRejectsNaN) {
  struct RangeCase {
    float ua, ub;
    bool any;
    int first, last;
  };
  const RangeCase cases[] = {
      {1.5f, 4.0f, true, 2, 4},   {1.0f, 1.0f, false, 0, 0},  {2.0f, 2.9f, false, 0, 0},
      {-0.5f, 1.2f, true, 0, 1},  {-7.0f, 20.0f, true, 0, 9}, {12.0f, 30.0f, false, 0, 0},
      {NAN, 3.0f, false, 0, 0},   {2.0f, NAN, false, 0, 0},   {-INFINITY, INFINITY, true, 0, 9},
  };
  std::vector<float> nodes(10, 0.0f);
  const GridView g{0, 0, 1, 10, 10, nodes.data(), nodes.data(), nullptr, nullptr};
  for (const RangeCase& c : cases) {
    int first = -5, last = -5;
    ASSERT_EQ(node_range(c.ua, c.ub, g, 10, first, last), c.any) << c.ua << " " << c.ub;
    if (!c.any) continue;
    EXPECT_EQ(first, c.first) << c.ua;
    EXPECT_EQ(last, c.last) << c.ub;
  }
}

}  // namespace
}  // namespace kvl::zmap
