// End-to-end runs of levrough on small jobs: the exact bytes of the result
// file, the journal and list.tmp.
#include "programs/levrough/run_job_test.h"

#include <cmath>

#include "testing/framed_file.h"
#include "testing/trace_job.h"

namespace kvl::levrough {
namespace {

using testing::kBlockMarker;
using testing::kCut;
using testing::kPlunge;
using testing::kRapid;
using testing::Move;

// The plainest run, and the pattern the other jobs vary: a rapid at the clearance to the ramp's
// start, a rapid down to 4.8, a plunge to 1.8, the ramp into the first corner, the cuts round the
// square, then a rapid up and the closing block marker.
TEST_F(LevroughRun, OneLevelWithOneClosedSquare) {
  testing::LevroughJobTables t = base();
  t.contour_files[{1, 1}] = contour_file(1, {square_loop(0, 0, 20)});
  const testing::ChildResult r = build_and_run(t);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  // Level 1: the approach height is min(25, -1.2 + 3) + 3 = 4.8, ramps start
  // at -1.2 + 3 = 1.8. The ramp of 3 at 45 degrees (rampe turns degrees into
  // radians by 0.01745) runs back along the last side into (0, 0).
  const float ramp = 3.0f / std::tan(45.0f * 0.01745f);
  // The ramp drops 3, from 1.8 to -1.2. With 0.01745 as the factor the angle falls a little short
  // of 45 degrees, its tangent is about 0.9997 and the start lies 3.001 back, not 3; the later
  // tests write that number out.
  EXPECT_EQ(result(), result_file({kBlockMarker,
                                   {0, ramp, kClearance, kRapid},
                                   {0, ramp, 4.8, kRapid},
                                   {0, ramp, 1.8, kPlunge},
                                   {0, 0, kLevel1, kPlunge},
                                   {20, 0, kLevel1, kCut},
                                   {20, 20, kLevel1, kCut},
                                   {0, 20, kLevel1, kCut},
                                   {0, 0, kLevel1, kCut},
                                   {0, 0, kClearance, kRapid},
                                   kBlockMarker}));
  // The contour file goes once the toolpath is complete. A run that stops leaves the error marker
  // behind, so its absence shows a normal end.
  EXPECT_FALSE(job.has_tmp("pm1.1"));
  EXPECT_FALSE(job.has_tmp("erreur.tmp"));
  EXPECT_FALSE(job.has_tmp("first.tmp"));
  // The journal: texts 32 to 34 with their values, no text 35 with one level.
  EXPECT_EQ(job.tmp_file("journal.tmp"),
            testing::crlf_lines({"t29", "           ", "t30", "t31", "           ",
                                 "t32                          -1.25", "t33                          -1.20",
                                 "t34                          25.00", "         ", "         "}));
  EXPECT_EQ(r.out.substr(0, 13), "   \nt69\n  \n\r ");
  // The contour is entered along a ramp, no plunge point is listed and the journal above ends
  // without the table.
  EXPECT_FALSE(job.has_tmp("list.tmp"));
}

TEST_F(LevroughRun, OneLevelWithOpenContoursAResidualPointAndAPlungeHole) {
  testing::LevroughJobTables t = base();
  // Contour 1 the pocket; contour 2 a small square (a residual point at its
  // centre (21, 31)); contour 3 a small square kept by its 99998 break (a
  // plunge hole); three passes, the last one cut first.
  std::vector<testing::Record> f;
  testing::add_contour(f, 1, 1, 1, square_loop(0, 0, 40));
  // Its centre (21, 31) is nearest to the pass at y 27, so it is reached from there: from the foot
  // at (21.007, 27) to the point and back to the same foot.
  testing::add_contour(f, 1, 1, 2, square_loop(20, 30, 2));
  testing::add_contour(f, 1, 1, 3, square_loop(30, 10, 2));
  // This break follows contour 3 and its third word keeps the small square in the list; with a 0
  // there it would become a residual point like contour 2.
  f.push_back({99999.0f, 90000.0f, 99998.0f});
  // The passes alternate in direction, so each one starts level in x with the end of its
  // neighbour. Cut from the last: (1, 27) to (39, 27), a step of 7 to (39, 20), back to (1, 20), a
  // step of 6 to (1, 14).
  testing::add_pass(f, {{1, 14}, {39, 14}}, {1, 1});
  testing::add_pass(f, {{39, 20}, {1, 20}}, {1, 1});
  testing::add_pass(f, {{1, 27}, {39, 27}}, {1, 1});
  f.push_back({99999.0f, 0.0f, 0.0f});
  t.contour_files[{1, 1}] = f;
  const testing::ChildResult r = build_and_run(t);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  // Distance decides how two pieces are joined. From (0, 0) to (1, 27) the tool lifts to the
  // clearance and comes down again, while the steps of 7 and 6 between passes are cut at the
  // level. The hole's square runs from y 10 to 12, 2 away from the pass at y 14, so the pass
  // leaves at x 30, goes round from (30, 12) back to (30, 12) and rejoins at (30, 14).
  EXPECT_EQ(result(), result_file({kBlockMarker,
                                   {0, 3.001, kClearance, kRapid},  // contour 1 by its ramp
                                   {0, 3.001, 4.8, kRapid},
                                   {0, 3.001, 1.8, kPlunge},
                                   {0, 0, kLevel1, kPlunge},
                                   {40, 0, kLevel1, kCut},
                                   {40, 40, kLevel1, kCut},
                                   {0, 40, kLevel1, kCut},
                                   {0, 0, kLevel1, kCut},
                                   {0, 0, kClearance, kRapid},  // 27 away: linked
                                   {1, 27, kClearance, kRapid},
                                   {1, 27, 4.8, kRapid},
                                   {1, 27, kLevel1, kPlunge},
                                   {21.007, 27, kLevel1, kCut},  // the foot, the residual point
                                   {21.007, 30.993, kLevel1, kCut},  // (petitctr's interior point), the foot
                                   {21.007, 27, kLevel1, kCut},
                                   {39, 27, kLevel1, kCut},
                                   {39, 20, kLevel1, kCut},  // the pass starting nearest, 7 away: at the level
                                   {1, 20, kLevel1, kCut},
                                   {1, 14, kLevel1, kCut},
                                   {30, 14, kLevel1, kCut},  // round the plunge hole from its point nearest
                                   {30, 12, kLevel1, kCut},
                                   {32, 12, kLevel1, kCut},
                                   {32, 10, kLevel1, kCut},
                                   {30, 10, kLevel1, kCut},
                                   {30, 12, kLevel1, kCut},
                                   {30, 14, kLevel1, kCut},
                                   {39, 14, kLevel1, kCut},
                                   {39, 14, kClearance, kRapid},
                                   kBlockMarker}));
  EXPECT_FALSE(job.has_tmp("pm1.1"));
}

TEST_F(LevroughRun, TwoLevelsSortedByTrioptim) {
  testing::LevroughJobTables t = base();
  // The step from -1.2 to -3.7 is 2.5. Level 2's ramp therefore drops 2.5 from level 1's height
  // and starts 2.5 / 0.9997 = 2.501 back, and the journal gives the step as 2.50 - 0.05 = 2.45.
  t.levels = std::vector<float>{kLevel1, -3.7f};
  // A pass record begins with the level and the zone; a record of 9999 ends a group. Here each
  // level is a group of its own, the deeper one first.
  t.pass_order = std::vector<testing::PassOrderRecord>{{2, 1, 1}, {9999, 9999, 9999}, {1, 1, 1}, {9999, 9999, 9999}};
  t.level_limits[2] = testing::level_limit_records(2, -3.7f, {});
  t.contour_files[{1, 1}] = contour_file(1, {square_loop(0, 0, 20)});
  t.contour_files[{2, 1}] = contour_file(2, {square_loop(0, 0, 20)});
  const testing::ChildResult r = build_and_run(t);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  // The sorted order is written back to the same file, without the group ends. Level 1 has to come
  // first, since level 2's plunge starts at level 1's height, where the stock must already be
  // gone.
  EXPECT_EQ(job.tmp_file("optimiz.tmp"), testing::framed_file({{1, 1, 1}, {2, 1, 1}}));
  // Level 2 starts with a block marker; its ramp of 2.5 starts at level 1's
  // Z, min(-1.2, -3.7 + 3), reached from level 1 + 3.
  EXPECT_EQ(result(), result_file({kBlockMarker,
                                   {0, 3.001, kClearance, kRapid},
                                   {0, 3.001, 4.8, kRapid},
                                   {0, 3.001, 1.8, kPlunge},
                                   {0, 0, kLevel1, kPlunge},
                                   {20, 0, kLevel1, kCut},
                                   {20, 20, kLevel1, kCut},
                                   {0, 20, kLevel1, kCut},
                                   {0, 0, kLevel1, kCut},
                                   {0, 0, kClearance, kRapid},
                                   kBlockMarker,
                                   {0, 2.501, kClearance, kRapid},
                                   {0, 2.501, 1.8, kRapid},
                                   {0, 2.501, kLevel1, kPlunge},
                                   {0, 0, -3.7, kPlunge},
                                   {20, 0, -3.7, kCut},
                                   {20, 20, -3.7, kCut},
                                   {0, 20, -3.7, kCut},
                                   {0, 0, -3.7, kCut},
                                   {0, 0, kClearance, kRapid},
                                   kBlockMarker}));
  // Two levels: text 35 with the level step less 0.05.
  EXPECT_EQ(job.tmp_file("journal.tmp"),
            testing::crlf_lines({"t29", "           ", "t30", "t31", "           ",
                                 "t32                          -1.25", "t33                          -3.70",
                                 "t34                          25.00", "t35                           2.45", "         ",
                                 "         "}));
}

TEST_F(LevroughRun, Mode205RegroupedByTriz205) {
  testing::LevroughJobTables t = base();
  t.parameters[28] = 205;
  t.parameters[46] = 1;
  t.parameters[19] = 1;
  t.levels = std::vector<float>{-1.0f, -2.0f};
  t.level_limits[1] = testing::level_limit_records(1, -1.0f, {});
  t.level_limits[2] = testing::level_limit_records(2, -2.0f, {});
  // One group, level by level: both zones at level 1, then both at level 2.
  t.pass_order = std::vector<testing::PassOrderRecord>{{1, 1, 1}, {1, 2, 2}, {2, 1, 1}, {2, 2, 2}, {9999, 9999, 9999}};
  for (int l = 1; l <= 2; ++l) {
    t.contour_files[{l, 1}] = contour_file(l, {square_loop(0, 0, 10)});
    t.contour_files[{l, 2}] = contour_file(l, {square_loop(50, 0, 10)});
  }
  const testing::ChildResult r = build_and_run(t);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  // Each zone followed by the one under it: two groups.
  EXPECT_EQ(job.tmp_file("optimiz.tmp"),
            testing::framed_file({{1, 1, 1}, {2, 1, 1}, {9999, 9999, 9999}, {1, 2, 2}, {2, 2, 2}, {9999, 9999, 9999}}));
  // The cuts follow that order: zone 1 at Z -1 then -2, then zone 2 so.
  std::vector<std::pair<float, float>> cuts;  // (x of the zone, z)
  const std::string res = result();
  // Starts after the header line and steps from line end to line end. The last CR LF brings at to
  // the size and ends the loop, so the file must end on one.
  for (std::size_t at = res.find("\r\n") + 2; at < res.size(); at = res.find("\r\n", at) + 2) {
    const testing::Move m{std::stod(res.substr(at, 10)), std::stod(res.substr(at + 10, 10)),
                          std::stod(res.substr(at + 20, 10)), std::stoi(res.substr(at + 30, 6))};
    if (m.code != kCut) continue;
    const std::pair<float, float> zone{m.x < 30 ? 0.0f : 50.0f, static_cast<float>(m.z)};
    // Adds a pair only when it differs from the one before, so the four cuts of a square give one
    // entry, but a later return to a zone and depth would show as an extra one.
    if (cuts.empty() || cuts.back() != zone) cuts.push_back(zone);
  }
  EXPECT_EQ(cuts, (std::vector<std::pair<float, float>>{{0, -1}, {0, -2}, {50, -1}, {50, -2}}));
  for (int l = 1; l <= 2; ++l)
    for (int z = 1; z <= 2; ++z) EXPECT_FALSE(job.has_tmp("pm" + std::to_string(l) + "." + std::to_string(z)));
}

// With both a user point and a computed point offered, the user point wins; the entry goes
// straight down instead of along a ramp.
TEST_F(LevroughRun, UserPlungePointWithAVerticalEntry) {
  testing::LevroughJobTables t = base();
  t.parameters[42] = 0;  // vertical plunge
  t.parameters[27] = 3;  // contour 1 with the others, from the entry point
  // Inside contour 1 and clear of the island at 15 to 25. It is 5 from the left side and 5 from
  // the bottom; the result shows the left one, (0, 5), as the point taken.
  t.user_points = std::vector<testing::Xyz>{{5, 5, 0}};
  t.contour_files[{1, 1}] = contour_file(1, {square_loop(0, 0, 40), square_loop(15, 15, 10)});
  t.plunge_points = std::vector<testing::PlungeRecord>{{1, 30, 30, 0}};
  // A vertical entry takes the rapid right down to 1.8 with no stop at 4.8. Contour 1 is then cut
  // from (0, 5), a point on its last side, round to (0, 5) again. The island is not linked at the
  // level: it gets a lift and a plunge of its own at (15, 15).
  const testing::ChildResult r = build_and_run(t);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  // The user point chosen (kind 1): a vertical plunge there, the entry pass
  // to contour 1's nearest point; then the island.
  EXPECT_EQ(result(), result_file({kBlockMarker,
                                   {5, 5, kClearance, kRapid},
                                   {5, 5, 1.8, kRapid},
                                   {5, 5, kLevel1, kPlunge},
                                   {0, 5, kLevel1, kCut},
                                   {0, 0, kLevel1, kCut},
                                   {40, 0, kLevel1, kCut},
                                   {40, 40, kLevel1, kCut},
                                   {0, 40, kLevel1, kCut},
                                   {0, 5, kLevel1, kCut},
                                   {0, 5, kClearance, kRapid},
                                   {15, 15, kClearance, kRapid},
                                   {15, 15, 1.8, kRapid},
                                   {15, 15, kLevel1, kPlunge},
                                   {15, 15, kLevel1, kPlunge},
                                   {25, 15, kLevel1, kCut},
                                   {25, 25, kLevel1, kCut},
                                   {15, 25, kLevel1, kCut},
                                   {15, 15, kLevel1, kCut},
                                   {15, 15, kClearance, kRapid},
                                   kBlockMarker}));
  // The last digit tells the kind: 1 for a user point, 0 for a computed one. Only the entry point
  // is listed, not the plunge at the island's corner.
  EXPECT_EQ(job.tmp_file("list.tmp"), testing::crlf_lines({"         5.00         5.00        -1.20 1"}));
  EXPECT_EQ(job.tmp_file("journal.tmp"),
            testing::crlf_lines({"t29", "           ", "t30", "t31", "           ",
                                 "t32                          -1.25", "t33                          -1.20",
                                 "t34                          25.00", "         ", "         ", "           ", "t66",
                                 "           ", "t70", "t71", "        5.00        5.00       -1.20       -1.20"}));
}

// The job of the test before, less its user point: the run falls back on (30, 30).
TEST_F(LevroughRun, ComputedPlungePointWithAVerticalEntry) {
  testing::LevroughJobTables t = base();
  t.parameters[42] = 0;
  t.parameters[27] = 3;
  t.contour_files[{1, 1}] = contour_file(1, {square_loop(0, 0, 40), square_loop(15, 15, 10)});
  t.plunge_points = std::vector<testing::PlungeRecord>{{1, 30, 30, 0}};
  const testing::ChildResult r = build_and_run(t);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string res = result();
  // Cuts the result to the header and four lines of 38 characters: the marker, two rapids and the
  // plunge. The contour moves are left to the other tests.
  EXPECT_EQ(res.substr(0, std::string(kHeader).size() + 4 * 38),
            result_file({kBlockMarker, {30, 30, kClearance, kRapid}, {30, 30, 1.8, kRapid}, {30, 30, kLevel1, kPlunge}}));
  EXPECT_EQ(job.tmp_file("list.tmp"), testing::crlf_lines({"        30.00        30.00        -1.20 0"}));
  const std::string journal = job.tmp_file("journal.tmp");
  EXPECT_NE(journal.find("t71\r\n       30.00       30.00       -1.20       -1.20\r\n"), std::string::npos) << journal;
}

// Two groups give two zone files, one for each 9999 record; the squares are alike but for their x.
TEST_F(LevroughRun, ZoneModeUpToItsZoneFiles) {
  testing::LevroughJobTables t = base();
  t.parameters[27] = 3;
  t.parameters[46] = 1;
  t.parameters[56] = 0.5f;
  t.pass_order = std::vector<testing::PassOrderRecord>{{1, 1, 1}, {9999, 9999, 9999}, {1, 2, 2}, {9999, 9999, 9999}};
  t.contour_files[{1, 1}] = contour_file(1, {square_loop(0, 0, 20)});
  t.contour_files[{1, 2}] = contour_file(1, {square_loop(50, 0, 20)});
  const testing::ChildResult r = build_and_run(t);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("\n zone mode is not built yet\n"), std::string::npos) << r.out;
  EXPECT_TRUE(job.has_tmp("erreur.tmp"));
  EXPECT_FALSE(job.exists(job.zone_rel("outil3.res")));
  // The journal is written before the zone files are merged, so it is there although the run ended
  // with 1.
  EXPECT_TRUE(job.has_tmp("journal.tmp"));
  // Each group's file: the header with the tool radius, its moves, and at
  // its group end a rapid at the clearance and a block marker.
  const std::string header = "     1.300         0         0     0\r\n";
  EXPECT_EQ(job.tmp_file("zone1.tmp"), header + testing::result_lines({kBlockMarker,
                                                                        {0, 3.001, kClearance, kRapid},
                                                                        {0, 3.001, 4.8, kRapid},
                                                                        {0, 3.001, 1.8, kPlunge},
                                                                        {0, 0, kLevel1, kPlunge},
                                                                        {20, 0, kLevel1, kCut},
                                                                        {20, 20, kLevel1, kCut},
                                                                        {0, 20, kLevel1, kCut},
                                                                        {0, 0, kLevel1, kCut},
                                                                        {0, 0, kClearance, kRapid},
                                                                        kBlockMarker}));
  // Unlike zone 1, this file opens with a rapid and has no block marker before it; its one marker
  // stands at the end.
  EXPECT_EQ(job.tmp_file("zone2.tmp"), header + testing::result_lines({{50, 3.001, kClearance, kRapid},
                                                                        {50, 3.001, 4.8, kRapid},
                                                                        {50, 3.001, 1.8, kPlunge},
                                                                        {50, 0, kLevel1, kPlunge},
                                                                        {70, 0, kLevel1, kCut},
                                                                        {70, 20, kLevel1, kCut},
                                                                        {50, 20, kLevel1, kCut},
                                                                        {50, 0, kLevel1, kCut},
                                                                        {50, 0, kClearance, kRapid},
                                                                        kBlockMarker}));
}

// The two groups of the test before, now with stock.opt present, which sends them both to
// zone1.tmp.
TEST_F(LevroughRun, ZoneModeWithStockOptWritesOneZoneFile) {
  testing::LevroughJobTables t = base();
  t.parameters[27] = 3;
  t.parameters[46] = 1;
  t.parameters[56] = 0.5f;
  t.stock_opt = true;
  t.pass_order = std::vector<testing::PassOrderRecord>{{1, 1, 1}, {9999, 9999, 9999}, {1, 2, 2}, {9999, 9999, 9999}};
  t.contour_files[{1, 1}] = contour_file(1, {square_loop(0, 0, 20)});
  t.contour_files[{1, 2}] = contour_file(1, {square_loop(50, 0, 20)});
  const testing::ChildResult r = build_and_run(t);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out.substr(0, 13), "   \n     \nt69") << r.out;
  EXPECT_FALSE(job.has_tmp("zone2.tmp"));
  const std::string zone1 = job.tmp_file("zone1.tmp");
  // Both groups in zone 1, one header, closed only at the end: the group end
  // between them writes nothing, group 2 goes on from where group 1 ended.
  EXPECT_EQ(zone1.substr(0, 76), "     1.300         0         0     0\r\n" + testing::result_line(kBlockMarker));
  // Counts the code of the block marker: one at the start and one at the end, so the group end in
  // the middle added none.
  std::size_t markers = 0;
  for (std::size_t at = zone1.find("-1004"); at != std::string::npos; at = zone1.find("-1004", at + 1)) ++markers;
  EXPECT_EQ(markers, 2u);
  // These three lines must be neighbours: the last cut of group 1, the lift to the clearance, and
  // a rapid at that height across to group 2's corner at x 50.
  EXPECT_NE(zone1.find(testing::result_line({0, 0, kLevel1, kCut}) + testing::result_line({0, 0, kClearance, kRapid}) +
                       testing::result_line({50, 0, kClearance, kRapid})),
            std::string::npos)
      << zone1;
  // The last two lines, 38 characters each. Group 2 ends at (53, 0), 3 past its first corner along
  // the bottom side, and the rapid up leaves from there.
  EXPECT_EQ(zone1.substr(zone1.size() - 2 * 38), testing::result_lines({{53, 0, kClearance, kRapid}, kBlockMarker}));
}

}  // namespace
}  // namespace kvl::levrough
