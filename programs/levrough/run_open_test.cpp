#include "programs/levrough/run_open.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "programs/levrough/lrrdr.h"
#include "testing/box_part_model.h"
#include "testing/result_lines.h"
#include "testing/roughing_job.h"

namespace kvl::levrough {
namespace {

using testing::kBlockMarker;
using testing::kCut;
using testing::kPlunge;
using testing::kRapid;
using testing::Move;
using testing::PartBox;
using Points = std::vector<std::array<float, 2>>;

constexpr float kZ = -5.0f;         // the level
constexpr float kApproach = 0.5f;   // level -2.5 + margin 3
constexpr float kNo = 99999.0f;
// A part whose floor lies under the whole level, well below it.
const PartBox kFloor{-1000, 1000, -1000, 1000, -10};

// Open contours of one level: the test values are step width 4 (hops under
// 8 may stay at the level, the next contour within 6 follows), margin 3,
// clearance 25, entry angle 45, later passes (the links lift by -0.2).
class OpenContourCuts : public ::testing::Test {
 protected:
  OpenContourCuts() {
    v.step = 4.0f;
    v.margin = 3.0f;
    v.clearance = 25.0f;
    v.angle = 45.0f;
    v.traversal = 1;
    lrrdr = Lrrdr{};
    lrrdr.link = {2, 0, 5.0f, 1};
  }
  int add(const Points& pts, int closed = 0, int kind = 0) {
    for (const auto& p : pts) set->x[static_cast<std::size_t>(set->npts)] = p[0], set->y[static_cast<std::size_t>(set->npts++)] = p[1];
    set->end[set->ncont] = set->npts;
    set->closed[set->ncont] = closed;
    set->kind[set->ncont] = kind;
    return ++set->ncont;
  }
  void limit(const Points& pts) {
    limits.x.push_back(kNo), limits.y.push_back(kNo);
    for (const auto& p : pts) limits.x.push_back(p[0]), limits.y.push_back(p[1]);
  }
  OpenCutting cutting() const {
    OpenCutting in;
    in.unit = testing::RoughingJob::kUnit;
    in.v = &v;
    in.set = set.get();
    in.limits = &limits;
    in.zlevel = kZ;
    in.approach = kApproach;
    return in;
  }
  // Cuts from the current point (cx, cy) and gives the lines written.
  std::string cut(float x = kNo, float y = kNo) {
    cx = x, cy = y;
    cut_any = cut_open_contours(cutting(), cx, cy);
    return job.result();
  }

  testing::RoughingJob job;
  testing::BoxPartModel part;
  RunValues v;
  std::unique_ptr<ContourSet> set = std::make_unique<ContourSet>();
  LevelLimits limits;
  float cx = kNo, cy = kNo;
  bool cut_any = false;
};

// A link from the current point (px, py; none: no lift) to (x, y) at h.
std::vector<Move> link_moves(float px, float py, float x, float y, float h, bool marker = false) {
  std::vector<Move> m;
  if (px != kNo) m.push_back({px, py, h, kRapid});
  if (marker) m.push_back(kBlockMarker);
  m.insert(m.end(), {{x, y, h, kRapid}, {x, y, kApproach, kRapid}, {x, y, kZ, kPlunge}});
  return m;
}
// Links of later passes over the floor: 2 x margin above the level.
constexpr float kLater = 1.0f;

std::vector<Move> operator+(std::vector<Move> a, const std::vector<Move>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(OpenContourCuts, HopsAtTheLevelOrLinked) {
  // From (0, 7): contour 2 starts 3 away, then contour 1 5 away.
  const std::vector<Move> second{{10, 10, kZ, kCut}, {10, 5, kZ, kCut}, {0, 5, kZ, kCut}};
  const struct {
    const char* what;
    std::vector<PartBox> boxes;
    Points limit;
    int level_start;
    std::vector<Move> moves;
  } cases[] = {
      {"short clear hops stay at the level", {}, {}, 1, std::vector<Move>{{0, 10, kZ, kCut}} + second},
      // The link lifts to 2 x margin above the part (its top 0, lift -0.2).
      {"the part above the level links it", {{-1, 1, 8, 9, 0.0f}}, {}, 1, link_moves(0, 7, 0, 10, 5.8f) + second},
      {"a level-limit crossing links it", {}, {{-1, 8.5f}, {11, 8.5f}, {11, 20}, {-1, 20}, {-1, 8.5f}}, 1,
       link_moves(0, 7, 0, 10, kLater) + std::vector<Move>{{10, 10, kZ, kCut}} + link_moves(10, 10, 10, 5, kLater) +
           std::vector<Move>{{0, 5, kZ, kCut}}},
      {"the first contour after a level change is always linked", {}, {}, 0,
       link_moves(0, 7, 0, 10, kLater, true) + second},
  };
  for (const auto& c : cases) {
    set = std::make_unique<ContourSet>();
    limits = LevelLimits{};
    part.boxes = c.boxes;
    part.boxes.push_back(kFloor);
    lrrdr.link.level_start = c.level_start;
    std::fill(lrrdr.done, lrrdr.done + kMaxContours, 0);
    add({{10, 5}, {0, 5}});
    add({{0, 10}, {10, 10}});
    if (!c.limit.empty()) limit(c.limit);
    job.open_result();
    EXPECT_EQ(cut(0, 7), testing::result_lines(c.moves)) << c.what;
    EXPECT_TRUE(cut_any);
    EXPECT_EQ(lrrdr.done[0] + lrrdr.done[1], 2) << c.what;
  }
}

TEST_F(OpenContourCuts, DirectionAndTheNextContourNearTheEnd) {
  part.boxes = {kFloor};
  const struct {
    const char* what;
    int traversal;
    bool zone_mode;
    std::vector<Move> moves;
  } cases[] = {
      // The highest index first; contour 2 starts 10.8 from where contour 3
      // ends, not within 6: the highest undone follows, linked.
      {"forward", 1, false,
       link_moves(kNo, kNo, 0, 20, 25) + std::vector<Move>{{10, 20, kZ, kCut}} + link_moves(10, 20, 0, 16, kLater) +
           std::vector<Move>{{10, 16, kZ, kCut}} + link_moves(10, 16, 50, 0, kLater) +
           std::vector<Move>{{60, 0, kZ, kCut}}},
      {"reverse", 2, false,
       link_moves(kNo, kNo, 10, 20, 25) + std::vector<Move>{{0, 20, kZ, kCut}} + link_moves(0, 20, 10, 16, kLater) +
           std::vector<Move>{{0, 16, kZ, kCut}} + link_moves(0, 16, 60, 0, kLater) +
           std::vector<Move>{{50, 0, kZ, kCut}}},
      // Contour 2's nearer end lies 4 away: taken next, from that end, at
      // the level.
      {"nearer end first", 3, false,
       link_moves(kNo, kNo, 0, 20, 25) + std::vector<Move>{{10, 20, kZ, kCut}, {10, 16, kZ, kCut}, {0, 16, kZ, kCut}} +
           link_moves(0, 16, 50, 0, kLater) + std::vector<Move>{{60, 0, kZ, kCut}}},
      // Zone mode: forward and by index only; its links go to the clearance.
      {"zone mode", 3, true,
       link_moves(kNo, kNo, 0, 20, 25) + std::vector<Move>{{10, 20, kZ, kCut}} + link_moves(10, 20, 0, 16, 25) +
           std::vector<Move>{{10, 16, kZ, kCut}} + link_moves(10, 16, 50, 0, 25) + std::vector<Move>{{60, 0, kZ, kCut}}},
  };
  for (const auto& c : cases) {
    set = std::make_unique<ContourSet>();
    std::fill(lrrdr.done, lrrdr.done + kMaxContours, 0);
    v.traversal = c.traversal;
    v.zone_mode = c.zone_mode;
    lrrdr.link.zone_mode = c.zone_mode ? 1 : 0;
    add({{50, 0}, {60, 0}});
    add({{0, 16}, {10, 16}});
    add({{0, 20}, {10, 20}});
    job.open_result();
    EXPECT_EQ(cut(), testing::result_lines(c.moves)) << c.what;
  }
}

TEST_F(OpenContourCuts, Mode205CutsOnlyTheLastOpenContour) {
  v.mode205 = true;
  add({{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}}, 1);
  add({{5, 5}, {10, 5}});
  add({{5, 10}, {10, 10}});
  lrrdr.done[0] = 1;
  EXPECT_EQ(cut(), testing::result_lines({{5, 10, 25, kRapid}, {5, 10, kApproach, kRapid}, {5, 10, kZ, kPlunge},
                                          {10, 10, kZ, kCut}}));
  EXPECT_EQ(lrrdr.done[1], 1);  // marked done, not cut
}

TEST_F(OpenContourCuts, ResidualPointsNearTheSegments) {
  add({{0, 0}, {20, 0}});
  lrrdr.residuals.n = 3;
  const float rx[3] = {12, 5, 8}, ry[3] = {4, 3, 20};  // the third too far
  for (int i = 0; i < 3; ++i) lrrdr.residuals.x[i] = rx[i], lrrdr.residuals.y[i] = ry[i];
  part.boxes = {{11, 13, 1.5f, 2.5f, 0.0f}};  // the part between (12, 0) and (12, 4)
  EXPECT_EQ(cut(-3, 0), testing::result_lines({{0, 0, kZ, kCut},
                                               {5, 0, kZ, kCut},  // in their order along it
                                               {5, 3, kZ, kCut},
                                               {5, 0, kZ, kCut},
                                               {20, 0, kZ, kCut}}));
  EXPECT_EQ(lrrdr.residuals.used[1], kResidualVisited);
  EXPECT_EQ(lrrdr.residuals.used[0], kResidualFree);  // the way to it meets the part
  EXPECT_EQ(lrrdr.residuals.used[2], kResidualFree);
}

TEST_F(OpenContourCuts, PlungeHolesOnTheWayAreGoneRound) {
  add({{30, 1}, {32, 1}, {32, 3}, {30, 3}, {30, 1}}, 1);
  add({{20, 0}, {40, 0}});
  lrrdr.mark[0] = kContourHole;
  EXPECT_EQ(cut(18, 0), testing::result_lines({{20, 0, kZ, kCut},
                                               {30, 0, kZ, kCut},
                                               {30, 1, kZ, kCut},
                                               {30, 3, kZ, kCut},
                                               {32, 3, kZ, kCut},
                                               {32, 1, kZ, kCut},
                                               {30, 1, kZ, kCut},
                                               {30, 0, kZ, kCut},
                                               {40, 0, kZ, kCut}}));
  EXPECT_EQ(lrrdr.done[0], 1);
}

class LeadArcs : public OpenContourCuts {
 protected:
  LeadArcs() {
    v.zone_mode = true;
    lrrdr.link.zone_mode = 1;
  }
};

TEST_F(LeadArcs, TheArcAndWhatReplacesIt) {
  const struct {
    const char* what;
    Points contour;
    Points limit;
    bool out;
    int n;  // lead points, 0 none
    float first_x, first_y, last_x, last_y;
  } cases[] = {
      {"a quarter circle of radius 3 into the start", {{0, 0}, {20, 0}}, {}, false, 0, -3, 3, 0, 0},
      {"the mirror image out of the end", {{0, 0}, {20, 0}}, {}, true, 0, 20, 0, 23, 3},
      {"inside the limits: the start offset by 0.2",
       {{0, 0}, {20, 0}},
       {{-10, -0.1f}, {10, -0.1f}, {10, 10}, {-10, 10}, {-10, -0.1f}},
       false, 2, 0, 0.2f, 0, 0},
      {"that lead outside the limits: none", {{0, 0}, {20, 0}}, {{-10, 1}, {-1, 1}, {-1, 10}, {-10, 10}, {-10, 1}},
       false, -1, 0, 0, 0, 0},
      {"the contour near the arc's start: a short lead",
       {{0, 0}, {20, 0}, {20, -30}, {-3, -30}, {-3, 2}, {-2, 2}},
       {},
       false, 2, -0.1f, 0.2f, 0, 0},
  };
  for (const auto& c : cases) {
    set = std::make_unique<ContourSet>();
    limits = LevelLimits{};
    if (!c.limit.empty()) limit(c.limit);
    const int k = add(c.contour, 0, 1);
    const int first = set->first(k), last = set->last(k);
    const Lead lead = c.out ? build_lead(cutting(), k, last, last - 1, true) : build_lead(cutting(), k, first, first + 1, false);
    if (c.n < 0) {
      EXPECT_EQ(lead.n, 0) << c.what;
      continue;
    }
    if (c.n == 0)
      EXPECT_GT(lead.n, 10) << c.what;  // an arc sampled within 0.01
    else
      EXPECT_EQ(lead.n, c.n) << c.what;
    ASSERT_GE(lead.n, 2) << c.what;
    EXPECT_NEAR(lead.x[0], c.first_x, 1e-4f) << c.what;
    EXPECT_NEAR(lead.y[0], c.first_y, 1e-4f) << c.what;
    EXPECT_NEAR(lead.x[lead.n - 1], c.last_x, 1e-4f) << c.what;
    EXPECT_NEAR(lead.y[lead.n - 1], c.last_y, 1e-4f) << c.what;
    for (int i = 0; i < lead.n && c.n == 0; ++i) {
      const float ccx = c.out ? 20.0f : 0.0f;
      EXPECT_NEAR(std::hypot(lead.x[i] - ccx, lead.y[i] - 3.0f), 3.0f, 1e-4f) << c.what;
    }
  }
}

TEST_F(LeadArcs, RaisedLeadsWhenThePartLiesWithinTheRaise) {
  add({{0, 0}, {20, 0}}, 0, 1);
  v.raise = 1.5f;
  const std::string with_raise = cut();
  // Linked to the lead's start at level Z + 1.5, down along the arc to the
  // level at the start, the cut, then up along the lead-out to Z + 1.5.
  EXPECT_EQ(with_raise.substr(0, 3 * 38),
            testing::result_lines({{-3, 3, 25, kRapid}, {-3, 3, kApproach, kRapid}, {-3, 3, kZ + 1.5, kPlunge}}));
  const std::string cut_line = testing::result_line({20, 0, kZ, kCut});
  const std::size_t at = with_raise.find(cut_line);
  ASSERT_NE(at, std::string::npos) << with_raise;
  EXPECT_EQ(with_raise.substr(at - 38, 38), testing::result_line({0, 0, kZ, kPlunge}));
  EXPECT_EQ(with_raise.substr(with_raise.size() - 38), testing::result_line({23, 3, kZ + 1.5, kPlunge}));

  // The part in the way of the raise: the link goes to the contour start and
  // the lead-out stays at the level.
  set = std::make_unique<ContourSet>();
  add({{0, 0}, {20, 0}}, 0, 1);
  std::fill(lrrdr.done, lrrdr.done + kMaxContours, 0);
  lrrdr.link.level_start = 1;
  part.boxes = {{-4, 30, -1, 4, kZ + 2.0f}};
  job.open_result();
  const std::string blocked = cut();
  EXPECT_EQ(blocked.substr(0, 3 * 38),
            testing::result_lines({{0, 0, 25, kRapid}, {0, 0, kApproach, kRapid}, {0, 0, kZ, kPlunge}}));
  EXPECT_EQ(blocked.substr(blocked.size() - 38), testing::result_line({23, 3, kZ, kPlunge}));
}

}  // namespace
}  // namespace kvl::levrough
