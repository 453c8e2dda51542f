/*
 * Checks the table that usipt builds by writing a pass file into a job, setting the shared
 * residual points and comparing entries exactly. The cases cover the choice between the inside and
 * outside rounds, the extra record before the level, the empty results and the point limit.
 * Residuals must be set before each call, because usipt reads them from shared state and changes
 * their marks.
 */
#include "programs/levrough/usipt.h"

#include <gtest/gtest.h>

#include <vector>

#include "programs/levrough/level_cases.h"
#include "programs/levrough/lrrdr.h"
#include "testing/roughing_job.h"
#include "testing/run_stop.h"

namespace kvl::levrough {
namespace {

using cases::Pt;
using testing::Record;

// Below the -99990 threshold, so records with this z count as cut at the level.
constexpr float L = -99999.0f;

std::vector<Record> at_level(const std::vector<Pt>& pts) {
  std::vector<Record> r;
  for (const Pt& p : pts) r.push_back({p.x, p.y, L});
  return r;
}

// Replaces the whole shared structure first, so no mark from an earlier call survives. Points
// beyond the end of the used list are free; without a list, all are.
void set_residuals(const std::vector<Pt>& pts, const std::vector<int>& used = {}) {
  lrrdr.residuals = ResidualPoints{};
  lrrdr.residuals.n = static_cast<int>(pts.size());
  for (std::size_t r = 0; r < pts.size(); ++r) {
    lrrdr.residuals.x[r] = pts[r].x;
    lrrdr.residuals.y[r] = pts[r].y;
    lrrdr.residuals.used[r] = r < used.size() ? used[r] : kResidualFree;
  }
}

struct Entry {
  Pt vertex, foot;
  int index;
};

void expect_table(const VisitTable& t, const std::vector<Entry>& want) {
  // The count is asserted first because the loop indexes want up to t.n; a longer table would read
  // past its end.
  ASSERT_EQ(t.n, static_cast<int>(want.size()));
  for (int e = 0; e < t.n; ++e) {
    SCOPED_TRACE(e + 1);
    EXPECT_EQ(t.vx[e], want[e].vertex.x);
    EXPECT_EQ(t.vy[e], want[e].vertex.y);
    EXPECT_EQ(t.fx[e], want[e].foot.x);
    EXPECT_EQ(t.fy[e], want[e].foot.y);
    EXPECT_EQ(t.index[e], want[e].index);
  }
}

TEST(Usipt, ResidualPointsInsideThePass) {
  testing::RoughingJob job;
  job.put_tmp("first.tmp", at_level(cases::square(0, 0, 10)));
  // 1 near the left side; 2 in the middle, 5 from every side; 3 outside;
  // 4 used already; 5 as near the bottom as the left side (the later
  // segment wins).
  set_residuals({{1, 5}, {5, 5}, {12, 5}, {9, 1}, {2, 2}}, {0, 0, 0, 1, 0});
  VisitTable t;
  usipt(4.0f, t);
  // The limit is 4 + 0.5 = 4.5, which point 2 misses at distance 5. The left side runs from (0,
  // 10) to (0, 0), hence that vertex in both entries. The index is the residual's number counted
  // from 1, not its row in the table.
  expect_table(t, {{{0, 10}, {0, 5}, 1}, {{0, 10}, {0, 2}, 5}});
  // Point 3 is only 2 from the right side, yet stays free: the inside round added entries, so the
  // outside round never ran.
  EXPECT_EQ(std::vector<int>(lrrdr.residuals.used, lrrdr.residuals.used + 5),
            (std::vector<int>{kResidualReserved, kResidualFree, kResidualFree, kResidualVisited, kResidualReserved}));
  EXPECT_TRUE(job.has_tmp("first.tmp"));  // left for the moves
}

TEST(Usipt, OutsideOnlyWhenNothingInside) {
  testing::RoughingJob job;
  job.put_tmp("first.tmp", at_level(cases::square(0, 0, 10)));
  set_residuals({{12, 5}, {5, 20}});
  VisitTable t;
  // The inside round finds nothing here, so the outside round runs with the same limit of 4.5. The
  // right side starts at (10, 0), which becomes the vertex.
  usipt(4.0f, t);
  // 2 away from the right side; the other 10 away.
  expect_table(t, {{{10, 0}, {10, 5}, 1}});
}

TEST(Usipt, PolylineFromTheRecordBeforeTheLevel) {
  testing::RoughingJob job;
  // A ramp: its last point at the level's own z, then the lap at the level.
  std::vector<Record> recs = {{20.0f, 20.0f, 2.0f}, {-1.0f, 9.0f, -5.0f}};
  for (const Record& r : at_level(cases::square(0, 0, 10))) recs.push_back(r);
  job.put_tmp("first.tmp", recs);
  // Nearest to the segment from (-1, 9) to the first point (0, 0) at the level.
  set_residuals({{-1.5f, 4.5f}});
  VisitTable t;
  usipt(4.0f, t);
  // The segment from (-1, 9) is about 0.99 away and the left side 1.5, so the vertex shows that
  // the record before the level joined the polyline.
  ASSERT_EQ(t.n, 1);
  EXPECT_EQ(t.vx[0], -1.0f);
  EXPECT_EQ(t.vy[0], 9.0f);
}

TEST(Usipt, EmptyTable) {
  const struct {
    const char* what;
    bool file;
    std::vector<Pt> residuals;
  } cases[] = {{"no residual points", true, {}}, {"no first.tmp", false, {{5, 5}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::RoughingJob job;
    if (c.file) job.put_tmp("first.tmp", at_level(cases::square(0, 0, 10)));
    set_residuals(c.residuals);
    VisitTable t;
    // A stale count shows that the table is emptied even when usipt returns early.
    t.n = 7;
    usipt(4.0f, t);
    EXPECT_EQ(t.n, 0);
  }
}

// The leading records have z 1, so at most the last of them can join the polyline. Level points
// fill rows of 100: i = 250 gives (50, 2).
std::vector<Record> pass_of(int before, int at_level_points) {
  std::vector<Record> r;
  for (int i = 0; i < before; ++i) r.push_back({static_cast<float>(i), 50.0f, 1.0f});
  for (int i = 0; i < at_level_points; ++i) r.push_back({static_cast<float>(i % 100), static_cast<float>(i / 100), L});
  return r;
}

TEST(Usipt, PolylineOf4990PointsAtMost) {
  const struct {
    const char* what;
    int before, level;
    bool stops;
  } cases[] = {
      {"4990 at the level", 0, 4990, false},
      {"4991 at the level", 0, 4991, true},
      {"4989 at the level and the record before", 3, 4989, false},
      {"4990 at the level and the record before", 3, 4990, true},
  };
  // The preceding record counts towards the limit: 4989 + 1 = 4990 passes, while 4990 + 1 = 4991
  // stops.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::RoughingJob job;
    job.put_tmp("first.tmp", pass_of(c.before, c.level));
    const auto body = [] {
      // One free residual is needed, or usipt would return before it reads the file.
      set_residuals({{5, 5}});
      VisitTable t;
      usipt(4.0f, t);
    };
    if (c.stops) {
      testing::expect_run_stop(job.job(), body, "nn > 5000");
    } else {
      const auto r = testing::run_with_trace(job.job(), body);
      EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    }
  }
}

}  // namespace
}  // namespace kvl::levrough
