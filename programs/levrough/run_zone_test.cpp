// End-to-end zone-mode runs of levrough: the zone files each zone group
// writes, their merge into the result file at the end of the run, with and
// without stock sections, and the stops of the merge, which keep the zone
// files.
#include <string>
#include <vector>

#include "programs/levrough/run_job_test.h"
#include "testing/stock_sections.h"

namespace kvl::levrough {
namespace {

using testing::kBlockMarker;
using testing::kCut;
using testing::kPlunge;
using testing::kRapid;
using testing::Move;
using Moves = std::vector<Move>;

void add(Moves& to, const Moves& more) { to.insert(to.end(), more.begin(), more.end()); }

// The header of a zone file: the tool radius.
constexpr const char* kZoneHeader = "     1.300         0         0     0\r\n";

class LevroughZoneRun : public LevroughRun {
 protected:
  // Zone mode (parameter 27 of 3, parameter 46 of 1, a raise of 0.5): two
  // groups of one closed square each, 20 by 20 at x = 0 and x = 50.
  static testing::LevroughJobTables two_zones() {
    testing::LevroughJobTables t = base();
    t.parameters[27] = 3;
    t.parameters[46] = 1;
    t.parameters[56] = 0.5f;
    t.pass_order =
        std::vector<testing::PassOrderRecord>{{1, 1, 1}, {9999, 9999, 9999}, {1, 2, 2}, {9999, 9999, 9999}};
    t.contour_files[{1, 1}] = contour_file(1, {square_loop(0, 0, 20)});
    t.contour_files[{1, 2}] = contour_file(1, {square_loop(50, 0, 20)});
    return t;
  }
  // The moves of a square's zone file between its ramp entry and its end.
  static Moves square(float x) {
    return {{x, 3.001, 1.8, kPlunge},    {x, 0, kLevel1, kPlunge},      {x + 20, 0, kLevel1, kCut},
            {x + 20, 20, kLevel1, kCut}, {x, 20, kLevel1, kCut},        {x, 0, kLevel1, kCut}};
  }

  testing::ChildResult build_and_run(const testing::LevroughJobTables& t,
                                     const std::vector<testing::StockSection>& x = {},
                                     const std::vector<testing::StockSection>& y = {}) {
    job.build(t);
    if (!x.empty()) testing::write_stock_sections(job.path(job.zone_rel("brutx.bin")), x);
    if (!y.empty()) testing::write_stock_sections(job.path(job.zone_rel("bruty.bin")), y);
    return job.run();
  }
};

// Stock sections over 1000000 by 89000 and no part model: a grid over their
// box would have far more cells than the engine takes.
std::vector<testing::StockSection> huge_stock() {
  return {{0, {{0, 5}, {89000, 5}}}, {1000000, {{0, 5}, {89000, 5}}}};
}

// The stop of the merge: its text, exit code 1, the marker left, no result
// file, the journal written before the merge.
void expect_merge_stop(const testing::LevroughJob& job, const testing::ChildResult& r, const std::string& text) {
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("\n " + text + "\n"), std::string::npos) << r.out;
  EXPECT_TRUE(job.has_tmp("erreur.tmp"));
  EXPECT_FALSE(job.exists(job.zone_rel("outil3.res")));
  EXPECT_TRUE(job.has_tmp("journal.tmp"));
  // The contour files stay with the zone files, for the next try.
  EXPECT_TRUE(job.has_tmp("pm1.1"));
  EXPECT_TRUE(job.has_tmp("pm1.2"));
}

TEST_F(LevroughZoneRun, TheZoneFilesAreMergedIntoTheResultFile) {
  const testing::ChildResult r = build_and_run(two_zones());
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  // Group 2 first (its centre is nearer (99999, 99999)), from no current
  // point at the clearance; its first point written again as the pass
  // starts. Then group 1, linked at the clearance over the 50 between them
  // (no part model below); the final retract; no block marker anywhere.
  Moves want{{50, 3.001, kClearance, kRapid}, {50, 3.001, 4.8, kRapid}, {50, 3.001, 1.8, kPlunge}};
  add(want, square(50));
  add(want, {{50, 0, kClearance, kRapid}, {0, 3.001, kClearance, kRapid}, {0, 3.001, 4.8, kRapid},
             {0, 3.001, 1.8, kPlunge}});
  add(want, square(0));
  want.push_back({0, 0, kClearance, kRapid});
  EXPECT_EQ(result(), result_file(want));
  EXPECT_FALSE(job.has_tmp("zone1.tmp"));
  EXPECT_FALSE(job.has_tmp("zone2.tmp"));
  EXPECT_FALSE(job.has_tmp("pm1.1"));
  EXPECT_FALSE(job.has_tmp("pm1.2"));
  EXPECT_FALSE(job.has_tmp("erreur.tmp"));
  EXPECT_TRUE(job.has_tmp("journal.tmp"));
  // The merge's title between lines of seven blanks, after the run's own.
  EXPECT_NE(r.out.find("\n        \n t42\n        \n"), std::string::npos) << r.out;
}

TEST_F(LevroughZoneRun, AStockGridThatCannotBeMadeStopsTheRunAndKeepsTheZoneFiles) {
  const testing::ChildResult r = build_and_run(two_zones(), huge_stock());
  expect_merge_stop(job, r, "memory pb: kf3_create_grid");
  // Each group's file: the header with the tool radius, its moves, and at
  // its group end a rapid at the clearance and a block marker.
  Moves zone1{kBlockMarker, {0, 3.001, kClearance, kRapid}, {0, 3.001, 4.8, kRapid}};
  add(zone1, square(0));
  add(zone1, {{0, 0, kClearance, kRapid}, kBlockMarker});
  EXPECT_EQ(job.tmp_file("zone1.tmp"), kZoneHeader + testing::result_lines(zone1));
  Moves zone2{{50, 3.001, kClearance, kRapid}, {50, 3.001, 4.8, kRapid}};
  add(zone2, square(50));
  add(zone2, {{50, 0, kClearance, kRapid}, kBlockMarker});
  EXPECT_EQ(job.tmp_file("zone2.tmp"), kZoneHeader + testing::result_lines(zone2));
}

TEST_F(LevroughZoneRun, LinksAreLiftedOverTheStockSections) {
  // A floor of the part at the level under both squares: without stock the
  // link between the zones goes to the part's height along the hop (3.1 for
  // the tool with the lift margin of 3) + the bare clearance of 5; over a
  // block of stock of height 5 (not yet cut between the squares) it goes to
  // margin + cutter radius + stock = 3 + 6 + 5.
  testing::LevroughJobTables t = two_zones();
  testing::ModelFace floor;
  floor.loops = {{{-10, -10, kLevel1}, {80, -10, kLevel1}, {80, 30, kLevel1}, {-10, 30, kLevel1}}};
  t.faces = {floor};
  const auto hop = [](float h) {
    return testing::result_lines({{50, 0, h, kRapid}, {0, 3.001, h, kRapid}, {0, 3.001, 4.8, kRapid}});
  };
  {
    SCOPED_TRACE("without stock");
    const testing::ChildResult r = build_and_run(t);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(result().find(hop(8.1f)), std::string::npos) << result();
  }
  {
    SCOPED_TRACE("with stock");
    const testing::ChildResult r =
        build_and_run(t, testing::stock_block(0, 70, 0, 20, 2, 5), testing::stock_block(0, 20, 0, 70, 2, 5));
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_NE(result().find(hop(14.0f)), std::string::npos) << result();
    EXPECT_FALSE(job.has_tmp("zone1.tmp"));
    EXPECT_FALSE(job.has_tmp("zone2.tmp"));
    EXPECT_EQ(r.out.find("no cutter"), std::string::npos) << r.out;
  }
}

TEST_F(LevroughZoneRun, NoCutterForTheStockMapAndNoBrutyBin) {
  // A ball of 0.5: no cutter mesh within the map's tolerance of 0.7, so the
  // map stays uncut; brutx.bin alone raises it.
  testing::LevroughJobTables t = two_zones();
  t.parameters[3] = 0.5f;
  t.parameters[4] = 0;
  const testing::ChildResult r = build_and_run(t, testing::stock_block(0, 70, 0, 20, 2, 5));
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("\n no cutter for the stock map: links stay above the uncut stock\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\n bruty.bin not found: the stock map stands on brutx.bin alone\n"), std::string::npos)
      << r.out;
  EXPECT_TRUE(job.exists(job.zone_rel("outil3.res")));
  EXPECT_FALSE(job.has_tmp("zone1.tmp"));
  EXPECT_FALSE(job.has_tmp("zone2.tmp"));
}

TEST_F(LevroughZoneRun, ABadStockSectionFileStopsTheRunAndKeepsTheZoneFiles) {
  testing::LevroughJobTables t = two_zones();
  job.build(t);
  const std::string good = testing::stock_section_file(testing::stock_block(0, 4, 0, 4, 2, 0));
  job.write(job.zone_rel("brutx.bin"), good.substr(0, good.size() - 15));
  const testing::ChildResult r = job.run();
  expect_merge_stop(job, r, "brutx.bin: record 15 cannot be read");
  EXPECT_TRUE(job.has_tmp("zone1.tmp"));
  EXPECT_TRUE(job.has_tmp("zone2.tmp"));
}

TEST_F(LevroughZoneRun, WithStockOptOneZoneFileOfBothGroups) {
  testing::LevroughJobTables t = two_zones();
  t.stock_opt = true;
  const testing::ChildResult r = build_and_run(t, huge_stock());
  expect_merge_stop(job, r, "memory pb: kf3_create_grid");
  EXPECT_EQ(r.out.substr(0, 13), "   \n     \nt69") << r.out;
  EXPECT_FALSE(job.has_tmp("zone2.tmp"));
  const std::string zone1 = job.tmp_file("zone1.tmp");
  // Both groups in zone 1, one header, closed only at the end: the group end
  // between them writes nothing, group 2 goes on from where group 1 ended.
  EXPECT_EQ(zone1.substr(0, 76), kZoneHeader + testing::result_line(kBlockMarker));
  std::size_t markers = 0;
  for (std::size_t at = zone1.find("-1004"); at != std::string::npos; at = zone1.find("-1004", at + 1)) ++markers;
  EXPECT_EQ(markers, 2u);
  EXPECT_NE(zone1.find(testing::result_line({0, 0, kLevel1, kCut}) + testing::result_line({0, 0, kClearance, kRapid}) +
                       testing::result_line({50, 0, kClearance, kRapid})),
            std::string::npos)
      << zone1;
  EXPECT_EQ(zone1.substr(zone1.size() - 2 * 38), testing::result_lines({{53, 0, kClearance, kRapid}, kBlockMarker}));
}

TEST_F(LevroughZoneRun, WithStockOptTheOneZoneIsMergedInFileOrder) {
  testing::LevroughJobTables t = two_zones();
  t.stock_opt = true;
  const testing::ChildResult r = build_and_run(t);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  // Two closed passes in one zone, in file order: the square at 0 as its
  // ramp entered it, then the one at 50 as the run entered it from there
  // (its ramp along its first side), linked at the clearance.
  Moves want{{0, 3.001, kClearance, kRapid}, {0, 3.001, 4.8, kRapid}, {0, 3.001, 1.8, kPlunge}};
  add(want, square(0));
  add(want, {{0, 0, kClearance, kRapid}, {50, 0, kClearance, kRapid}, {50, 0, 4.8, kRapid}, {50, 0, 1.8, kPlunge},
             {50, 0, 1.8, kPlunge}, {53, 0, kLevel1, kPlunge}, {70, 0, kLevel1, kCut}, {70, 20, kLevel1, kCut},
             {50, 20, kLevel1, kCut}, {50, 0, kLevel1, kCut}, {53, 0, kLevel1, kCut}, {53, 0, kClearance, kRapid}});
  EXPECT_EQ(result(), result_file(want));
  EXPECT_FALSE(job.has_tmp("zone1.tmp"));
}

}  // namespace
}  // namespace kvl::levrough
