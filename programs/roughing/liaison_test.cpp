/*
 * Checks the links move by move: run_case sends one case of a table through liaison or liaisonz
 * over a part built of boxes, then compares the stay flag, the count of part queries and the
 * written result. Its state starts with the level-start flag set, so no block marker mixes with
 * the heights. The second test passes one state through four links to follow that flag from link
 * to link.
 */
#include "programs/roughing/liaison.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/box_part_model.h"
#include "testing/result_lines.h"
#include "testing/roughing_job.h"

namespace kvl::levrough {
namespace {

using testing::kBlockMarker;
using testing::kPlunge;
using testing::kRapid;
using testing::Move;
using testing::PartBox;

// With these values level + margin is -2, the least link height, and 2 x margin + level is 1, the
// height of later links over a low part.
constexpr float kClearance = 25, kMargin = 3, kLevel = -5, kBare = 5;
// Above the limit of 99990, so a link from here has no current point.
constexpr float kNone = 99999;

// A floor under the whole test area, below the level, and a boss on it.
const PartBox kFloor{-1000, 1000, -1000, 1000, -8};
// Lies midway on a hop from x = 0 to 10, clear of both ends, so only heights taken along the hop
// find it.
const PartBox kBoss{4, 6, -1, 1, 0};

struct Case {
  const char* what;
  float cx, cy, tx, ty;
  int zone_mode, pass_count;
  std::vector<PartBox> part;
  float angle, approach;
  std::vector<Move> moves;
  // queries is the expected count of projpts calls: 0 where the link clearance is used directly or
  // the hop is too short.
  int stay, queries;
  // Null runs liaison; a pointer runs liaisonz with that minimum.
  const float* zmin = nullptr;
};

void run_case(const Case& c) {
  SCOPED_TRACE(c.what);
  testing::RoughingJob job;
  testing::BoxPartModel model(c.part);
  LinkState state{c.pass_count, c.zone_mode, kBare, 1};
  // Neither 0 nor 1, so a link that leaves the flag untouched fails the comparison below.
  int stay = 9;
  if (c.zmin != nullptr)
    liaisonz(job.kUnit, c.cx, c.cy, c.tx, c.ty, kClearance, kMargin, kLevel, kClearance, c.approach, -1001, -1002,
             c.angle, *c.zmin, state, stay);
  else
    liaison(job.kUnit, c.cx, c.cy, c.tx, c.ty, kClearance, kMargin, kLevel, kClearance, c.approach, -1001, -1002,
            c.angle, state, stay);
  EXPECT_EQ(stay, c.stay);
  EXPECT_EQ(model.projpts_calls, c.queries);
  EXPECT_EQ(job.result(), testing::result_lines(c.moves));
}

TEST(Liaison, LinkHeights) {
  static const float kHigh = 12;
  // First pass over the floor: -8 + 3 + 5 = 0. Later passes: -8 - 0.2 lies below the level, so 6 -
  // 5 = 1; over the boss 6 + (0 - 0.2) = 5.8. The low part gives -30 + 3 + 5 = -22, raised to -2;
  // the approach height of -2 reaches that, hence -1.8.
  const Case cases[] = {
      {"no current point: at the link clearance, no query", kNone, kNone, 10, 0, 0, 1, {kFloor}, 3, -2,
       {{10, 0, 25, kRapid}, {10, 0, -2, kRapid}, {10, 0, -5, kPlunge}}, 0, 0},
      {"a hop below 0.01 writes nothing", 0, 0, 0.005f, 0.005f, 0, 2, {kFloor}, 3, -2, {}, 0, 0},
      {"a hop of 600: link clearance, no query", 0, 0, 600, 0, 0, 1, {kFloor}, 3, -2,
       {{0, 0, 25, kRapid}, {600, 0, 25, kRapid}, {600, 0, -2, kRapid}, {600, 0, -5, kPlunge}}, 0, 0},
      {"zone mode, a hop above 1: link clearance, no query", 0, 0, 2, 0, 1, 2, {kFloor}, 3, -2,
       {{0, 0, 25, kRapid}, {2, 0, 25, kRapid}, {2, 0, -2, kRapid}, {2, 0, -5, kPlunge}}, 0, 0},
      {"first passes: part height with the margin + the clearance without safety Z", 0, 0, 10, 0, 0, 1, {kFloor}, 3,
       -2, {{0, 0, 0, kRapid}, {10, 0, 0, kRapid}, {10, 0, -2, kRapid}, {10, 0, -5, kPlunge}}, 0, 1},
      {"first passes over no part: the default height, capped at the link clearance", 0, 0, 10, 0, 0, 1, {}, 3, -2,
       {{0, 0, 25, kRapid}, {10, 0, 25, kRapid}, {10, 0, -2, kRapid}, {10, 0, -5, kPlunge}}, 0, 1},
      {"later passes, short hop over a low part: stay at the level", 0, 0, 0.5f, 0, 0, 2, {kFloor}, 3, -2, {}, 1, 1},
      {"the same at angle 90: a link", 0, 0, 0.5f, 0, 0, 2, {kFloor}, 90, -2,
       {{0, 0, 1, kRapid}, {0.5, 0, 1, kRapid}, {0.5, 0, -2, kRapid}, {0.5, 0, -5, kPlunge}}, 0, 1},
      {"the same at angle 0: a link", 0, 0, 0.5f, 0, 0, 2, {kFloor}, 0, -2,
       {{0, 0, 1, kRapid}, {0.5, 0, 1, kRapid}, {0.5, 0, -2, kRapid}, {0.5, 0, -5, kPlunge}}, 0, 1},
      {"later passes over a boss: 2 x margin above it, lift margin -0.2", 0, 0, 10, 0, 0, 2, {kFloor, kBoss}, 3, -2,
       {{0, 0, 5.8, kRapid}, {10, 0, 5.8, kRapid}, {10, 0, -2, kRapid}, {10, 0, -5, kPlunge}}, 0, 1},
      {"approach height reaching h: 0.2 above it", 0, 0, 10, 0, 0, 2, {kFloor}, 3, 10,
       {{0, 0, 10.2, kRapid}, {10, 0, 10.2, kRapid}, {10, 0, 10, kRapid}, {10, 0, -5, kPlunge}}, 0, 1},
      {"low part: raised to level + margin, then above the approach", 0, 0, 10, 0, 0, 1, {{-100, 100, -100, 100, -30}},
       3, -2, {{0, 0, -1.8, kRapid}, {10, 0, -1.8, kRapid}, {10, 0, -2, kRapid}, {10, 0, -5, kPlunge}}, 0, 1},
      {"liaisonz: raised to its minimum last", 0, 0, 0.5f, 0, 0, 2, {kFloor}, 90, -2,
       {{0, 0, 12, kRapid}, {0.5, 0, 12, kRapid}, {0.5, 0, -2, kRapid}, {0.5, 0, -5, kPlunge}}, 0, 1, &kHigh},
  };
  for (const Case& c : cases) run_case(c);
}

TEST(Liaison, FirstLinkOfALevelWritesTheBlockMarker) {
  testing::RoughingJob job;
  testing::BoxPartModel model({kFloor});
  LinkState state{2, 0, kBare, 0};
  int stay;
  liaison(job.kUnit, kNone, kNone, 10, 0, kClearance, kMargin, kLevel, kClearance, -2, -1001, -1002, 3, state, stay);
  EXPECT_EQ(state.level_start, 1);
  liaison(job.kUnit, 10, 0, 20, 0, kClearance, kMargin, kLevel, kClearance, -2, -1001, -1002, 3, state, stay);
  // A hop that writes nothing leaves the flag for the next link.
  state.level_start = 0;
  liaison(job.kUnit, 20, 0, 20, 0, kClearance, kMargin, kLevel, kClearance, -2, -1001, -1002, 3, state, stay);
  EXPECT_EQ(state.level_start, 0);
  liaison(job.kUnit, 20, 0, 30, 0, kClearance, kMargin, kLevel, kClearance, -2, -1001, -1002, 3, state, stay);
  // The first link has no current point and opens with its marker; the second marker follows the
  // lift at (20, 0), because that link has one.
  const std::vector<Move> moves = {
      kBlockMarker,          {10, 0, 25, kRapid},   {10, 0, -2, kRapid},   {10, 0, -5, kPlunge},
      {10, 0, 1, kRapid},    {20, 0, 1, kRapid},    {20, 0, -2, kRapid},   {20, 0, -5, kPlunge},
      {20, 0, 1, kRapid},    kBlockMarker,          {30, 0, 1, kRapid},    {30, 0, -2, kRapid},
      {30, 0, -5, kPlunge},
  };
  EXPECT_EQ(job.result(), testing::result_lines(moves));
}

}  // namespace
}  // namespace kvl::levrough
