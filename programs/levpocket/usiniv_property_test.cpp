// usiniv on random small zones: a square or L-shaped pocket with square
// islands and plunge holes in the cells of a 10 x 10 grid, an optional
// ring just inside the outline, random flags, small marks, plunge point, senses, step, angle,
// residual zones at the grid's corners and a part behind the part-model
// seam (the islands standing above the level, random boxes). Whatever the zone, the routine ends, takes each contour
// once (one new contour done per round, every flag-1 contour done at the
// end), writes finite coordinates only, and never cuts a straight move
// (-1003) through an island.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "programs/levpocket/lvpstate.h"
#include "programs/levpocket/usiniv.h"
#include "programs/levpocket/zone_cases.h"
#include "testing/box_part_model.h"
#include "testing/result_lines.h"
#include "testing/roughing_job.h"

namespace kvl::levpocket {
namespace {

using cases::Pt;
using cases::ZoneSet;

struct Island {
  float x0, y0, x1, y1;
};

struct Line {
  float x, y, z;
  int code;
};

// The result file's moves, its fixed fields read back (10, 10, 10, 6 and
// CR LF).
std::vector<Line> read_result(const std::string& bytes) {
  std::vector<Line> out;
  for (std::size_t at = 0; at + 38 <= bytes.size(); at += 38) {
    const auto field = [&](std::size_t from, std::size_t width) { return bytes.substr(at + from, width); };
    out.push_back({std::strtof(field(0, 10).c_str(), nullptr), std::strtof(field(10, 10).c_str(), nullptr),
                   std::strtof(field(20, 10).c_str(), nullptr),
                   static_cast<int>(std::strtol(field(30, 6).c_str(), nullptr, 10))});
  }
  EXPECT_EQ(bytes.size() % 38, 0u);
  return out;
}

// Whether the move runs inside the island over more than 0.5: the hop
// test samples hops every 0.1 and needs four points inside, so a graze of
// a corner shorter than that is within its resolution. The length inside
// comes from clipping the move to the island's inner box.
bool crosses(const Island& island, const Line& a, const Line& b) {
  constexpr float e = 0.01f;
  float t0 = 0.0f, t1 = 1.0f;
  const auto clip = [&](float p, float q) {  // keeps the part where p t <= q
    if (p == 0.0f) return q >= 0.0f;
    const float t = q / p;
    if (p < 0.0f)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    return t0 <= t1;
  };
  const float dx = b.x - a.x, dy = b.y - a.y;
  if (!clip(-dx, a.x - (island.x0 + e)) || !clip(dx, (island.x1 - e) - a.x) || !clip(-dy, a.y - (island.y0 + e)) ||
      !clip(dy, (island.y1 - e) - a.y))
    return false;
  return (t1 - t0) * std::hypot(dx, dy) > 0.5f;
}

class RandomZones : public ::testing::Test {
 protected:
  std::mt19937 rng{20261231};
  float uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  bool chance(float p) { return uniform(0.0f, 1.0f) < p; }
};

TEST_F(RandomZones, UsinivEndsTakesEachContourOnceAndNeverCutsThroughAnIsland) {
  int linked_hops = 0, level_hops = 0;
  for (int round = 0; round < 250; ++round) {
    SCOPED_TRACE("zone " + std::to_string(round));
    const bool l_shape = chance(0.5f);
    const auto in_shape = [&](int i, int j) { return !l_shape || i < 2 || j < 2; };

    ZoneSet s;
    if (l_shape)
      s.add({{0, 0}, {40, 0}, {40, 20}, {20, 20}, {20, 40}, {0, 40}, {0, 0}}, chance(0.9f) ? 1 : 0);
    else
      s.add(cases::square(0, 0, 40), chance(0.9f) ? 1 : 0);
    std::vector<Island> islands;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        if (!in_shape(i, j) || !chance(0.4f)) continue;
        const float side = uniform(0.5f, 5.0f);
        const float x0 = 10.0f * static_cast<float>(i) + uniform(2.5f, 7.5f - side);
        const float y0 = 10.0f * static_cast<float>(j) + uniform(2.5f, 7.5f - side);
        std::vector<Pt> sq = cases::square(x0, y0, side);
        if (chance(0.5f)) sq = {sq[0], sq[3], sq[2], sq[1], sq[0]};  // turning the other way
        // A contour marked small is a plunge hole, cleared inside; the
        // others stand for islands.
        const bool hole = chance(0.15f);
        s.add(sq, chance(0.8f) ? 1 : 0, hole ? kSmallContour : 0);
        if (!hole) islands.push_back({x0, y0, x0 + side, y0 + side});
      }
    s.groups = static_cast<int>(s.end.size());  // the outline and its islands
    if (chance(0.5f)) {
      if (l_shape)
        s.add({{1.5f, 1.5f}, {38.5f, 1.5f}, {38.5f, 18.5f}, {18.5f, 18.5f}, {18.5f, 38.5f}, {1.5f, 38.5f},
               {1.5f, 1.5f}},
              chance(0.8f) ? 1 : 0);
      else
        s.add(cases::square(1.5f, 1.5f, 37), chance(0.8f) ? 1 : 0);
    }
    for (int i = 1; i < 4; ++i)
      for (int j = 1; j < 4; ++j)
        if (in_shape(i - 1, j - 1) && in_shape(i, j) && chance(0.2f))
          s.zones.push_back({10.0f * static_cast<float>(i), 10.0f * static_cast<float>(j)});

    // The part: a floor below the level, each island standing above it
    // within its contour, and a few random boxes.
    std::vector<testing::PartBox> boxes{{-1000, 1000, -1000, 1000, -10}};
    for (const Island& island : islands) boxes.push_back({island.x0, island.x1, island.y0, island.y1, uniform(-4, 5)});
    for (int b = pick(3); b > 0; --b) {
      const float x = uniform(-5, 40), y = uniform(-5, 40);
      boxes.push_back({x, x + uniform(1, 20), y, y + uniform(1, 20), uniform(-10, 2)});
    }
    testing::BoxPartModel model(boxes);
    testing::RoughingJob job;

    s.reset_state(1 + pick(3));
    PocketZone zone = s.zone(job.kUnit);
    const float steps[] = {0.05f, 0.5f, 2.0f, 4.0f};
    zone.step = steps[pick(4)];
    const float angles[] = {0.5f, 3.0f, 90.0f};
    zone.angle = angles[pick(3)];
    zone.sense = chance(0.5f) ? 1 : -1;
    zone.entry_sense = chance(0.5f) ? 1 : -1;
    if (chance(0.6f)) {
      // A plunge point in the pocket, clear of the islands.
      const auto clear = [&](float x, float y) {
        for (const Island& island : islands)
          if (x > island.x0 - 0.5f && x < island.x1 + 0.5f && y > island.y0 - 0.5f && y < island.y1 + 0.5f)
            return false;
        return true;
      };
      do zone.px = uniform(0.5f, 19.5f), zone.py = uniform(0.5f, 19.5f);
      while (!clear(zone.px, zone.py));
    }

    const int c = zone.ncont;
    std::vector<int> before(static_cast<std::size_t>(c) + 1, 0);
    int rounds = 0;
    set_entry_observer([&] {
      ++rounds;
      // The contour of this round's pass: the one whose every vertex the
      // pass goes through. It was not done before, and is now.
      const auto pass = job.tmp_floats("first.tmp");
      int taken = 0;
      for (int k = 1; k <= c && taken == 0; ++k) {
        bool all = true;
        for (int i = k == 1 ? 0 : s.end[k - 2]; i < s.end[k - 1] && all; ++i) {
          bool seen = false;
          for (const auto& r : pass) seen = seen || (r.at(0) == s.x[i] && r.at(1) == s.y[i]);
          all = seen;
        }
        if (all) taken = k;
      }
      ASSERT_NE(taken, 0) << "round " << rounds;
      EXPECT_EQ(before[taken], 0) << "contour " << taken << " taken twice";
      EXPECT_EQ(lvp.done[taken], 1);
      for (int k = 1; k <= c; ++k) {
        EXPECT_FALSE(before[k] && !lvp.done[k]) << "contour " << k << " lost its done mark";
        before[k] = lvp.done[k];
      }
    });
    float cx = kNoPoint, cy = kNoPoint;
    usiniv(zone, cx, cy);
    set_entry_observer({});

    EXPECT_LE(rounds, c);
    for (int k = 1; k <= c; ++k)
      if (s.flag[k - 1] == 1 && rounds > 0) {
        EXPECT_EQ(lvp.done[k], 1) << "contour " << k;
      }
    EXPECT_FALSE(job.has_tmp("first.tmp"));

    const std::string bytes = job.result();
    const std::vector<Line> lines = read_result(bytes);
    // The way from the caller's plunge point to the foot of its contour
    // is the caller's choice (it checks the part along it): the first
    // move away from the plunge point is not looked at.
    const bool from_plunge_point = zone.px < 99990.0f;
    int cuts_seen = 0;
    const Line* last = nullptr;
    for (const Line& l : lines) {
      ASSERT_TRUE(std::isfinite(l.x) && std::isfinite(l.y) && std::isfinite(l.z));
      if (l.code == testing::kBlock) continue;
      if (l.code == testing::kCut) ++cuts_seen;
      const bool callers = from_plunge_point && cuts_seen <= 2;
      if (l.code == testing::kCut && last != nullptr && !callers) {
        ++level_hops;
        for (const Island& island : islands)
          ASSERT_FALSE(crosses(island, *last, l))
              << "cut from (" << last->x << ", " << last->y << ") to (" << l.x << ", " << l.y << ") through island "
              << island.x0 << ".." << island.x1 << " x " << island.y0 << ".." << island.y1;
      }
      if (l.code == testing::kPlunge) ++linked_hops;
      last = &l;
    }
  }
  // The zones are varied enough to exercise both kinds of entry.
  EXPECT_GT(linked_hops, 100);
  EXPECT_GT(level_hops, 1000);
}

}  // namespace
}  // namespace kvl::levpocket
