#include "programs/levrough/zonemerge/zones.h"

#include <gtest/gtest.h>

#include <vector>

namespace kvl::levrough {
namespace {

struct Zone {
  float xmin, xmax, ymin, ymax, ztop;
};

ZoneTable table(const std::vector<Zone>& zones) {
  std::vector<float> x0, x1, y0, y1, top;
  for (const Zone& z : zones) {
    x0.push_back(z.xmin);
    x1.push_back(z.xmax);
    y0.push_back(z.ymin);
    y1.push_back(z.ymax);
    top.push_back(z.ztop);
  }
  ZoneTable t;
  t.set(static_cast<int>(zones.size()) - 1, x0.data(), x1.data(), y0.data(), y1.data(), top.data());
  return t;
}

TEST(ZoneOrder, LevelOfAHeight) {
  const std::vector<float> z = {-1.0f, -2.0f, -2.005f, -3.0f};
  struct Case {
    float height;
    int level;
  };
  const Case cases[] = {
      {-1.0f, 1},   {-1.009f, 1}, {-2.004f, 2},  // the first level within 0.01 wins
      {-2.012f, 3}, {-3.02f, 0},  {-0.98f, 0},   // 0.02 away: none
      {-3.0099f, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(numniv(c.height, 4, z.data()), c.level) << c.height;
  EXPECT_EQ(numniv(-1.0f, 0, z.data()), 0);
  const std::vector<float> exact = {0.0f, 0.5f};
  EXPECT_EQ(numniv(0.01f, 2, exact.data()), 0);  // exactly 0.01 apart is not within
}

TEST(ZoneOrder, BlockingByAHigherOverlappingZone) {
  ZoneTable t = table({
      {0, 10, 0, 10, -5},    // 0
      {21, 30, 0, 10, 0},    // 1: higher, apart
      {10, 20, 10, 20, -1},  // 2: higher, touching 0 at a corner
      {5, 15, 5, 15, 2},     // 3: highest, overlapping 0 and 2
      {0, 10, 0, 10, -5},    // 4: same box, same top
  });
  EXPECT_EQ(zonebloq(0, t), 2);  // the first in number order
  EXPECT_EQ(zonebloq(2, t), 3);
  EXPECT_EQ(zonebloq(3, t), kNoZone);
  EXPECT_EQ(zonebloq(4, t), 2);  // equal top Z does not block: 0 is passed over
  EXPECT_EQ(zonebloq(1, t), kNoZone);
  t.done[2] = 1;
  EXPECT_EQ(zonebloq(0, t), 3);
  t.done[3] = 1;
  EXPECT_EQ(zonebloq(0, t), kNoZone);
  // Zone 0 blocks like any other.
  ZoneTable z0 = table({{0, 10, 0, 10, 5}, {5, 6, 5, 6, 0}});
  EXPECT_EQ(zonebloq(1, z0), 0);
}

TEST(ZoneOrder, NearestFreeZoneByItsCentre) {
  ZoneTable t = table({
      {0, 10, 0, 10, 0},     // 0: centre (5, 5)
      {90, 110, 0, 10, 0},   // 1: centre (100, 5)
      {0, 10, 90, 110, 0},   // 2: centre (5, 100)
      {140, 160, 140, 160, 0},  // 3: centre (150, 150)
  });
  for (int k = 0; k <= 3; ++k) t.blocker[static_cast<std::size_t>(k)] = kNoZone;
  // From no point, (99999, 99999): the largest coordinates.
  EXPECT_EQ(zoneproche(99999.0f, 99999.0f, t), 3);
  EXPECT_EQ(zoneproche(0.0f, 0.0f, t), 0);
  EXPECT_EQ(zoneproche(100.0f, 100.0f, t), 3);
  t.done[3] = 1;
  // (100, 100) is as far from 1 as from 2: the later wins.
  EXPECT_EQ(zoneproche(100.0f, 100.0f, t), 2);
  t.blocker[2] = 0;  // blocked by zone 0
  EXPECT_EQ(zoneproche(100.0f, 100.0f, t), 1);
  t.blocker[1] = kBlockerUnknown;  // not tested yet: not free
  EXPECT_EQ(zoneproche(100.0f, 100.0f, t), 0);
  t.done[0] = 1;
  EXPECT_EQ(zoneproche(100.0f, 100.0f, t), kNoZone);
}

}  // namespace
}  // namespace kvl::levrough
