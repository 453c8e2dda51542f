#include "programs/levrough/usiniv.h"

#include <gtest/gtest.h>

#include <vector>

#include "programs/levrough/level_cases.h"
#include "programs/levrough/lrrdr.h"
#include "testing/box_part_model.h"
#include "testing/result_lines.h"
#include "testing/roughing_job.h"
#include "testing/run_stop.h"

namespace kvl::levrough {
namespace {

using cases::LevelSet;
using cases::Pt;
using cases::rectangle;
using cases::reversed;
using cases::square;
using testing::kBlockMarker;
using testing::kCut;
using testing::kPlunge;
using testing::kRapid;
using testing::Move;
using testing::PartBox;

constexpr float kNone = 99999.0f;
// A part whose floor lies under the whole level, well below it.
const PartBox kFloor{-1000, 1000, -1000, 1000, -10};

std::vector<Move> operator+(std::vector<Move> a, const std::vector<Move>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The square 0..10 entered by the first-contour ramp of the test values
// (3 degrees from (0, 0), top -2.5, level -5) without a current point: the
// level's block marker, the link down to the ramp's top at (0, 7.712), the
// ramp down the side x = 0 and once round at -4.476 .. -2.904 to the
// level at (0, 0), then the lap at the level.
const std::vector<Move> kFirstSquare = {
    kBlockMarker,         {0, 7.712, 25, kRapid}, {0, 7.712, 0.5, kRapid}, {0, 7.712, -2.5, kPlunge},
    {0, 0, -2.904, kPlunge}, {10, 0, -3.428, kPlunge}, {10, 10, -3.952, kPlunge}, {0, 10, -4.476, kPlunge},
    {0, 0, -5, kPlunge},  {10, 0, -5, kCut},      {10, 10, -5, kCut},      {0, 10, -5, kCut},
    {0, 0, -5, kCut},
};

struct Place {
  float cx = kNone, cy = kNone;
  int found = 0;
};

// Machines the set with the test values (changed by `adjust`) on the
// result file and gives its lines.
template <typename Adjust>
std::string machine(const LevelSet& set, Place& run, Adjust adjust, int pass_count = 1, int mode205 = 0) {
  testing::RoughingJob job;
  set.reset_state(pass_count, mode205);
  LevelZone zone = set.zone(job.kUnit);
  zone.mode205 = mode205;
  adjust(zone);
  usiniv(zone, run.cx, run.cy, run.found);
  EXPECT_FALSE(job.has_tmp("first.tmp")) << "the entry pass is removed once used";
  return job.result();
}
std::string machine(const LevelSet& set, Place& run) {
  return machine(set, run, [](LevelZone&) {});
}

TEST(Usiniv, FarContourEnteredByARampFromItsFirstPoint) {
  testing::BoxPartModel model({kFloor});
  LevelSet set;
  set.add(square(0, 0, 10));
  set.add(square(30, 0, 10));  // 20 from the first: more than twice the step width
  Place run;
  const std::string lines = machine(set, run);
  const std::vector<Move> second = {
      // Linked at 0.7 (the part with the margin and the clearance without
      // safety Z is lower than the approach height) to the ramp's top.
      {0, 0, 0.7, kRapid},     {30, 7.712, 0.7, kRapid},   {30, 7.712, 0.5, kRapid},   {30, 7.712, -2.5, kPlunge},
      {30, 0, -2.904, kPlunge}, {40, 0, -3.428, kPlunge},  {40, 10, -3.952, kPlunge},  {30, 10, -4.476, kPlunge},
      {30, 0, -5, kPlunge},    {40, 0, -5, kCut},          {40, 10, -5, kCut},         {30, 10, -5, kCut},
      {30, 0, -5, kCut},
  };
  EXPECT_EQ(lines, testing::result_lines(kFirstSquare + second));
  EXPECT_EQ(run.cx, 30.0f);
  EXPECT_EQ(run.cy, 0.0f);
  EXPECT_EQ(lrrdr.done[0] + lrrdr.done[1], 2);
}

TEST(Usiniv, NearContourCutWithoutALink) {
  testing::BoxPartModel model({kFloor});
  LevelSet set;
  set.add(square(0, 0, 10));
  set.add(square(12, 0, 10));  // 2 from the first: within the step width + 0.1
  Place run;
  // From (0, 0) along the cut side to the foot (12, 0), then backwards
  // round the second square (the entry point (10, 0) lies outside it).
  const std::vector<Move> second = {
      {12, 0, -5, kCut}, {12, 10, -5, kCut}, {22, 10, -5, kCut}, {22, 0, -5, kCut}, {12, 0, -5, kCut}};
  EXPECT_EQ(machine(set, run), testing::result_lines(kFirstSquare + second));
}

TEST(Usiniv, NearContourLinkedWhenTheHopMeetsThePart) {
  LevelSet set;
  set.add(square(0, 0, 10));
  set.add(square(12, 0, 10));
  const std::vector<Move> second = {
      {0, 0, 8, kRapid},  {12, 0, 8, kRapid},  {12, 0, 0.5, kRapid}, {12, 0, -5, kPlunge},
      {12, 10, -5, kCut}, {22, 10, -5, kCut}, {22, 0, -5, kCut},    {12, 0, -5, kCut}};
  {
    // A boss between the squares, 0 high: the hop along y = 0 would cut it.
    testing::BoxPartModel model({kFloor, {10.5f, 11.5f, -1, 1, 0}});
    Place run;
    EXPECT_EQ(machine(set, run), testing::result_lines(kFirstSquare + second));
  }
  {
    // The hop across a level limit: the Part's own test makes it a link, to
    // the entry point on the first square.
    testing::BoxPartModel model({kFloor});
    LevelSet limited = set;
    limited.add_limit(square(10.5f, -1, 1));
    Place run;
    const std::vector<Move> linked = {
        {0, 0, 0.7, kRapid}, {10, 0, 0.7, kRapid}, {10, 0, 0.5, kRapid}, {10, 0, -5, kPlunge}, {12, 0, -5, kCut},
        {12, 10, -5, kCut},  {22, 10, -5, kCut},   {22, 0, -5, kCut},    {12, 0, -5, kCut}};
    EXPECT_EQ(machine(limited, run), testing::result_lines(kFirstSquare + linked));
  }
}

TEST(Usiniv, VerticalEntrySkipsTheFirstRampRecord) {
  testing::BoxPartModel model({kFloor});
  LevelSet set;
  set.add(square(0, 0, 10));
  set.add(square(30, 0, 10));
  Place run;
  // At 90 (89 in the ramp) the ramp's top lies 0.044 along the last side.
  // The first contour's ramp is written whole; the ramp entry of the
  // second skips its top and is linked straight to its foot at the level.
  const std::vector<Move> moves = {
      kBlockMarker,        {0, 0.044, 25, kRapid}, {0, 0.044, 0.5, kRapid}, {0, 0.044, -2.5, kPlunge},
      {0, 0, -5, kPlunge}, {10, 0, -5, kCut},      {10, 10, -5, kCut},      {0, 10, -5, kCut},
      {0, 0, -5, kCut},    {0, 0, 0.7, kRapid},    {30, 0, 0.7, kRapid},    {30, 0, 0.5, kRapid},
      {30, 0, -5, kPlunge}, {30, 0, -5, kPlunge},  {40, 0, -5, kCut},       {40, 10, -5, kCut},
      {30, 10, -5, kCut},  {30, 0, -5, kCut},
  };
  EXPECT_EQ(machine(set, run, [](LevelZone& z) { z.angle = 90; }), testing::result_lines(moves));
}

TEST(Usiniv, SingleContourRampFromTheCurrentPoint) {
  testing::BoxPartModel model({kFloor});
  LevelSet set;
  set.add(square(0, 0, 10));
  // Later passes: linked from (5, -3) at 2 x margin above the level (the
  // part is lower), with the level's block marker.
  const std::vector<Move> link = {
      {5, -3, 3.5, kRapid}, kBlockMarker, {5, 0, 3.5, kRapid}, {5, 0, 0.5, kRapid}, {5, 0, -2.5, kPlunge}};
  {
    SCOPED_TRACE("3 degrees: a ramp 47.694 long, round the contour and on to Q at (10, 2.694)");
    Place run{5, -3};
    const std::vector<Move> ramp = {
        {10, 0, -2.763, kPlunge}, {10, 10, -3.287, kPlunge}, {0, 10, -3.811, kPlunge}, {0, 0, -4.335, kPlunge},
        {10, 0, -4.859, kPlunge}, {10, 2.694, -5, kPlunge},  {10, 10, -5, kCut},       {0, 10, -5, kCut},
        {0, 0, -5, kCut},         {10, 0, -5, kCut},         {10, 2.694, -5, kCut},
    };
    EXPECT_EQ(machine(set, run, [](LevelZone&) {}, 2), testing::result_lines(link + ramp));
    EXPECT_EQ(run.cx, 10.0f);
  }
  {
    SCOPED_TRACE("90 degrees: a ramp of 0.01");
    Place run{5, -3};
    const std::vector<Move> ramp = {{5.01, 0, -5, kPlunge}, {10, 0, -5, kCut}, {10, 10, -5, kCut},
                                    {0, 10, -5, kCut},      {0, 0, -5, kCut},  {5.01, 0, -5, kCut}};
    EXPECT_EQ(machine(set, run, [](LevelZone& z) { z.angle = 90; }, 2), testing::result_lines(link + ramp));
  }
  {
    SCOPED_TRACE("first pass: a ramp from the longest side's end, not from the current point");
    Place run{5, -3};
    const std::string lines = machine(set, run, [](LevelZone&) {}, 1);
    EXPECT_EQ(lines.substr(0, testing::result_line({5, -3, 0.7, kRapid}).size()),
              testing::result_line({5, -3, 0.7, kRapid}));
    EXPECT_NE(lines.find(testing::result_line({0, 7.712, -2.5, kPlunge})), std::string::npos);
  }
  {
    SCOPED_TRACE("too low for a ramp: an entry pass from the current point");
    Place run{5, -3};
    const std::vector<Move> pass = {{5, 0, -5, kPlunge}, {0, 0, -5, kCut},  {0, 10, -5, kCut},
                                    {10, 10, -5, kCut},  {10, 0, -5, kCut}, {5, 0, -5, kCut}};
    EXPECT_EQ(machine(set, run, [](LevelZone& z) { z.ztop = -4.99f; }, 2), testing::result_lines(pass));
  }
}

TEST(Usiniv, Mode205NarrowContourCutToItsStopPoint) {
  testing::BoxPartModel model({kFloor});
  LevelSet set;
  set.add(square(0, 0, 10));
  set.add(rectangle(11, 0, 10, 0.3f));  // narrow: interior distance 0.15
  Place run;
  const std::vector<Move> narrow = {{11, 0, -5, kCut}, {11, 0.3, -5, kCut}, {21, 0.3, -5, kCut}};
  EXPECT_EQ(machine(set, run, [](LevelZone& z) { z.small = 0.01f, z.remembered = 1; }, 1, 1),
            testing::result_lines(kFirstSquare + narrow));
  EXPECT_EQ(run.cx, 21.0f);
  EXPECT_FLOAT_EQ(run.cy, 0.3f);
}

TEST(Usiniv, ResidualVisitsAndAHoleDetour) {
  testing::BoxPartModel model({kFloor});
  LevelSet set;
  set.add(square(0, 0, 10));
  set.add({{4.5f, 8.5f}, {5, 8}, {5.5f, 8.5f}, {5, 9}, {4.5f, 8.5f}}, kContourHole);  // 1 from the top side
  // 1 near the right side, 2 in the middle (no entry of its own, 4 from 1),
  // 3 near the left side.
  set.residuals = {{9, 5}, {5, 5}, {2, 5}};
  Place run;
  const std::vector<Move> moves = {
      kBlockMarker,          {0, 7.712, 25, kRapid},  {0, 7.712, 0.5, kRapid}, {0, 7.712, -2.5, kPlunge},
      {0, 0, -2.904, kPlunge}, {10, 0, -3.428, kPlunge}, {10, 10, -3.952, kPlunge}, {0, 10, -4.476, kPlunge},
      {0, 0, -5, kPlunge},   {10, 0, -5, kCut},
      // At (10, 0): the foot of 1, 1, its neighbour 2, back to 1, the foot.
      {10, 5, -5, kCut},     {9, 5, -5, kCut},        {5, 5, -5, kCut},        {9, 5, -5, kCut},
      {10, 5, -5, kCut},     {10, 10, -5, kCut},
      // Round the hole on the way along the top side.
      {5, 10, -5, kCut},     {5, 9, -5, kCut},        {5.5, 8.5, -5, kCut},    {5, 8, -5, kCut},
      {4.5, 8.5, -5, kCut},  {5, 9, -5, kCut},        {5, 10, -5, kCut},       {0, 10, -5, kCut},
      // At (0, 10): the foot of 3, 3, back to the foot.
      {0, 5, -5, kCut},      {2, 5, -5, kCut},        {0, 5, -5, kCut},        {0, 0, -5, kCut},
  };
  EXPECT_EQ(machine(set, run), testing::result_lines(moves));
  EXPECT_EQ(std::vector<int>(lrrdr.residuals.used, lrrdr.residuals.used + 3),
            (std::vector<int>{kResidualVisited, kResidualVisited, kResidualVisited}));
  EXPECT_EQ(lrrdr.done[1], 1);  // the hole, bypassed
}

TEST(Usiniv, ResidualPointsOnOneSideVisitedFromItsVertex) {
  testing::BoxPartModel model({kFloor});
  LevelSet set;
  set.add(square(0, 0, 10));
  set.residuals = {{9, 3}, {9, 7}};  // both nearest the side from (10, 0)
  Place run;
  const std::vector<Move> lap = {
      {10, 0, -5, kCut}, {10, 3, -5, kCut},  {9, 3, -5, kCut},  {10, 3, -5, kCut}, {10, 7, -5, kCut},
      {9, 7, -5, kCut},  {10, 7, -5, kCut},  {10, 10, -5, kCut}, {0, 10, -5, kCut}, {0, 0, -5, kCut}};
  std::vector<Move> moves(kFirstSquare.begin(), kFirstSquare.begin() + 9);
  EXPECT_EQ(machine(set, run), testing::result_lines(moves + lap));
  EXPECT_EQ(lrrdr.residuals.used[1], kResidualVisited);
}

TEST(Usiniv, ResidualPointOfAnEarlyStopVisitedLater) {
  testing::BoxPartModel model({kFloor});
  LevelSet set;
  set.add(square(0, 0, 10));
  set.add(square(15, 0, 1.5f));        // small: cut up to its first record only (mode 205)
  set.add(rectangle(17, 0, 2, 1.5f));  // beside it
  set.residuals = {{16.3f, 0.75f}};    // inside the small square, 0.7 from the third contour
  Place run;
  const std::vector<Move> moves = {
      {15, 0, -5, kCut},
      {17, 0, -5, kCut},   {17, 0.75, -5, kCut}, {16.3, 0.75, -5, kCut}, {17, 0.75, -5, kCut},
      {17, 1.5, -5, kCut}, {19, 1.5, -5, kCut},  {19, 0, -5, kCut},      {17, 0, -5, kCut},
  };
  EXPECT_EQ(machine(set, run, [](LevelZone& z) { z.small = 0.01f, z.remembered = 1; }, 1, 1),
            testing::result_lines(kFirstSquare + moves));
  EXPECT_EQ(lrrdr.residuals.used[0], kResidualVisited);
}

// The net sense of a common entry into contour 1 from a given entry point:
// the sense of usiniv, then that of the entry pass.
TEST(Usiniv, CommonEntrySense) {
  const std::vector<Move> forward_from_5_0 = {{10, 0, -5, kCut}, {10, 10, -5, kCut}, {0, 10, -5, kCut},
                                              {0, 0, -5, kCut},  {5, 0, -5, kCut}};
  const std::vector<Move> backward_from_5_0 = {{0, 0, -5, kCut},   {0, 10, -5, kCut}, {10, 10, -5, kCut},
                                               {10, 0, -5, kCut},  {5, 0, -5, kCut}};
  const struct {
    const char* what;
    std::vector<Pt> contour;
    Pt entry;
    int traversal;
    std::vector<Move> order;
  } cases[] = {
      {"positive contour, entry inside", square(0, 0, 10), {5, 1}, 1, forward_from_5_0},
      {"positive contour, entry outside", square(0, 0, 10), {5, -3}, 1, forward_from_5_0},
      {"negative contour, entry inside", reversed(square(0, 0, 10)), {5, 1}, 1, forward_from_5_0},
      {"negative contour, entry outside", reversed(square(0, 0, 10)), {5, -3}, 1, backward_from_5_0},
      {"positive contour, entry inside, traversal 2", square(0, 0, 10), {5, 1}, 2, backward_from_5_0},
      {"negative contour, entry outside, traversal 2", reversed(square(0, 0, 10)), {5, -3}, 2, forward_from_5_0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::BoxPartModel model({kFloor});
    LevelSet set;
    set.add(c.contour);
    Place run;
    const std::vector<Move> link = {kBlockMarker, {c.entry.x, c.entry.y, 25, kRapid},
                                    {c.entry.x, c.entry.y, 0.5, kRapid}, {c.entry.x, c.entry.y, -5, kPlunge},
                                    {5, 0, -5, kCut}};
    EXPECT_EQ(machine(set, run, [&](LevelZone& z) { z.ex = c.entry.x, z.ey = c.entry.y, z.traversal = c.traversal; }),
              testing::result_lines(link + c.order));
  }
}

TEST(Usiniv, NoContoursNoMoves) {
  testing::BoxPartModel model({kFloor});
  LevelSet set;
  Place run{5, -3};
  EXPECT_EQ(machine(set, run), "");
  EXPECT_EQ(run.cx, 5.0f);
}

TEST(Usiniv, BadContourTableStops) {
  testing::RoughingJob job;
  LevelSet set;
  set.add(square(0, 0, 10));
  set.end[0] = 6;  // past the points
  testing::expect_run_stop(
      job.job(),
      [&] {
        set.reset_state();
        Place run;
        usiniv(set.zone(job.kUnit), run.cx, run.cy, run.found);
      },
      "usiniv: bad contour table");
}

}  // namespace
}  // namespace kvl::levrough
