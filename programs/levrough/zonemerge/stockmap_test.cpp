#include "programs/levrough/zonemerge/stockmap.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "programs/levrough/zonemerge/merge_job.h"
#include "testing/part_model.h"
#include "testing/stock_sections.h"
#include "zmap/zbuf3.h"

namespace kvl::levrough {
namespace {

using testing::StockSection;

class StockMapTest : public ::testing::Test {
 protected:
  // Runs the body in a child bound to the job (the map is process-wide);
  // its failed expectations fail the test.
  void in_child(const std::function<void()>& body) const {
    const testing::ChildResult r = job.job().run([&] {
      body();
      return ::testing::Test::HasFailure() ? 1 : 0;
    });
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  }
  static float height_at(float x, float y) {
    float z = 0.0f;
    zmap::kf3_zmax_disc(x, y, 0.1f, z);
    return z;
  }
  static StockSetup setup(float b = 1.0f) { return {7, 2.0f, 0.0f, b}; }

  MergeJob job;
};

TEST_F(StockMapTest, RaisedAlongTheSectionsOverTheirBox) {
  // No part model: the grid lies over the sections' box [0, 10] x [0, 10]
  // widened by 10 b = 10, 10 below their lowest point (5).
  std::vector<StockSection> x = testing::stock_block(0, 10, 0, 10, 2, 5);
  x[2].points[2].z = 8;  // (4, 4) stands higher
  job.put_stock("brutx.bin", x);
  job.put_stock("bruty.bin", testing::stock_block(0, 10, 0, 10, 2, 5));
  in_child([] {
    StockMap map;
    ASSERT_TRUE(build_stock_map(setup(), map).is_done());
    EXPECT_TRUE(map.on);
    EXPECT_NE(map.tool, 0);
    EXPECT_EQ(map.radius, 2.0f);
    EXPECT_EQ(height_at(8, 8), 5.0f);
    EXPECT_EQ(height_at(4, 4), 8.0f);
    EXPECT_EQ(height_at(17, 17), -5.0f);  // inside the grid, no stock
    EXPECT_EQ(height_at(40, 40), -99999.0f);  // outside it
    // The corridor of a hop over the stock, then after a cut along it
    // through the high point.
    EXPECT_EQ(stock_along(map, -5, 4, 15, 4), 8.0f);
    stock_cut(map, -5, 4, -10, 15, 4, -10);
    EXPECT_LT(stock_along(map, -5, 4, 15, 4), 8.0f);
    EXPECT_EQ(stock_along(map, -5, 16, 15, 16), -5.0f);  // beside the stock
  });
}

TEST_F(StockMapTest, OverThePartBoxWhenTheModelHasPoints) {
  // A part face over [0, 10] x [0, 10] at -20: the grid spans [-10, 20] and
  // starts at -30; a section beyond it raises nothing.
  testing::ModelFace face;
  face.loops = {{{0, 0, -20}, {10, 0, -20}, {10, 10, -20}, {0, 10, -20}}};
  testing::write_part_model(job.job().zone(), {face});
  job.put_stock("brutx.bin", {{5, {{0, 5}, {10, 5}}}, {50, {{0, 5}, {10, 5}}}});
  in_child([] {
    StockMap map;
    ASSERT_TRUE(build_stock_map(setup(), map).is_done());
    EXPECT_TRUE(map.on);
    EXPECT_EQ(height_at(5, 5), 5.0f);
    EXPECT_EQ(height_at(15, 5), -30.0f);
    EXPECT_EQ(height_at(50, 5), -99999.0f);
  });
}

TEST_F(StockMapTest, NoStockFileNoMap) {
  in_child([] {
    StockMap map;
    ASSERT_TRUE(build_stock_map(setup(), map).is_done());
    EXPECT_FALSE(map.on);
    float step = -1.0f;
    zmap::kf3_grid_step(step);
    EXPECT_EQ(step, 0.0f);  // no grid was made
  });
}

TEST_F(StockMapTest, SectionsWithoutPointsAndNoPartGiveNoMap) {
  job.put_stock("brutx.bin", {{5, {}}, {7, {}}});
  in_child([] {
    StockMap map;
    ASSERT_TRUE(build_stock_map(setup(), map).is_done());
    EXPECT_FALSE(map.on);
  });
}

TEST_F(StockMapTest, ARiseBeyondBeliefRaisesAtItsTop) {
  // A damaged height between two ordinary ones: read at once, the map raised
  // at the top along the plan of both segments.
  job.put_stock("brutx.bin", {{4, {{0, 0}, {6, 3e9f}, {12, 0}}}});
  in_child([] {
    StockMap map;
    ASSERT_TRUE(build_stock_map(setup(), map).is_done());
    EXPECT_EQ(height_at(4, 1), 3e9f);
    EXPECT_EQ(height_at(4, 11), 3e9f);
  });
}

TEST_F(StockMapTest, TorusCutterAndNoCutter) {
  job.put_stock("brutx.bin", {{4, {{0, 0}, {6, 0}}}});
  in_child([] {
    StockMap map;
    ASSERT_TRUE(build_stock_map({7, 1.0f, 3.0f, 1.0f}, map).is_done());
    float a = 0, b = 0, tol = 0;
    zmap::kf3_tool_dims(map.tool, a, b, tol);
    EXPECT_EQ(a, 1.0f);  // corner radius parameter 3
    EXPECT_EQ(b, 3.0f);  // radius R = max(parameter 3, parameter 4)
    EXPECT_EQ(tol, 0.7f);
    EXPECT_EQ(map.radius, 3.0f);
  });
  in_child([] {
    StockMap map;
    ASSERT_TRUE(build_stock_map({7, 0.7f, 0.0f, 1.0f}, map).is_done());
    EXPECT_TRUE(map.on);
    EXPECT_EQ(map.tool, 0);
    const float before = height_at(4, 3);
    stock_cut(map, 4, 0, -10, 4, 6, -10);  // nothing without cutter
    EXPECT_EQ(height_at(4, 3), before);
  });
}

}  // namespace
}  // namespace kvl::levrough
