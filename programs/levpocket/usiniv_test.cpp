#include "programs/levpocket/usiniv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/levpocket/lvpstate.h"
#include "programs/levpocket/zone_cases.h"
#include "testing/box_part_model.h"
#include "testing/framed_file.h"
#include "testing/result_lines.h"
#include "testing/roughing_job.h"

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

// A pocket 0..40 with a ring 4..36 one step inside it and an island ring
// 16..24, entered from the plunge point (2, 2).
ZoneSet rings() {
  ZoneSet s;
  s.add(square(0, 0, 40));
  s.add(square(4, 4, 32));
  s.add(square(16, 16, 8));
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
  // 3: the island ring, 17 away: linked to (4, 16) on the ring.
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

}  // namespace
}  // namespace kvl::levpocket
