/*
 * Runs levpocket's link over a flat part model and compares the moves written, the stay result and
 * the shared state left behind. Each case starts from a new job and a reset lvp, because the link
 * both reads and changes that global state.
 */
#include "programs/levpocket/liaison.h"

#include <gtest/gtest.h>

#include <vector>

#include "programs/levpocket/lvpstate.h"
#include "testing/box_part_model.h"
#include "testing/result_lines.h"
#include "testing/roughing_job.h"

namespace kvl::levpocket {
namespace {

using testing::kBlockMarker;
using testing::kPlunge;
using testing::kRapid;
using testing::Move;

// T = 25, C = 3, level -5, approach 0.5, rdata(18) = 5, a floor at -8.
std::string link(const testing::RoughingJob& job, float cx, float cy, float tx, float ty, float angle, int& stay) {
  liaison(job.kUnit, cx, cy, tx, ty, 25.0f, 3.0f, -5.0f, 25.0f, 0.5f, -1001, -1002, angle, stay);
  return job.result();
}

TEST(LevpocketLiaison, TheLinkRulesOnLevpocketsState) {
  testing::BoxPartModel model({{-1000, 1000, -1000, 1000, -8}});
  const struct {
    const char* what;
    int group_counter, level_flag, zone_mode;
    float angle;
    std::vector<Move> moves;
    int stay, level_flag_after;
  } cases[] = {
      {"first record of a group, first link of the level: lifted over the part by rdata(18), with the block marker",
       1, 0, 0, 3,
       {{0, 0, 0.7, kRapid}, kBlockMarker, {5, 0, 0.7, kRapid}, {5, 0, 0.5, kRapid}, {5, 0, -5, kPlunge}}, 0, 1},
      {"zone mode is never levpocket's: the part is still queried", 1, 1, 1, 3,
       {{0, 0, 0.7, kRapid}, {5, 0, 0.7, kRapid}, {5, 0, 0.5, kRapid}, {5, 0, -5, kPlunge}}, 0, 1},
      {"later records of the group: 2 x C above the part or the level", 2, 1, 0, 90,
       {{0, 0, 1.0, kRapid}, {5, 0, 1.0, kRapid}, {5, 0, 0.5, kRapid}, {5, 0, -5, kPlunge}}, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::RoughingJob job;
    lvp = LvpState{};
    // The order here is group counter, zone mode, clearance, level flag, which differs from the
    // order of the case table. The level flag starts at 0 in the first case alone, the one that
    // expects a block marker.
    lvp.link = {c.group_counter, c.zone_mode, 5.0f, c.level_flag};
    // 9 is neither expected outcome, so the check on stay shows that the link set it.
    int stay = 9;
    EXPECT_EQ(link(job, 0, 0, 5, 0, c.angle, stay), testing::result_lines(c.moves));
    EXPECT_EQ(stay, c.stay);
    EXPECT_EQ(lvp.link.level_start, c.level_flag_after);
    // Matters for the second case, which starts with zone mode 1.
    EXPECT_EQ(lvp.link.zone_mode, 0);
  }
  {
    SCOPED_TRACE("a short hop over no part on a later record stays at the level");
    testing::RoughingJob job;
    lvp = LvpState{};
    lvp.link = {2, 0, 5.0f, 1};
    int stay = 9;
    // An empty result means no move was written, and stay = 1 tells the caller so.
    EXPECT_EQ(link(job, 0, 0, 0.5f, 0, 3, stay), "");
    EXPECT_EQ(stay, 1);
  }
}

}  // namespace
}  // namespace kvl::levpocket
