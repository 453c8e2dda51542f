#include "programs/levpocket/usiniv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "programs/levpocket/lvpstate.h"
#include "programs/levpocket/zone_cases.h"
#include "testing/box_part_model.h"
#include "testing/framed_file.h"
#include "testing/result_lines.h"
#include "testing/roughing_job.h"
#include "testing/run_stop.h"

namespace kvl::levpocket {
namespace {

using cases::Pt;
using cases::rectangle;
using cases::square;
using cases::ZoneSet;
using testing::kBlockMarker;
using testing::kCut;
using testing::kPlunge;
using testing::kRapid;
using testing::Move;
using testing::PartBox;

constexpr float kNone = 99999.0f;
constexpr float kLevel = -99999.0f;  // z of a first.tmp point cut at the level
const PartBox kFloor{-1000, 1000, -1000, 1000, -10};

struct Rec {
  float x, y, z;
  bool operator==(const Rec&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rec& r) { return os << "(" << r.x << ", " << r.y << ", " << r.z << ")"; }
using Pass = std::vector<Rec>;

// The entry passes of a call, as first.tmp held them round by round.
struct Passes {
  std::vector<Pass> rounds;
  explicit Passes(const testing::RoughingJob& job) {
    set_entry_observer([this, &job] {
      Pass pass;
      for (const auto& r : job.tmp_floats("first.tmp")) pass.push_back({r.at(0), r.at(1), r.at(2)});
      rounds.push_back(pass);
    });
  }
  ~Passes() { set_entry_observer({}); }
  Passes(const Passes&) = delete;
  Passes& operator=(const Passes&) = delete;
};

Pass at_level(const std::vector<Pt>& pts) {
  Pass p;
  for (const Pt& q : pts) p.push_back({q.x, q.y, kLevel});
  return p;
}

std::vector<Move> cuts(const std::vector<Pt>& pts) {
  std::vector<Move> m;
  for (const Pt& q : pts) m.push_back({q.x, q.y, -5, kCut});
  return m;
}

std::vector<Move> operator+(std::vector<Move> a, const std::vector<Move>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Place {
  float cx = kNone, cy = kNone;
};

// Machines the set with the test values (changed by `adjust`) and gives
// the result file's bytes.
template <typename Adjust>
std::string machine(const testing::RoughingJob& job, const ZoneSet& set, Place& at, Adjust adjust) {
  set.reset_state();
  PocketZone zone = set.zone(job.kUnit);
  adjust(zone);
  usiniv(zone, at.cx, at.cy);
  EXPECT_FALSE(job.has_tmp("first.tmp")) << "the entry pass is removed once used";
  return job.result();
}

// A pocket 0..40 (the zone's outer group) with rings 4..36 and 16..24
// inside it, entered from the plunge point (2, 2).
ZoneSet rings() {
  ZoneSet s;
  s.add(square(0, 0, 40));
  s.add(square(4, 4, 32));
  s.add(square(16, 16, 8));
  s.groups = 1;
  return s;
}

TEST(Usiniv, NearestFirstWithAndWithoutALink) {
  testing::BoxPartModel model({kFloor});
  testing::RoughingJob job;
  const Passes passes(job);
  Place at;
  const std::string lines = machine(job, rings(), at, [](PocketZone& z) { z.px = 2, z.py = 2; });

  // 1: contour 1, the plunge point nearest (its left side's foot, the later
  // of two equal ones), turning as it does (the point lies inside it).
  // 2: the ring, 4.47 from where the tool stands: from the nearest point of
  // contour 1 to its corner, (0, 4), and round it backwards (that point
  // lies outside it); the hop back to (0, 2) stays in the zone and comes
  // from the contour just cut: no link.
  // 3: the inner ring, 12 away: linked to (4, 16) on the ring.
  EXPECT_EQ(passes.rounds,
            (std::vector<Pass>{at_level({{2, 2}, {0, 2}, {0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 2}}),
                               at_level({{0, 4}, {4, 4}, {4, 36}, {36, 36}, {36, 4}, {4, 4}}),
                               at_level({{4, 16}, {16, 16}, {16, 24}, {24, 24}, {24, 16}, {16, 16}})}));
  const std::vector<Move> expected =
      std::vector<Move>{kBlockMarker, {2, 2, 25, kRapid}, {2, 2, 0.5, kRapid}, {2, 2, -5, kPlunge}} +
      cuts({{2, 2}, {0, 2}, {0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 2}}) +
      cuts({{0, 4}, {4, 4}, {4, 36}, {36, 36}, {36, 4}, {4, 4}}) +
      // The part lies low: the link at the approach height + 0.2.
      std::vector<Move>{{4, 4, 0.7, kRapid}, {4, 16, 0.7, kRapid}, {4, 16, 0.5, kRapid}, {4, 16, -5, kPlunge}} +
      cuts({{4, 16}, {16, 16}, {16, 24}, {24, 24}, {24, 16}, {16, 16}});
  EXPECT_EQ(lines, testing::result_lines(expected));
  EXPECT_EQ(at.cx, 16.0f);
  EXPECT_EQ(at.cy, 16.0f);
  EXPECT_EQ(lvp.done[1] + lvp.done[2] + lvp.done[3], 3);
}

TEST(Usiniv, EqualDistancesTakeTheLaterContour) {
  testing::BoxPartModel model({kFloor});
  testing::RoughingJob job;
  const Passes passes(job);
  ZoneSet s;
  s.add(square(0, 0, 40));
  s.add(square(10, 10, 4));
  s.add(square(26, 10, 4));  // 6 from the plunge point, as contour 2
  Place at;
  (void)machine(job, s, at, [](PocketZone& z) { z.px = 20, z.py = 12; });
  ASSERT_EQ(passes.rounds.size(), 3u);
  // Contour 3 first, from its left side's foot.
  EXPECT_EQ(passes.rounds[0].at(1), (Rec{26, 12, kLevel}));
  EXPECT_EQ(passes.rounds[0].size(), 7u);
}

TEST(Usiniv, ResidualZonesVisitedFromTheirVertex) {
  testing::BoxPartModel model({kFloor});
  testing::RoughingJob job;
  ZoneSet s;
  s.add(square(0, 0, 10));
  // 1: 1 from the left side; 2: 4.8 from the pass (no entry of its own) but
  // 3.8 from 1; 3: outside, left for the second pass that never comes.
  s.zones = {{1, 5}, {4.8f, 5}, {12, 5}};
  Place at;
  const std::string lines = machine(job, s, at, [](PocketZone& z) { z.px = 5, z.py = 2; });
  const std::vector<Move> expected =
      std::vector<Move>{kBlockMarker, {5, 2, 25, kRapid}, {5, 2, 0.5, kRapid}, {5, 2, -5, kPlunge}} +
      cuts({{5, 2}, {5, 0}, {10, 0}, {10, 10}, {0, 10},
            // At the vertex (0, 10): its foot, zone 1, zone 2 near it, back.
            {0, 5}, {1, 5}, {4.8f, 5}, {1, 5}, {0, 5},
            {0, 0}, {5, 0}});
  EXPECT_EQ(lines, testing::result_lines(expected));
  EXPECT_EQ(std::vector<int>(lvp.zones.mark, lvp.zones.mark + 3),
            (std::vector<int>{kZoneVisited, kZoneVisited, kZoneFree}));
}


// A pocket 0..30 x 0..20 without a plunge point: contours 2 and 3, beyond
// the outer group (g = 1), are too small for a ramp (H = 2: sizes 2 and 3
// are not above 4), so the ramp runs along contour 1 from the end of its
// longest side (the top, the later of two), down to the level at (0, 20).
ZoneSet small_islands() {
  ZoneSet s;
  s.add(rectangle(0, 0, 30, 20));
  s.add(square(5, 5, 2));
  s.add(square(20, 5, 3));
  s.groups = 1;
  return s;
}

TEST(Usiniv, RampOnContourOneWhenTheOthersAreSmall) {
  testing::BoxPartModel model({kFloor});
  testing::RoughingJob job;
  const Passes passes(job);
  Place at;
  const std::string lines = machine(job, small_islands(), at, [](PocketZone&) {});
  ASSERT_EQ(passes.rounds.size(), 3u);
  // The ramp: from 17.71 down the right side (3 degrees, 0.01745 a degree)
  // over its top corner and along the top to (0, 20) at the level, then the
  // lap from the vertex before it, (0, 20), and (0, 20) again.
  const Pass& ramp = passes.rounds[0];
  ASSERT_EQ(ramp.size(), 11u);
  EXPECT_EQ(ramp[0].x, 30.0f);
  EXPECT_NEAR(ramp[0].y, 2.288f, 0.001f);
  EXPECT_EQ(ramp[0].z, -2.5f);
  EXPECT_EQ(ramp[1].x, 30.0f);
  EXPECT_EQ(ramp[1].y, 20.0f);
  EXPECT_NEAR(ramp[1].z, -3.428f, 0.001f);
  EXPECT_EQ(Pass(ramp.begin() + 2, ramp.end()),
            (Pass{{0, 20, -5}, {0, 20, -5}, {0, 20, kLevel}, {0, 0, kLevel}, {0, 0, kLevel}, {30, 0, kLevel},
                  {30, 20, kLevel}, {0, 20, kLevel}, {0, 20, kLevel}}));
  // Linked to the ramp's top at -2.5, down it with -1002 (no plunge
  // point), the lap with -1003.
  const std::vector<Move> head = {
      kBlockMarker,           {30, 2.288, 25, kRapid},    {30, 2.288, 0.5, kRapid}, {30, 2.288, -2.5, kPlunge},
      {30, 2.288, -2.5, kPlunge}, {30, 20, -3.428, kPlunge}, {0, 20, -5, kPlunge},     {0, 0, -5, kCut},
      {30, 0, -5, kCut},      {30, 20, -5, kCut},         {0, 20, -5, kCut}};
  EXPECT_EQ(lines.substr(0, testing::result_lines(head).size()), testing::result_lines(head));
  // The small contours come next, each by its entry pass.
  EXPECT_EQ(lvp.done[1] + lvp.done[2] + lvp.done[3], 3);
}

TEST(Usiniv, TheRampContourAndItsStart) {
  const struct {
    const char* what;
    float side3;      // side of contour 3
    int flag3, mark3;
    float angle;
    Rec end;          // the ramp's entry point: the pass's last record
    Rec lap_vertex;   // a vertex of the ramp's contour
  } cases[] = {
      {"2..c small: contour 1", 3, 1, 0, 3, {0, 20, kLevel}, {30, 0, kLevel}},
      {"a contour above 2H wins: from the end of its longest side", 5, 1, 0, 3, {20, 5, kLevel}, {25, 10, kLevel}},
      {"below 1 degree it needs 4H", 5, 1, 0, 0.5f, {0, 20, kLevel}, {30, 0, kLevel}},
      {"a small mark keeps it out", 5, 1, kSmallContour, 3, {0, 20, kLevel}, {30, 0, kLevel}},
      {"last contour of flag 0: from the point of contour 1 nearest the first point of the first such contour", 3,
       0, 0, 3, {20, 0, kLevel},
       {30, 0, kLevel}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::BoxPartModel model({kFloor});
    testing::RoughingJob job;
    const Passes passes(job);
    ZoneSet s;
    s.add(rectangle(0, 0, 30, 20));
    s.add(square(5, 5, 2));
    s.add(square(20, 5, c.side3), c.flag3, c.mark3);
    s.groups = 1;
    Place at;
    (void)machine(job, s, at, [&](PocketZone& z) { z.angle = c.angle; });
    ASSERT_FALSE(passes.rounds.empty());
    const Pass& ramp = passes.rounds[0];
    EXPECT_EQ(ramp.back(), c.end);
    EXPECT_NE(std::find(ramp.begin(), ramp.end(), c.lap_vertex), ramp.end());
  }
}

TEST(Usiniv, ADoneContourIsNeverTakenAgain) {
  // Without a plunge point contour 1 is the default ramp contour only
  // while it is not done: done already (by an earlier call on the level)
  // and with no other contour fit for a ramp, nothing is machined.
  testing::BoxPartModel model({kFloor});
  testing::RoughingJob job;
  const Passes passes(job);
  const ZoneSet s = small_islands();
  s.reset_state();
  lvp.done[1] = 1;
  Place at;
  usiniv(s.zone(job.kUnit), at.cx, at.cy);
  EXPECT_EQ(job.result(), "");
  EXPECT_TRUE(passes.rounds.empty());
  EXPECT_EQ(lvp.done[2] + lvp.done[3], 0);
  EXPECT_EQ(at.cx, kNone);
}

TEST(Usiniv, AHopPastAnotherDoneContourIsLinkedWhateverTheStep) {
  // Step 0.05. Contour 2 (0.02 .. 0.05) is cut first, then contour 3 just
  // left of it (0.02 away, from the contour just cut: no link). Contour 4
  // lies 0.12 right of the tool, but the done point nearest it is on
  // contour 2, which stands between: the hop is linked (2p = 0.1 alone
  // would be within p + 0.1 and cut straight through contour 2).
  testing::BoxPartModel model({kFloor});
  testing::RoughingJob job;
  ZoneSet s;
  s.add(square(-50, -50, 100));
  s.add(rectangle(0.02f, -1, 0.03f, 2));
  s.add(rectangle(-1, -1, 1, 2));
  s.add(rectangle(0.12f, -1, 0.88f, 2));
  Place at;
  const std::string lines = machine(job, s, at, [](PocketZone& z) { z.px = 0.03f, z.py = 0, z.step = 0.05f; });
  const std::vector<Move> third_and_fourth =
      cuts({{0.02f, 0}, {0, 0}, {0, -1}, {-1, -1}, {-1, 1}, {0, 1}, {0, 0}}) +
      std::vector<Move>{{0, 0, 0.7, kRapid}, {0.05, 0, 0.7, kRapid}, {0.05, 0, 0.5, kRapid}, {0.05, 0, -5, kPlunge}} +
      cuts({{0.05f, 0}, {0.12f, 0}, {0.12f, 1}, {1, 1}, {1, -1}, {0.12f, -1}, {0.12f, 0}});
  EXPECT_NE(lines.find(testing::result_lines(third_and_fourth)), std::string::npos) << lines;
}

TEST(Usiniv, AHopToADonePointAcrossAnIslandIsLinked) {
  // An island contour 1 wide (12.5..13.5 x 5..6) in the outer group, cut
  // first from above; contour 1 follows from the done point nearest its
  // foot, (13, 5) on the island's far side, 1 from the tool (within
  // p + 0.1 for p = 2): the way there crosses the island, so it is linked.
  testing::BoxPartModel model({kFloor, {12.5f, 13.5f, 5, 6, 0}});
  testing::RoughingJob job;
  ZoneSet s;
  s.add(square(0, 0, 40));
  s.add(rectangle(12.5f, 5, 1, 1));
  Place at;
  const std::string lines = machine(job, s, at, [](PocketZone& z) { z.px = 13, z.py = 6.5f, z.step = 2; });
  const std::string lap_end = testing::result_lines(cuts({{13, 6}}));
  const std::string entry = testing::result_lines(
      std::vector<Move>{{13, 5, -5, kPlunge}} + cuts({{13, 5}, {13, 0}, {40, 0}}));
  EXPECT_NE(lines.find(entry), std::string::npos) << lines;
  EXPECT_EQ(lines.find(lap_end + testing::result_lines(cuts({{13, 5}}))), std::string::npos) << lines;
}

TEST(Usiniv, AnEmptyEntryPassWritesNothingForItsContour) {
  testing::BoxPartModel model({kFloor});
  testing::RoughingJob job;
  ZoneSet s;
  s.add(square(0, 0, 10));
  s.add(square(30, 0, 10));
  int round = 0;
  set_entry_observer([&] {
    if (++round == 1) job.job().write(job.job().tmp_rel("first.tmp"), testing::framed_file({}));
  });
  Place at;
  // Contour 2 is nearest the plunge point; its pass is emptied, so nothing
  // is written and there is no current point. Contour 1 follows all the
  // same, from the done point nearest it, (30, 10) on contour 2; the move
  // from there to its foot (10, 10) would leave the zone, so the pass is
  // entered at its foot, with a link.
  const std::string lines = machine(job, s, at, [](PocketZone& z) { z.px = 42, z.py = 5; });
  set_entry_observer({});
  EXPECT_EQ(round, 2);
  EXPECT_EQ(lines, testing::result_lines(std::vector<Move>{kBlockMarker, {10, 10, 25, kRapid}, {10, 10, 0.5, kRapid},
                                                           {10, 10, -5, kPlunge}} +
                                         cuts({{10, 10}, {10, 0}, {0, 0}, {0, 10}, {10, 10}})));
  EXPECT_EQ(lvp.done[1] + lvp.done[2], 2);
}

TEST(Usiniv, AZoneWhoseVertexIsNotCutIsFreeAgain) {
  testing::BoxPartModel model({kFloor});
  testing::RoughingJob job;
  ZoneSet s;
  s.add(square(0, 0, 10));
  s.zones = {{1, 2.5f}};
  // The pass starts with a point above the level, (0, 5), nearest the
  // zone: its entry hangs on a point that is not cut at the level.
  set_entry_observer([&] {
    testing::write_framed_file(job.job().path(job.job().tmp_rel("first.tmp")),
                               {{0.0f, 5.0f, -4.0f}, {0.0f, 0.0f, kLevel}, {10.0f, 0.0f, kLevel},
                                {10.0f, 10.0f, kLevel}, {0.0f, 10.0f, kLevel}});
  });
  Place at;
  (void)machine(job, s, at, [](PocketZone&) {});
  set_entry_observer({});
  EXPECT_EQ(lvp.zones.mark[0], kZoneFree);
}

TEST(Usiniv, AnUnreadableEntryPassStops) {
  testing::RoughingJob job;
  testing::expect_run_stop(job.job(), [&] {
    testing::BoxPartModel model({kFloor});
    ZoneSet s;
    s.add(square(0, 0, 10));
    s.reset_state();
    set_entry_observer([&] {
      // The second record is cut short.
      job.job().write(job.job().tmp_rel("first.tmp"),
                      "\x4b" + testing::framed_record({1.0f, 2.0f, kLevel}) + std::string("\x0c\x01\x02\x03", 4));
    });
    Place at;
    PocketZone zone = s.zone(job.kUnit);
    zone.px = 5, zone.py = 5;
    usiniv(zone, at.cx, at.cy);
  }, "first.tmp: record 2 cannot be read");
}

TEST(Usiniv, ABadContourTableStops) {
  const struct {
    const char* what;
    std::vector<int> end;
  } cases[] = {{"an end past the points", {6}}, {"ends not increasing", {5, 5}}, {"an end of 0", {0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::RoughingJob job;
    testing::expect_run_stop(job.job(), [&] {
      ZoneSet s;
      s.add(square(0, 0, 10));
      s.end = c.end;
      s.flag.assign(c.end.size(), 1);
      s.reset_state();
      Place at;
      usiniv(s.zone(job.kUnit), at.cx, at.cy);
    }, "usiniv: bad contour table");
  }
}

}  // namespace
}  // namespace kvl::levpocket
