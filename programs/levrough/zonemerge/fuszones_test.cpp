#include "programs/levrough/zonemerge/fuszones.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/files.h"
#include "programs/levrough/zonemerge/merge_job.h"
#include "programs/levrough/zonemerge/zonefile.h"
#include "testing/result_lines.h"
#include "testing/stock_sections.h"
#include "zmap/seams.h"

namespace kvl::levrough {
namespace {

using testing::kBlockMarker;
using testing::result_lines;

using Moves = std::vector<Move>;

void add(Moves& to, const Moves& more) { to.insert(to.end(), more.begin(), more.end()); }

// The moves of liaisonz into (x, y, level): from no current point at the
// link clearance, or up at the current point to h, across, down to the
// approach height (at most h) and the plunge.
Moves first_link(double x, double y, double h, double approach, double level) {
  return {{x, y, h, kRapid}, {x, y, std::min(h, approach), kRapid}, {x, y, level, kPlunge}};
}
Moves link(double cx, double cy, double x, double y, double h, double approach, double level) {
  Moves m{{cx, cy, h, kRapid}};
  add(m, first_link(x, y, h, approach, level));
  return m;
}

// Zone-file records of one pass as the run writes it: a rapid at the
// clearance above its start, its points, a rapid up at its end and the
// block marker.
Moves zone_pass(const Moves& points) {
  Moves m{{points.front().x, points.front().y, 20, kRapid}};
  add(m, points);
  m.push_back({points.back().x, points.back().y, 20, kRapid});
  m.push_back(kBlockMarker);
  return m;
}

class ZoneMerge : public ::testing::Test {
 protected:
  MergeJob job;
};

TEST_F(ZoneMerge, HigherOverlappingZoneFirstWithoutStock) {
  MergeRun run;
  const Moves pass0 = {{0, 0, -2, kPlunge}, {10, 0, -2, kCut}, {10, 10, -2, kCut}};
  const Moves pass1 = {{30, 10, -4, kPlunge}, {30, 0, -4, kCut}, {5, 0, -4, kCut}};
  run.groups = {
      {0, 10, 0, 10, -2, zone_pass(pass0)},  // group 0, higher, overlapping group 1
      {5, 30, 0, 10, -4, zone_pass(pass1)},  // nearer (99999, 99999) but lower
      {0, 40, 0, 40, 10, std::nullopt},      // no zone file: blocks nothing
  };
  const testing::ChildResult r = job.run(run);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  Moves want = first_link(0, 0, 20, -1, -2);
  add(want, pass0);
  add(want, link(10, 10, 30, 10, 20, -1, -4));
  add(want, pass1);
  want.push_back({5, 0, 20, kRapid});
  EXPECT_EQ(job.result(), result_header(2.0) + result_lines(want));
  EXPECT_FALSE(job.has_zone_file(0));
  EXPECT_FALSE(job.has_zone_file(1));
  EXPECT_FALSE(job.marker_left());
  EXPECT_NE(r.out.find(" " + std::string("       ") + "\n"), std::string::npos);
}

TEST_F(ZoneMerge, ZonesTheNearestSearchCannotRankGoInNumberOrder) {
  MergeRun run;
  const Moves pass0 = {{0, 0, -2, kCut}, {1, 0, -2, kCut}};
  const Moves pass1 = {{5, 0, -2, kCut}, {6, 0, -2, kCut}};
  // Box centres beyond 1e10 of any point: the nearest search finds none.
  run.groups = {{3e10f, 4e10f, 0, 1, -2, zone_pass(pass0)}, {1e11f, 2e11f, 0, 1, -2, zone_pass(pass1)}};
  ASSERT_EQ(job.run(run).exit_code, 0);
  Moves want = first_link(0, 0, 20, -1, -2);
  add(want, pass0);
  add(want, link(1, 0, 5, 0, 20, -1, -2));
  add(want, pass1);
  want.push_back({6, 0, 20, kRapid});
  EXPECT_EQ(job.result(), result_header(2.0) + result_lines(want));
}

TEST_F(ZoneMerge, ReversalOnlyWithTraversalModeAboveTwo) {
  struct Case {
    int traversal;
    Moves pass;
    bool reversed;
  };
  const Moves flat = {{0, 0, -2, kCut}, {5, 5, -2, kCut}, {10, 10, -2, kCut}};
  const Moves sloped = {{0, 0, -1, kPlunge}, {5, 5, -2, kCut}, {10, 10, -2, kCut}};
  const Case cases[] = {{1, flat, false}, {2, flat, false}, {3, flat, true}, {4, flat, true}, {3, sloped, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.traversal);
    MergeRun run;
    run.traversal = c.traversal;
    run.groups = {{0, 10, 0, 10, -2, zone_pass(c.pass)}};
    ASSERT_EQ(job.run(run).exit_code, 0);
    // From no point (99999, 99999) the last end is the nearer.
    Moves points = c.pass;
    if (c.reversed) std::reverse(points.begin(), points.end());
    Moves want = first_link(points[0].x, points[0].y, 20, points[0].z + 1, points[0].z);
    add(want, points);
    want.push_back({points.back().x, points.back().y, 20, kRapid});
    EXPECT_EQ(job.result(), result_header(2.0) + result_lines(want));
  }
}

// A stock block 40 x 20 at height 0, a flat cutter of radius 2, one level
// at -2 and a part floor at -20. One zone of five closed passes, merged in
// file order: small loops at (12, 10) and (28, 10), a raster that cuts the
// strip between them, and the two loops again. The hops between the loops
// see the stock standing (margin + R + 0 = 3) before the raster and the
// cut floor (1 + 2 - 2 = 1) after it.
class StockMerge : public ZoneMerge {
 protected:
  static Moves loop(float x, float y) {
    return {{x, y, -2, kCut}, {x + 2, y, -2, kCut}, {x + 2, y + 2, -2, kCut}, {x, y + 2, -2, kCut}, {x, y, -2, kCut}};
  }
  static Moves raster() {
    Moves m;
    for (int y = 4; y <= 14; ++y) {
      const bool forth = (y - 4) % 2 == 0;
      m.push_back({forth ? 4.0 : 34.0, static_cast<double>(y), -2, kCut});
      m.push_back({forth ? 34.0 : 4.0, static_cast<double>(y), -2, kCut});
    }
    m.push_back({4, 4, -2, kCut});
    return m;
  }
  MergeRun stock_run() const {
    MergeRun run;
    run.corner = 0.0f;
    run.outer = 2.0f;
    run.levels = {-2.0f};
    run.part = {{-100, 100, -100, 100, -20}};
    Moves records;
    for (const Moves& p : {loop(11, 9), loop(27, 9), raster(), loop(11, 9), loop(27, 9)}) add(records, zone_pass(p));
    run.groups = {{0, 40, 0, 20, -2, records}};
    return run;
  }
  // The result with the heights of the four hops between the passes.
  static std::string expected(double h12, double h23, double h34, double h45) {
    Moves want = first_link(11, 9, 20, -1, -2);
    add(want, loop(11, 9));
    add(want, link(11, 9, 27, 9, h12, -1, -2));
    add(want, loop(27, 9));
    add(want, link(27, 9, 4, 4, h23, -1, -2));
    add(want, raster());
    add(want, link(4, 4, 11, 9, h34, -1, -2));
    add(want, loop(11, 9));
    add(want, link(11, 9, 27, 9, h45, -1, -2));
    add(want, loop(27, 9));
    want.push_back({27, 9, 20, kRapid});
    return result_header(2.0) + result_lines(want);
  }
  void put_block(bool with_y = true) const {
    job.put_stock("brutx.bin", testing::stock_block(0, 40, 0, 20, 2, 0));
    if (with_y) job.put_stock("bruty.bin", testing::stock_block(0, 20, 0, 40, 2, 0));
  }
};

TEST_F(StockMerge, LinksOverTheStockStandingThenOverTheCut) {
  put_block();
  const testing::ChildResult r = job.run(stock_run());
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(job.result(), expected(3, 3, 3, 1));
  EXPECT_FALSE(job.has_zone_file(0));
  EXPECT_EQ(r.out.find("bruty.bin"), std::string::npos);
  EXPECT_EQ(r.out.find("no cutter"), std::string::npos);
}

TEST_F(StockMerge, WithoutStockFilesTheLinksFollowThePartAlone) {
  // liaisonz alone: the part floor lifted to the level, above the approach.
  const testing::ChildResult r = job.run(stock_run());
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(job.result(), expected(-0.8, -0.8, -0.8, -0.8));
}

TEST_F(StockMerge, NoCutterKeepsTheLinksAboveTheUncutStock) {
  put_block(false);
  MergeRun run = stock_run();
  run.corner = 0.5f;  // a ball of 0.5: no mesh within the tolerance 0.7
  run.outer = 0.0f;
  const testing::ChildResult r = job.run(run);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(job.result(), expected(1.5, 1.5, 1.5, 1.5));  // 1 + 0.5 + 0 every time
  EXPECT_NE(r.out.find(" no cutter for the stock map: links stay above the uncut stock\n"), std::string::npos);
  EXPECT_NE(r.out.find(" bruty.bin not found: the stock map stands on brutx.bin alone\n"), std::string::npos);
}

TEST_F(StockMerge, StockBeyondFiveClearancesIsDroppedOnlyWithAPositiveClearance) {
  // A stock of 200: beyond 5 x 20 it is taken for garbage; with a
  // clearance of 0 no height is dropped.
  job.put_stock("brutx.bin", testing::stock_block(0, 40, 0, 20, 2, 200));
  MergeRun run = stock_run();
  const testing::ChildResult r = job.run(run);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(job.result(), expected(-0.8, -0.8, -0.8, 1));  // the cut floor is believed
  run.clearance = 0.0f;
  const testing::ChildResult r0 = job.run(run);
  ASSERT_EQ(r0.exit_code, 0) << r0.out << r0.err;
  const std::string res = job.result();
  EXPECT_NE(res.find(result_lines({{11, 9, 203, kRapid}, {27, 9, 203, kRapid}})), std::string::npos) << res;
}

TEST_F(ZoneMerge, ZoneOverThePassLimitCopiedThenACorrectLink) {
  MergeRun run;
  const Moves pass_a = {{100, 5, -2, kPlunge}, {110, 5, -2, kCut}};
  const Moves pass_c = {{5, 5, -2, kPlunge}, {0, 5, -2, kCut}};
  Moves big;  // 10000 passes of one point, their rapids at 5
  for (int i = 0; i < kMaxZonePasses + 1; ++i) {
    const double x = 40 + (i % 100) * 0.1, y = (i / 100 % 100) * 0.1;
    big.push_back({x, y, 5, kRapid});
    big.push_back({x, y, -2, kCut});
  }
  big.push_back({49.9, 9.9, 20, kRapid});
  big.push_back(kBlockMarker);
  run.groups = {
      {90, 110, 0, 10, -2, zone_pass(pass_a)},
      {40, 50, 0, 10, -2, big},
      {0, 10, 0, 10, -2, zone_pass(pass_c)},
  };
  const testing::ChildResult r = job.run(run);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  Moves want = first_link(100, 5, 20, -1, -2);
  add(want, pass_a);
  want.push_back({110, 5, 20, kRapid});  // up above where the tool is
  Moves copy = big;
  copy[0].z = 20;  // the first rapid at the clearance
  add(want, copy);
  // From the copy's last point at the clearance: approach 20 + 1, so the
  // link goes 0.2 above it.
  add(want, link(49.9, 9.9, 5, 5, 21.2, 21, -2));
  add(want, pass_c);
  want.push_back({0, 5, 20, kRapid});
  EXPECT_EQ(job.result(), result_header(2.0) + result_lines(want));
  for (int k = 0; k <= 2; ++k) EXPECT_FALSE(job.has_zone_file(k)) << k;
}

TEST_F(ZoneMerge, NoZoneAtAll) {
  MergeRun run;
  run.groups = {{0, 1, 0, 1, -2, std::nullopt}};
  ASSERT_EQ(job.run(run).exit_code, 0);
  EXPECT_EQ(job.result(), result_header(2.0));  // no retract from no point
}

TEST_F(ZoneMerge, NothingWithoutZoneMode) {
  MergeRun run;
  run.groups = {{0, 10, 0, 10, -2, zone_pass({{0, 0, -2, kCut}, {1, 0, -2, kCut}})}};
  ASSERT_EQ(job.run(run, [] { lrrdr.link.zone_mode = 0; }).exit_code, 0);
  EXPECT_FALSE(job.has_result());
  EXPECT_TRUE(job.has_zone_file(0));
}

// Stops: the text, the marker, exit code 1, every zone file kept.
class MergeStops : public ZoneMerge {
 protected:
  MergeRun two_zones() const {
    MergeRun run;
    run.groups = {{0, 10, 0, 10, -2, zone_pass({{0, 0, -2, kCut}, {5, 0, -2, kCut}})},
                  {20, 30, 0, 10, -2, zone_pass({{20, 0, -2, kCut}, {25, 0, -2, kCut}})}};
    return run;
  }
  void put_old_result() const { job.job().write(job.job().zone_rel("outil7.res"), "old result\r\n"); }
};

TEST_F(MergeStops, GridThatCannotBeMade) {
  job.put_stock("brutx.bin", testing::stock_block(0, 40, 0, 20, 2, 0));
  put_old_result();
  const testing::ChildResult r = job.run(two_zones(), [] { zmap::set_allocation_limit(64); });
  expect_merge_stop(job, r, "memory pb: kf3_create_grid", {0, 1});
  EXPECT_EQ(job.result(), "old result\r\n");  // no result file written
}

TEST_F(MergeStops, PassOnNoLevel) {
  MergeRun run = two_zones();
  run.groups[1].records = zone_pass({{20, 0, -3, kCut}, {25, 0, -3, kCut}});
  expect_merge_stop(job, job.run(run), "i0 = 0", {0, 1});
}

TEST_F(MergeStops, StockSectionFilesThatCannotBeRead) {
  const std::string good = testing::stock_section_file(testing::stock_block(0, 4, 0, 4, 2, 0));
  struct Case {
    const char* what;
    const char* file;
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"a corrupt brutx.bin", "brutx.bin", good.substr(0, 27) + "\x09" + good.substr(28),
       "brutx.bin: record 4 cannot be read"},
      {"a truncated brutx.bin", "brutx.bin", good.substr(0, good.size() - 15), "brutx.bin: record 15 cannot be read"},
      {"a corrupt bruty.bin", "bruty.bin", "\x4c" + good.substr(1), "bruty.bin: record 1 cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    job.put_stock("brutx.bin", testing::stock_block(0, 4, 0, 4, 2, 0));
    job.put_stock("bruty.bin", testing::stock_block(0, 4, 0, 4, 2, 0));
    job.job().write(job.job().zone_rel(c.file), c.bytes);
    put_old_result();
    const testing::ChildResult r = job.run(two_zones());
    expect_merge_stop(job, r, c.text, {0, 1});
    EXPECT_EQ(job.result(), "old result\r\n") << r.out;
  }
}

TEST_F(MergeStops, ZoneFileWithAnUnreadableLine) {
  MergeRun run = two_zones();
  const testing::ChildResult r = job.run(run, [&] {
    job.job().write(job.job().tmp_rel("zone0.tmp"),
                    zone_header(2.0) + result_lines({{0, 0, -2, kCut}}) + "     0.000**********    -2.000 -1003\r\n");
  });
  expect_merge_stop(job, r, "zone0.tmp: record 3 cannot be read", {0, 1});
}

TEST_F(MergeStops, ToolParametersGoneAndGroupsBeyondTheTable) {
  const testing::ChildResult r =
      job.run(two_zones(), [&] { (void)platform::remove_file(job.job().path(job.job().tmp_rel("outil.par"))); });
  expect_merge_stop(job, r, "rdata(1)=0", {0, 1});
  MergeRun many;
  many.groups.resize(1001);  // groups 0 to 1000
  expect_merge_stop(job, job.run(many), "fuszones: zone group 1000 out of range", {});
}

TEST_F(MergeStops, ResultFileThatCannotBeWritten) {
  const testing::ChildResult r =
      job.run(two_zones(), [] { platform::set_write_faults({40, false, "outil7.res"}); });
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_TRUE(job.marker_left());
  EXPECT_TRUE(job.has_zone_file(0));
  EXPECT_TRUE(job.has_zone_file(1));
}

}  // namespace
}  // namespace kvl::levrough
