// Random small areas through the whole flat pass of an area: squares and L
// shapes with islands (bosses) and walls in a programmable height field.
// Every area ends, its records are well formed, no point of it lets the
// tool (radius R, the field's reach) stand in a wall, and the ring at o
// keeps o from the walls.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "programs/flatlevel/flatpass/area.h"
#include "programs/flatlevel/flatpass/heights.h"
#include "programs/flatlevel/flatpass/rings.h"
#include "programs/flatlevel/flatpass/test_lists.h"
#include "testing/flat_heights.h"

namespace kvl::flatlevel {
namespace {

using test::XY;

constexpr float Z = 5.0f;
constexpr float R = 2.0f;

float segment_distance(float px, float py, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay;
  const float l2 = dx * dx + dy * dy;
  float t = l2 > 0.0f ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The distance from P to the nearest wall polygon (0 inside one).
float wall_distance(const testing::FlatHeights& field, float px, float py) {
  float best = 1e9f;
  for (const testing::HeightRegion& r : field.regions) {
    if (!(r.z > Z + 1.0f)) continue;
    bool inside = false;
    const std::size_t n = r.x.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
      if ((r.y[i] > py) != (r.y[j] > py) && px < (r.x[j] - r.x[i]) * (py - r.y[i]) / (r.y[j] - r.y[i]) + r.x[i])
        inside = !inside;
      best = std::min(best, segment_distance(px, py, r.x[j], r.y[j], r.x[i], r.y[i]));
    }
    if (inside) return 0.0f;
  }
  return best;
}

struct RandomArea {
  std::vector<XY> outer;
  std::vector<std::vector<XY>> islands;
  testing::FlatHeights field;
};

RandomArea random_area(std::mt19937& rng) {
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  RandomArea a;
  const float w = 20.0f + 40.0f * u(rng), h = 20.0f + 40.0f * u(rng);
  a.field.reach = R;
  if (u(rng) < 0.5f) {
    a.outer = test::rect(0, 0, w, h);
    a.field.rectangle(0, 0, w, h, Z);
  } else {  // an L: the top right quarter cut away
    const float cx = w * 0.5f, cy = h * 0.5f;
    a.outer = {{0, 0}, {w, 0}, {w, cy}, {cx, cy}, {cx, h}, {0, h}, {0, 0}};
    a.field.regions.push_back({{0, w, w, cx, cx, 0}, {0, 0, cy, cy, h, h}, Z});
    if (u(rng) < 0.5f) a.field.rectangle(cx, cy, w + 10, h + 10, Z + 10);  // the cut is a wall
  }
  // Walls along some sides, outside the area.
  if (u(rng) < 0.5f) a.field.rectangle(-10, -10, w + 10, 0, Z + 10);
  if (u(rng) < 0.5f) a.field.rectangle(-10, -10, 0, h + 10, Z + 10);
  // Bosses inside.
  const int bosses = static_cast<int>(3.0f * u(rng));
  for (int k = 0; k < bosses; ++k) {
    const float bx = 4 + (w * 0.5f - 10) * u(rng), by = 4 + (h * 0.5f - 10) * u(rng);
    const float bw = 2 + 4 * u(rng), bh = 2 + 4 * u(rng);
    a.islands.push_back(test::rect(bx, by, bx + bw, by + bh, false));
    a.field.rectangle(bx, by, bx + bw, by + bh, Z + 10);
  }
  return a;
}

TEST(AreaProperty, RandomAreasEndWellFormedAndClearOfTheWalls) {
  std::mt19937 rng(20261231);
  int finished = 0;
  for (int round = 0; round < 60; ++round) {
    RandomArea a = random_area(rng);
    HeightsScope scope(a.field);
    PointList loops;
    loops.add_break();
    for (const XY& p : a.outer) loops.add(p.x, p.y);
    loops.add_break();
    for (const auto& isl : a.islands) {
      for (const XY& p : isl) loops.add(p.x, p.y);
      loops.add_break();
    }
    FlatSettings run;
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    run.step = 2.0f + 3.0f * u(rng);
    run.offset = 0.1f + R;
    run.flat = std::max(R, 0.6f * run.step);
    run.lift = 0.0f;
    const std::vector<Record3> input = test::records(loops, Z);
    std::vector<Record3> output;
    finish_area(run, Z, input, output);

    ASSERT_FALSE(output.empty()) << round;
    EXPECT_EQ(output.back(), (Record3{kBreak, kBreakY, kBreakThird})) << round;
    for (const Record3& r : output) {
      if (r[0] == kBreak) {
        EXPECT_EQ(r[1], kBreakY);
        EXPECT_EQ(r[2], kBreakThird);
        continue;
      }
      ASSERT_TRUE(std::isfinite(r[0]) && std::isfinite(r[1])) << round;
      EXPECT_EQ(r[2], Z);
      // The tool standing here cuts no wall.
      EXPECT_GE(wall_distance(a.field, r[0], r[1]), R - 0.01f) << round << ": (" << r[0] << ", " << r[1] << ")";
    }

    // The ring at o from the loops keeps o from every wall.
    PointList ring;
    int status = 0;
    decbcl(false, run.offset, loops, ring, status);
    ASSERT_EQ(status, kDecbclOk) << round;
    EXPECT_LE(ring.size(), kListCapacity);
    for (int i = 0; i < ring.size(); ++i) {
      if (!ring.is_point(i)) continue;
      EXPECT_GE(wall_distance(a.field, ring.px(i), ring.py(i)), run.offset - 0.01f)
          << round << ": (" << ring.px(i) << ", " << ring.py(i) << ")";
    }
    if (output.size() > 20) ++finished;
  }
  EXPECT_GT(finished, 40);  // most areas get their toolpath
}

}  // namespace
}  // namespace kvl::flatlevel
