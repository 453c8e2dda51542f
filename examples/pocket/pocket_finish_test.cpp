// The finishing inputs of the example job, and contchain and bandsweep run
// on them.
#include "examples/pocket/pocket_finish.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "examples/pocket/pocket_job.h"
#include "examples/pocket/pocket_test_job.h"
#include "testing/framed_file.h"
#include "testing/levrough_job.h"

namespace kvl::examples {
namespace {

// Sixteen bytes without padding, the size of one direct record, so whole files can be copied onto
// an array of these. In the contchain points the fourth word is 0; in kvlfin.res it holds the
// move's code.
struct Point4 {
  float x, y, z;
  std::int32_t code;
};

// Record n of the file ends up at index n - 1, with the header at index 0. The division drops an
// incomplete record at the end.
std::vector<Point4> direct_points(const std::string& bytes) {
  std::vector<Point4> out(bytes.size() / 16);
  std::memcpy(out.data(), bytes.data(), out.size() * 16);
  return out;
}

// The round boss is probed 0.1 either side of x = 122, on the line y = 50. A facet vertex lies
// exactly there (110 + 12), so the circle and the faceted outline agree at that spot.
TEST(PocketFinish, PartHeightFollowsThePart) {
  const PocketTables t = pocket_example();
  struct Case {
    float x, y, z;
  } const cases[] = {
      {5, 50, 0},      // the block's rim
      {20, 20, -15},   // the pocket floor
      {55, 50, 0},     // the square boss
      {110, 50, -6},   // the round boss's centre
      {121.9f, 50, -6},  // just inside its wall
      {122.1f, 50, -15}, // just outside
      {150, 90, -15},  // the pocket's corner is in the pocket
  };
  for (const Case& c : cases) EXPECT_EQ(part_height(t, c.x, c.y), c.z) << c.x << " " << c.y;
}

TEST(PocketFinish, PiecesCoverThePointRecordsInOrder) {
  const PocketTables t = pocket_example();
  const std::vector<Point4> pts = direct_points(contchain_points(t));
  std::istringstream tab(contchain_pieces(t));
  // The first piece starts at record 2 because record 1 is the header.
  int first = 0, last = 0, level = 0, dir = 0, expected_first = 2, pieces = 0, prev_level = 1;
  while (tab >> first >> last >> level >> dir) {
    EXPECT_EQ(first, expected_first);
    EXPECT_GT(last, first);
    EXPECT_GE(level, prev_level);
    EXPECT_EQ(dir, 1);
    // A closed contour: its last point is its first.
    EXPECT_EQ(pts[first - 1].x, pts[last - 1].x);
    EXPECT_EQ(pts[first - 1].y, pts[last - 1].y);
    EXPECT_EQ(pts[first - 1].z, level_z(t, t.roughing.depths[level - 1]));
    // The next piece has to start at the record right after this one, which rules out gaps and
    // overlaps.
    expected_first = last + 1, prev_level = level, ++pieces;
  }
  // After the loop this is the last piece's end, so points that belong to no piece make it fail.
  EXPECT_EQ(static_cast<std::size_t>(expected_first - 1), pts.size());
  EXPECT_EQ(prev_level, static_cast<int>(t.roughing.depths.size()));
  // Each level has at least the pocket's contour and the square boss's. The round boss joins from
  // the fourth depth on, which gives 3 * 2 + 4 * 3 = 18 pieces for 7 levels.
  EXPECT_GT(pieces, static_cast<int>(t.roughing.depths.size()));
}

TEST(PocketFinish, ProfilesAreSectionsAcrossTheBlock) {
  const PocketTables t = pocket_example();
  const auto recs = testing::read_framed_words(bandsweep_profiles(t));
  ASSERT_FALSE(recs.empty());
  EXPECT_EQ(recs[0].size(), 2u);
  int sections = 0;
  // Start values beyond any height of the part, so the first point replaces both.
  float lowest = 1e9f, highest = -1e9f;
  for (std::size_t i = 1; i < recs.size(); ++i) {
    // The copy below reads three words, so a shorter record has to stop the test here.
    ASSERT_EQ(recs[i].size(), 3u);
    float p[3];
    std::memcpy(p, recs[i].data(), sizeof p);
    if (p[0] >= 99990.0f) {
      ++sections;
      continue;
    }
    EXPECT_EQ(p[2], part_height(t, p[0], p[1]));
    lowest = std::min(lowest, p[2]), highest = std::max(highest, p[2]);
  }
  EXPECT_EQ(sections, 65);  // 0 to 160 every 2.5
  // Reaching both extremes shows that the sections cross the pocket floor as well as the block
  // top; the per-point check alone would also pass for sections along the rim.
  EXPECT_EQ(lowest, t.part.floor);
  EXPECT_EQ(highest, t.part.block_top);
}

class PocketFinishJob : public ::testing::Test {
 protected:
  void SetUp() override { build_pocket_job(job, tables, true); }
  const PocketTables tables = pocket_example();
  testing::LevroughJob job;
};

TEST_F(PocketFinishJob, ContchainWritesOnePlanALevel) {
  const testing::ChildResult r = job.run(testing::program_path("contchain"));
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Chaining the contours of each level  1"), std::string::npos) << r.out;
  const int levels = static_cast<int>(tables.roughing.depths.size());
  for (int n = 1; n <= levels; ++n) {
    const std::string plan = "plan" + std::to_string(n) + ".tmp";
    ASSERT_TRUE(job.has_tmp(plan)) << plan;
    EXPECT_FALSE(testing::read_framed_words(job.tmp_file(plan)).empty()) << plan;
  }
  // A plan numbered one past the last level (plan8.tmp for the seven depths) would mean that a
  // level was split.
  EXPECT_FALSE(job.has_tmp("plan" + std::to_string(levels + 1) + ".tmp"));
  EXPECT_FALSE(job.has_tmp("erreur.tmp"));
}

TEST_F(PocketFinishJob, BandsweepCutsWithinThePartsHeights) {
  const testing::ChildResult r = job.run(testing::program_path("bandsweep"));
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Finishing bands, one-way passes"), std::string::npos) << r.out;
  const std::vector<Point4> res = direct_points(job.tmp_file("kvlfin.res"));
  int cuts = 0;
  for (std::size_t i = 1; i < res.size(); ++i) {
    // Only records with the cutting code are held to the part's heights; other moves may run above
    // the block.
    if (res[i].code != -1003) continue;
    ++cuts;
    EXPECT_GE(res[i].z, tables.part.floor - 0.001f) << i;
    EXPECT_LE(res[i].z, tables.part.block_top + 0.001f) << i;
  }
  // Guards against an empty pass: without cuts the height checks in the loop would never run.
  EXPECT_GT(cuts, 1000);
  EXPECT_FALSE(job.tmp_file("kvlfin.tab").empty());
  EXPECT_FALSE(job.has_tmp("erreur.tmp"));
}

}  // namespace
}  // namespace kvl::examples
