#include "programs/levpocket/usipt.h"

#include <gtest/gtest.h>

#include <vector>

#include "machining/sweeps/rampe.h"
#include "programs/levpocket/lvpstate.h"
#include "programs/levpocket/zone_cases.h"
#include "programs/roughing/ecrfirst.h"
#include "programs/roughing/entry_file.h"
#include "testing/roughing_job.h"
#include "testing/run_stop.h"

namespace kvl::levpocket {
namespace {

using cases::Pt;
using cases::square;
using cases::ZoneSet;

struct Entry {
  float vx, vy, fx, fy;
  int zone;
  bool operator==(const Entry&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Entry& e) {
  return os << "(" << e.vx << ", " << e.vy << " / " << e.fx << ", " << e.fy << " / " << e.zone << ")";
}

std::vector<Entry> entries(const levrough::VisitTable& t) {
  std::vector<Entry> out;
  for (int e = 0; e < t.n; ++e) out.push_back({t.vx[e], t.vy[e], t.fx[e], t.fy[e], t.index[e]});
  return out;
}

void set_zones(const std::vector<Pt>& zones) {
  lvp = LvpState{};
  lvp.zones.n = static_cast<int>(zones.size());
  for (std::size_t k = 0; k < zones.size(); ++k) lvp.zones.x[k] = zones[k].x, lvp.zones.y[k] = zones[k].y;
}

std::vector<Entry> table_for(float step) {
  levrough::VisitTable t;
  usipt(step, t);
  return entries(t);
}

// The entry pass of ecrfirst from (5, -3) into the square 0..10: the
// plunge point, the foot (5, 0), the lap from (10, 0) round to (0, 0), the
// foot again.
void write_square_pass() {
  ZoneSet s;
  s.add(square(0, 0, 10));
  float d = 0, fx = 0, fy = 0;
  levrough::ecrfirst(1, 0, 5, s.x.data(), s.y.data(), 1, s.end.data(), 1, 5.0f, -3.0f, d, fx, fy);
}

TEST(Usipt, AnEntryPassDropsItsPlungePoint) {
  testing::RoughingJob job;
  write_square_pass();
  // Outside the square, 0.2 from the hop plunge point -> foot: the
  // polygon runs from the foot, so the nearest point is on the lap.
  set_zones({{5.2f, -1.5f}});
  EXPECT_EQ(table_for(2.0f), (std::vector<Entry>{{5, 0, 5.2f, 0, 1}}));
  EXPECT_EQ(lvp.zones.mark[0], kZoneReserved);
}

TEST(Usipt, ARampKeepsItsWholeLap) {
  testing::RoughingJob job;
  ZoneSet s;
  s.add(square(0, 0, 10));
  // A ramp ending at (0, 5) at -5: its last point (the record before the
  // lap, put in front), the lap from the vertex before it, (0, 10), round
  // to (0, 10), and (0, 5) again, which closes the polygon. Both zones lie
  // inside it; the nearest segment of zone 2 ties between the first, the
  // left side and the last, (0, 10) -> (0, 5), which wins.
  machining::rampe(1, 3.0f, 5, s.x.data(), s.y.data(), 1, 5, 0.0f, 5.0f, -2.5f, -5.0f);
  set_zones({{1, 3}, {1, 8}});
  EXPECT_EQ(table_for(2.0f), (std::vector<Entry>{{0, 10, 0, 3, 1}, {0, 10, 0, 8, 2}}));
}

TEST(Usipt, AnOpenCollectionIsClosedByItsFirstPoint) {
  testing::RoughingJob job;
  {
    levrough::EntryWriter out;
    for (const Pt& p : std::vector<Pt>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}) out.put(p.x, p.y, levrough::kAtLevel);
    out.close();
  }
  // Nearest the closing segment (0, 10) -> (0, 0).
  set_zones({{1, 5}});
  EXPECT_EQ(table_for(2.0f), (std::vector<Entry>{{0, 10, 0, 5, 1}}));
}

TEST(Usipt, ReachAndTheTwoPasses) {
  testing::RoughingJob job;
  write_square_pass();
  const struct {
    const char* what;
    std::vector<Pt> zones;
    std::vector<Entry> table;
  } cases[] = {
      {"inside, nearer than step + 0.5", {{5, 7.51f}}, {{10, 10, 5, 10, 1}}},
      {"inside, step + 0.5 away exactly", {{5, 7.5f}}, {}},
      {"outside only: the second pass", {{12, 5}}, {{10, 0, 10, 5, 1}}},
      {"inside and outside: the first pass only", {{12, 5}, {1, 5}}, {{0, 10, 0, 5, 2}}},
      {"two inside, each its own entry", {{1, 5}, {9, 5}}, {{0, 10, 0, 5, 1}, {10, 0, 10, 5, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    set_zones(c.zones);
    EXPECT_EQ(table_for(2.0f), c.table);
  }
  // A zone already visited or held takes no entry.
  set_zones({{1, 5}, {9, 5}});
  lvp.zones.mark[0] = kZoneVisited;
  lvp.zones.mark[1] = kZoneReserved;
  EXPECT_TRUE(table_for(2.0f).empty());
}

TEST(Usipt, NoZoneOrNoPassGivesAnEmptyTable) {
  testing::RoughingJob job;
  set_zones({{1, 5}});
  EXPECT_TRUE(table_for(2.0f).empty()) << "no first.tmp";
  write_square_pass();
  set_zones({});
  EXPECT_TRUE(table_for(2.0f).empty()) << "no zone";
}

TEST(Usipt, MoreThan2000LevelPointsStop) {
  testing::RoughingJob job;
  const auto write = [](int n) {
    levrough::EntryWriter out;
    out.put(0, -1, -2.0f);  // put in front
    for (int i = 1; i < n; ++i) out.put(static_cast<float>(i % 100), static_cast<float>(i / 100), levrough::kAtLevel);
    out.close();
  };
  write(2000);
  set_zones({{50, 50}});
  (void)table_for(2.0f);
  write(2001);
  testing::expect_run_stop(job.job(), [&] {
    set_zones({{50, 50}});
    (void)table_for(2.0f);
  }, "n > 2000 in subroutine usipt");
}

}  // namespace
}  // namespace kvl::levpocket
