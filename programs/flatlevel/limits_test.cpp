// End to end, the limits of the level pass and the stock pass's own load of
// the tool's frame: level numbers stop at 999, the point table at 49000
// records, each with a console line; a stock pass without outil<N>.mul
// stops before any file changes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testing/flatlevel_job.h"

namespace kvl::flatlevel {
namespace {

using testing::FlatEntity;
using testing::FlatJob;
using testing::flat_face;
using testing::rectangle;

constexpr int kColumns = 40;
constexpr float kPitch = 12.0f;

// Face i: a 10 x 10 square of `per_side` points a side on a grid (no face
// lies over another), at height z.
FlatEntity grid_face(int i, float z, int per_side = 1) {
  const float x0 = kPitch * static_cast<float>(i % kColumns), y0 = kPitch * static_cast<float>(i / kColumns);
  return flat_face({rectangle(x0, y0, x0 + 10, y0 + 10, z, per_side)});
}

TEST(FlatlevelLimits, LevelNumbersStopAt999WithAConsoleLine) {
  FlatJob job;
  job.put_zone("outil3.mul", testing::mul_file(0, kPitch * kColumns, 0, kPitch * kColumns));
  job.params({{3, 0.0f}});
  std::vector<FlatEntity> faces;
  for (int i = 0; i < 1001; ++i) faces.push_back(grid_face(i, 0.1f * static_cast<float>(i)));
  job.model(faces);
  const auto r = job.run("flatlevel", 600);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(" more than 999 levels: 2 lower level heights not written\n"), std::string::npos) << r.out;
  const std::string levels = job.get_tmp("level.tmp");
  EXPECT_EQ(levels.substr(0, 15), " 1 100.000000\r\n");
  EXPECT_NE(levels.find("\r\n 999 0.200000003\r\n"), std::string::npos);
  EXPECT_EQ(levels.find(" 1000 "), std::string::npos);
  EXPECT_TRUE(job.has_tmp("niv999.tmp"));
  EXPECT_FALSE(job.has_tmp("niv1000.tmp"));
  EXPECT_TRUE(job.has_tmp("stock.tmp"));
}

TEST(FlatlevelLimits, PastTheTableLimitTheEntityInProgressAndTheRestAreNotRead) {
  // 50 faces of 1001 points (a separator each): face 49 would take the
  // table from 48096 to 49098 records.
  FlatJob job;
  job.params({{3, 0.0f}});
  job.put_zone("outil3.mul", testing::mul_file(0, kPitch * kColumns, 0, kPitch * kColumns));
  std::vector<FlatEntity> faces;
  for (int i = 0; i < 50; ++i) faces.push_back(grid_face(i, static_cast<float>(i), 250));
  job.model(faces);
  const auto r = job.run("flatlevel", 600);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(" more than 49000 contour points: 2 entities not read\n"), std::string::npos) << r.out;
  const std::string levels = job.get_tmp("level.tmp");
  EXPECT_EQ(levels.substr(0, 16), " 1 47.0000000\r\n ");
  EXPECT_NE(levels.find("\r\n 48 0.00000000\r\n"), std::string::npos) << levels;
  EXPECT_FALSE(job.has_tmp("niv49.tmp"));
}

TEST(FlatlevelLimits, AStockPassWithoutTheToolFrameStopsBeforeAnyFileChanges) {
  FlatJob job;
  job.put_tmp("level.tmp", " 1 5.00000000\r\n");
  job.pass_file(1, 1, {rectangle(0, 0, 20, 20, 0)});
  job.pass_order({{1, 1, 1}, {9999, 9999, 9999}});
  job.put_tmp("stock.tmp", " 1.00000000\r\n");
  job.stock(testing::stock_block(1, 19, 1, 19, 2, 0.0f));
  ASSERT_EQ(std::remove(job.path("zone/outil3.mul").c_str()), 0);
  const std::string pass = job.get_tmp("pm1.1"), order = job.get_tmp("optimiz.tmp");
  const auto r = job.run("flatlevel");
  testing::expect_program_stop(job, r, "outil3.mul: not found");
  EXPECT_FALSE(job.has_tmp("stock.tmp"));
  EXPECT_EQ(job.get_tmp("pm1.1"), pass);
  EXPECT_EQ(job.get_tmp("optimiz.tmp"), order);
  EXPECT_EQ(job.get_tmp("level.tmp"), " 1 5.00000000\r\n");
}

}  // namespace
}  // namespace kvl::flatlevel
