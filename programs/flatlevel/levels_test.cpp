// The levels of the level pass: contours of the point table, the distinct
// heights in table order and the collection of a level's contours.
#include "programs/flatlevel/levels.h"

#include <gtest/gtest.h>

#include <vector>

namespace kvl::flatlevel {
namespace {

constexpr float B = kBreak;

struct Shape {
  float entity;
  std::vector<std::vector<float>> points;  // x, y, z
};

// The point table of the contours: a separator before each.
FlatContours table_of(const std::vector<Shape>& shapes) {
  FlatContours t;
  for (const Shape& s : shapes) {
    t.points.push_back({B, B, B, s.entity});
    for (const auto& p : s.points) t.points.push_back({p.at(0), p.at(1), p.at(2), s.entity});
  }
  return t;
}

// A square contour of 5 points with its corner at (x, y), side 1, height z.
Shape square(float entity, float x, float y, float z) {
  return {entity, {{x, y, z}, {x + 1, y, z}, {x + 1, y + 1, z}, {x, y + 1, z}, {x, y, z}}};
}

TEST(Levels, TheTableSplitsAtSeparatorsIntoAtMostTenThousandContours) {
  const FlatContours t = table_of({square(10, 0, 0, 1), {11, {{5, 5, 2}}}, square(12, 0, 0, 3)});
  std::vector<Contour> c;
  ASSERT_TRUE(split_contours(t, c));
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[1].first, 7);
  EXPECT_EQ(c[1].last, 7);
  EXPECT_EQ(c[1].entity, 11.0f);
  EXPECT_EQ(c[2].height, 3.0f);

  for (const int n : {10000, 10001}) {
    std::vector<Shape> dots;
    for (int i = 0; i < n; ++i) dots.push_back({10, {{0, 0, 1}}});
    EXPECT_EQ(split_contours(table_of(dots), c), n == 10000) << n;
  }
}

TEST(Levels, AHeightIsNewUnlessOneTakenLiesCloserThanTheGap) {
  struct Case {
    std::vector<float> heights;
    std::vector<float> levels;
  };
  for (const Case& c : {Case{{0, 0.04f}, {0}}, Case{{0, 0.06f}, {0, 0.06f}}, Case{{0, 0.04f, 0.08f}, {0, 0.08f}},
                        Case{{0.04f, 0, 0.08f}, {0.04f}}, Case{{5, -3, 5.049f, 2}, {-3, 2, 5}}}) {
    std::vector<Contour> contours;
    for (float h : c.heights) contours.push_back({0, 0, h, 10});
    EXPECT_EQ(level_heights(contours), c.levels);
  }
}

TEST(Levels, ALevelTakesTheContoursWithinReachInsideTheBoundary) {
  // Heights 1, 1.05 (within reach, inclusive) and 1.06 (beyond it); the
  // last contour of height 1 pokes out of the boundary.
  const FlatContours t = table_of({square(10, 0, 0, 1), square(11, 2, 0, 1.05f), square(12, 4, 0, 1.06f),
                                   square(13, 9.5f, 0, 1)});
  std::vector<Contour> contours;
  ASSERT_TRUE(split_contours(t, contours));
  LevelCollector collector(t, contours);
  LoopList boundary;
  for (const auto& [x, y] : std::vector<std::pair<float, float>>{{-1, -1}, {10, -1}, {10, 10}, {-1, 10}, {-1, -1}})
    boundary.push(x, y);
  LevelSet set;
  collector.collect(1.0f, boundary, set);
  EXPECT_EQ(set.entity, (std::vector<float>{10, 11}));
  EXPECT_EQ(set.ends, (std::vector<int>{5, 10}));
  // Used contours, the one outside included, are not taken again.
  collector.collect(1.06f, boundary, set);
  EXPECT_EQ(set.entity, (std::vector<float>{12}));
  collector.collect(1.0f, LoopList{}, set);
  EXPECT_TRUE(set.entity.empty());
  EXPECT_EQ(collector.left_out(), 0);
}

TEST(Levels, AFullLevelTakesNoContourPartWayAndCountsWhatNoLevelTook) {
  // 1000 contours of 5 points at height 1: 999 fit.
  std::vector<Shape> shapes;
  for (int i = 0; i < 1000; ++i) shapes.push_back(square(static_cast<float>(10 + i), 0, 0, 1));
  // Then at height 2 two contours of 6000 points: the second would pass
  // 10000 points.
  for (int k = 0; k < 2; ++k) {
    Shape big{static_cast<float>(2000 + k), {}};
    for (int i = 0; i < 6000; ++i) big.points.push_back({static_cast<float>(i), 0, 2});
    shapes.push_back(big);
  }
  const FlatContours t = table_of(shapes);
  std::vector<Contour> contours;
  ASSERT_TRUE(split_contours(t, contours));
  LevelCollector collector(t, contours);
  LevelSet set;
  collector.collect(2.0f, LoopList{}, set);
  EXPECT_EQ(set.point_count(), 6000);
  collector.collect(1.0f, LoopList{}, set);
  EXPECT_EQ(set.contour_count(), 999);
  EXPECT_EQ(set.entity.back(), 1008.0f);
  EXPECT_EQ(collector.left_out(), 2);
  // A level within reach of what was left takes it.
  collector.collect(1.04f, LoopList{}, set);
  EXPECT_EQ(set.entity, (std::vector<float>{1009}));
  EXPECT_EQ(collector.left_out(), 1);
}

}  // namespace
}  // namespace kvl::flatlevel
