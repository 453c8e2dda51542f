// levpocket end to end: jobs from readable tables run with the program in
// child processes (the fixture: run_job_test.h).
#include "programs/levpocket/run_job_test.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace kvl::levpocket {
namespace {

using testing::Move;

// The reading notes' two-level fixture: each level entered by the ray from
// the drilled point (the first ray, at angle 0, reaches the contour at
// (40, 20)), contour 1 cut once from there in its own turning sense; the
// second level is reached from the clearance above the same point.
TEST_F(LevpocketRun, TwoLevelsByRayEntry) {
  auto t = base();
  const auto r = build_and_run(t);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  std::vector<Move> moves;
  for (float z : {-1.2f, -4.2f}) {
    moves.push_back({99999, 99999, 99999, testing::kBlock});
    moves.push_back({40, 20, 25, testing::kRapid});
    moves.push_back({40, 20, 1.8f, testing::kRapid});
    moves.push_back({40, 20, z, testing::kPlunge});
    for (auto [x, y] : std::vector<std::array<float, 2>>{{20, 20}, {40, 20}, {40, 40}, {0, 40}, {0, 0}, {40, 0}, {40, 20}})
      moves.push_back({x, y, z, testing::kCut});
  }
  moves.push_back({40, 20, 25, testing::kRapid});
  moves.push_back({99999, 99999, 99999, testing::kBlock});
  EXPECT_EQ(result(), kHeader + testing::result_lines(moves));
  EXPECT_EQ(job.tmp_file("list.tmp"), "        20.00        20.00        -1.20 0\r\n"
                                      "        20.00        20.00        -4.20 0\r\n");
  EXPECT_EQ(job.tmp_file("journal.tmp"), testing::levrough_job_detail::crlf({
      "t29", "", "t30", "t31", "",
      "t32                          -1.30", "t33                          -4.20",
      "t34                          25.00", "t35                           2.90", "", "",
      "", "t66", "", "t70", "t71", "       20.00       20.00       -1.20       -4.20"}));
  EXPECT_FALSE(std::filesystem::exists(job.tmp_dir() + "/pm1.1"));
  EXPECT_FALSE(std::filesystem::exists(job.tmp_dir() + "/pm2.1"));
  EXPECT_FALSE(std::filesystem::exists(job.tmp_dir() + "/first.tmp"));
  EXPECT_FALSE(std::filesystem::exists(job.tmp_dir() + "/erreur.tmp"));
}
// Scan-line mode, vertical plunges, no stock-contact points: lines x = 3.6
// + 7.2 k across the 40 x 20 pocket, alternate lines the other way, each
// run reached by a link from the clearance.
TEST_F(LevpocketRun, ScanLinesAcrossThePocket) {
  auto t = one_zone({{1, 1, rectangle_loop(0, 0, 40, 20), 1}});
  t.parameters[22] = 2;
  const auto r = build_and_run(t);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  std::vector<Move> moves{testing::kBlockMarker};
  bool up = true;
  for (float x : {3.6f, 10.8f, 18.0f, 25.2f, 32.4f, 39.6f}) {
    const float y0 = up ? 0.0f : 20.0f, y1 = up ? 20.0f : 0.0f;
    if (x != 3.6f) moves.push_back({x, y0, kT, testing::kRapid});
    moves.push_back({x, y0, x == 3.6f ? kT : 1.8f, testing::kRapid});
    if (x == 3.6f) moves.push_back({x, y0, 1.8f, testing::kRapid});
    moves.push_back({x, y0, -1.2f, testing::kPlunge});
    moves.push_back({x, y1, -1.2f, testing::kCut});
    moves.push_back({x, y1, kT, testing::kRapid});
    up = !up;
  }
  moves.push_back(testing::kBlockMarker);
  EXPECT_EQ(result(), result_file(moves));
  EXPECT_FALSE(job.has_tmp("pm1.1"));
  EXPECT_FALSE(job.has_tmp("erreur.tmp"));
}

using Moves = std::vector<Move>;
constexpr int kRapid = testing::kRapid, kPlunge = testing::kPlunge, kCut = testing::kCut;

// Moves at the level -1.2, all cuts.
Moves cuts(const std::vector<std::array<float, 2>>& points) {
  Moves m;
  for (auto [x, y] : points) m.push_back({x, y, -1.2f, kCut});
  return m;
}
Moves join(std::initializer_list<Moves> parts) {
  Moves out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// From the clearance down to the level at (x, y): over at T, to the
// approach height 1.8, the plunge.
Moves plunge_at(float x, float y) { return {{x, y, kT, kRapid}, {x, y, 1.8f, kRapid}, {x, y, -1.2f, kPlunge}}; }
Moves retract(float x, float y) { return {{x, y, kT, kRapid}}; }
const Moves kBlock{testing::kBlockMarker};

// Scan-line mode on a pocket 3 wide: the first line (x 3.6) lies beyond
// it, so no line crosses the area (r = 2). With vertical plunges the ray
// entry from the drilled point (1.5, 10) lands where its hop reaches the
// level (no part model: at the contour point (3, 10)), goes to P and back,
// and cuts the lap of contour 1.
TEST_F(LevpocketRun, ScanLinesThatMissTheAreaEnterByTheRay) {
  auto t = one_zone({{1, 1, rectangle_loop(0, 0, 3, 20), 1}});
  t.parameters[22] = 2;
  t.plunge_points = std::vector<testing::PlungeRecord>{{1, 1.5f, 10.0f, 0.0f}};
  const auto r = build_and_run(t);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(result(), result_file(join({kBlock, plunge_at(3, 10),
                                        cuts({{1.5f, 10}, {3, 10}, {3, 0}, {0, 0}, {0, 20}, {3, 20}, {3, 10}}),
                                        retract(3, 10), kBlock})));
  EXPECT_EQ(job.tmp_file("list.tmp"), "         1.50        10.00        -1.20 0\r\n");
}

// The same with a 30 degree ramp: the ramp runs down contour 1 from its
// first point, from Z(1) + max(C, S) = 1.8 (reached from 4.8, the approach
// height plus C), then the lap.
TEST_F(LevpocketRun, ScanLinesThatMissTheAreaEnterByARamp) {
  auto t = one_zone({{1, 1, rectangle_loop(0, 0, 3, 20), 1}});
  t.parameters[22] = 2;
  t.parameters[42] = 30;
  const auto r = build_and_run(t);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(result(), result_file(join({kBlock,
                                        {{0, 5.197f, kT, kRapid}, {0, 5.197f, 4.8f, kRapid}, {0, 5.197f, 1.8f, kPlunge},
                                         {0, 0, -1.2f, kPlunge}},
                                        cuts({{3, 0}, {3, 20}, {0, 20}, {0, 0}}), retract(0, 0), kBlock})));
  EXPECT_FALSE(job.has_tmp("list.tmp"));
}

// Scan-line mode with an island touched by the stock (contact points at
// (30, 9) and (30, 31)): the lines every 11.97 (the step 20 limited to 1.9
// Rmax) skip the island; then the scan-line entry, on lines every 2 from x
// 1, finds at x 21 the pair (outer contour, island): it plunges at the
// first crossing (a single level: the two crossing points alone), goes to
// the island and round it once.
TEST_F(LevpocketRun, ScanLineEntryIntoAnIsland) {
  auto t = one_zone({{1, 1, rectangle_loop(0, 0, 60, 40), 1}, {0, 1, rectangle_loop(20, 10, 40, 30), 2}});
  t.parameters[22] = 2;
  t.opt02 = "7.2 2 0 20 0.0";
  t.contact_points = std::vector<testing::Xyz>{{30, 9, 0}, {30, 31, 0}};
  const auto r = build_and_run(t);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(result(),
            result_file(join({kBlock, plunge_at(5.985f, 0), cuts({{5.985f, 40}}), retract(5.985f, 40),
                              plunge_at(17.955f, 40), cuts({{17.955f, 0}}), retract(17.955f, 0),
                              plunge_at(29.925f, 0), cuts({{29.925f, 10}}), retract(29.925f, 10),
                              plunge_at(29.925f, 30), cuts({{29.925f, 40}}), retract(29.925f, 40),
                              plunge_at(41.895f, 40), cuts({{41.895f, 0}}), retract(41.895f, 0),
                              plunge_at(53.865f, 0), cuts({{53.865f, 40}}), retract(53.865f, 40),
                              plunge_at(21, 0), cuts({{21, 10}, {40, 10}, {40, 30}, {20, 30}, {20, 10}, {21, 10}}),
                              retract(21, 10), kBlock})));
}

// Three zones in three groups with the reordering (parameter 46 of 1): the
// third (x 12..22) is nearer the end of the first than the second (x
// 100..110) is, so it moves up; the links are rewritten and the final
// retract goes up above the new last point.
TEST_F(LevpocketRun, TheReorderingPutsTheNearestZoneNext) {
  auto t = one_zone({});
  t.parameters[22] = 2;
  t.parameters[46] = 1;
  t.pass_order = std::vector<testing::PassOrderRecord>{{1, 1, 1}, {9999, 9999, 9999}, {1, 2, 2},
                                                       {9999, 9999, 9999}, {1, 3, 3}, {9999, 9999, 9999}};
  t.contour_files[{1, 1}] = contour_records({{1, 1, rectangle_loop(0, 0, 10, 20), 1}});
  t.contour_files[{1, 2}] = contour_records({{1, 1, rectangle_loop(100, 0, 110, 20), 1}});
  t.contour_files[{1, 3}] = contour_records({{1, 1, rectangle_loop(12, 0, 22, 20), 1}});
  job.build(t);
  // Without the reordering: the zones in the file's order.
  auto plain = t;
  plain.parameters[46] = 0;
  testing::LevroughJob unordered;
  unordered.build(plain);
  ASSERT_EQ(unordered.run(testing::program_path("levpocket")).exit_code, 0);
  const auto zone = [](float x) { return join({plunge_at(x, 0), cuts({{x, 20}})}); };
  const auto rest = [](float x) { return Moves{{x, 0, 1.8f, kRapid}, {x, 0, -1.2f, kPlunge}, {x, 20, -1.2f, kCut}}; };
  EXPECT_EQ(unordered.zone_file("outil3.res"),
            result_file(join({kBlock, zone(3.6f), retract(3.6f, 20), zone(103.6f), retract(103.6f, 20), zone(15.6f),
                              retract(15.6f, 20), kBlock})));
  const auto r = job.run(testing::program_path("levpocket"));
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("\n 192 , 113 , 41\n"), std::string::npos) << r.out;
  EXPECT_EQ(result(), result_file(join({kBlock, zone(3.6f), retract(3.6f, 20), {{15.6f, 0, kT, kRapid}}, rest(15.6f),
                                        retract(15.6f, 20), {{103.6f, 0, kT, kRapid}}, rest(103.6f),
                                        retract(103.6f, 20), kBlock})));
  EXPECT_FALSE(job.has_tmp("erreur.tmp"));
}

// Parameter 58 of 10: the first zone (side 8) is too small and its centre
// (4, 4) is kept; the second (side 12, the same centre) exceeds 10 by less
// than 3 and is skipped near it; the third (side 14) exceeds it by 4 and is
// machined.
TEST_F(LevpocketRun, SmallZonesAndZonesNearThemAreSkipped) {
  auto t = one_zone({});
  t.parameters[58] = 10;
  t.pass_order = std::vector<testing::PassOrderRecord>{{1, 1, 1}, {1, 2, 2}, {1, 3, 3}, {9999, 9999, 9999}};
  t.contour_files[{1, 1}] = contour_records({{1, 1, square_loop(0, 0, 8), 1}});
  t.contour_files[{1, 2}] = contour_records({{1, 1, square_loop(-2, -2, 12), 1}});
  t.contour_files[{1, 3}] = contour_records({{1, 1, square_loop(-3, -3, 14), 1}});
  const auto r = build_and_run(t);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const std::string res = result();
  EXPECT_NE(res.find(testing::result_line({11, 11, -1.2, kCut})), std::string::npos) << res;
  for (float v : {8.0f, 10.0f})
    EXPECT_EQ(res.find(testing::result_line({v, v, -1.2, kCut})), std::string::npos) << res;
  // Every contour file read is deleted at the end, skipped ones included.
  EXPECT_FALSE(job.has_tmp("pm1.1"));
  EXPECT_FALSE(job.has_tmp("pm1.3"));
}

// Leading points (?CFG/vupt.cnf exists): the user point (-5, 20) lies left
// of the box of the stock-contact points (10..30 x 10..30) at mid height,
// so the drilled point (20, 20) gives the leading point (10 - 6.3, 20);
// the user point (20, 20), inside the box, gives none.
TEST_F(LevpocketRun, LeadingPointsOutsideTheStock) {
  auto t = one_zone({{1, 1, square_loop(0, 0, 40), 1}});
  t.user_points = std::vector<testing::Xyz>{{-5, 20, 0}, {20, 20, 0}};
  t.contact_points = std::vector<testing::Xyz>{{10, 10, 0}, {30, 30, 0}};
  job.build(t);
  job.write("home/config/vupt.cnf", "");
  const auto on = job.run(testing::program_path("levpocket"));
  ASSERT_EQ(on.exit_code, 0) << on.out;
  EXPECT_NE(on.out.find("\nleading point created\n for x,y 3.69999981 20.0000000\n\nt69\n"), std::string::npos)
      << on.out;
  EXPECT_EQ(on.out.find("leading point created", on.out.find("leading point created") + 1), std::string::npos);
  // Without the switch file: no leading point.
  testing::LevroughJob off;
  off.build(t);
  const auto r = off.run(testing::program_path("levpocket"));
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.out.find("leading point"), std::string::npos) << r.out;
}

// $KVL_V97_METHOD: only "on" switches the test on (console line and an
// empty line); with it, no stock-contact point near contour 1 makes the
// sense -1, so the lap after the ray entry turns the other way.
TEST_F(LevpocketRun, TheV97Switch) {
  const auto t = one_zone({{1, 1, square_loop(0, 0, 40), 1}});
  job.build(t);
  const std::string plain = "\n$KVL_V97_METHOD = off\nt69\n";
  const struct {
    testing::EnvList env;
    std::string console;
    Moves lap;
  } cases[] = {
      {{}, plain, cuts({{20, 20}, {40, 20}, {40, 40}, {0, 40}, {0, 0}, {40, 0}, {40, 20}})},
      {{{"KVL_V97_METHOD", "yes"}}, plain, cuts({{20, 20}, {40, 20}, {40, 40}, {0, 40}, {0, 0}, {40, 0}, {40, 20}})},
      {{{"KVL_V97_METHOD", "on"}}, "\n$KVL_V97_METHOD = on\n\nt69\n",
       cuts({{20, 20}, {40, 20}, {40, 0}, {0, 0}, {0, 40}, {40, 40}, {40, 20}})},
  };
  for (const auto& c : cases) {
    job.build(t);
    const auto r = run_with(c.env);
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find(c.console), std::string::npos) << r.out;
    EXPECT_EQ(result(), result_file(join({kBlock, plunge_at(40, 20), c.lap, retract(40, 20), kBlock})));
  }
}

// The contour file as the run classifies it: a repeated point is cut once;
// a small contour closed by a break of y 99999 is a residual zone, not a
// contour (its points are never cut); with z 99998 on that break it stays
// a contour of flag 1 and is entered from contour 1 (nothing of it is
// dropped: its corner (11, 11) is cut).
TEST_F(LevpocketRun, TheRunCutsTheContoursAsClassified) {
  const auto file = [](float z) {
    std::vector<testing::Record> f{{99999.0f, 1.0f, 1.0f}};
    for (auto [x, y] : std::vector<std::array<float, 2>>{{0, 0}, {40, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}})
      f.push_back({x, y, 2.0f});  // each point names contour 2 (entered from it when it is a contour)
    f.push_back({99999.0f, 99999.0f, 0.0f});
    for (auto [x, y] : std::vector<std::array<float, 2>>{{10, 10}, {11, 10}, {11, 11}, {10, 11}, {10, 10}})
      f.push_back({x, y, 0.0f});
    f.push_back({99999.0f, 99999.0f, z});
    return f;
  };
  for (const float z : {0.0f, 99998.0f}) {
    auto t = one_zone({});
    t.contour_files[{1, 1}] = file(z);
    testing::LevroughJob run_job;
    run_job.build(t);
    const auto r = run_job.run(testing::program_path("levpocket"));
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const std::string res = run_job.zone_file("outil3.res");
    const std::string corner = testing::result_line({40, 0, -1.2, kCut});
    EXPECT_EQ(res.find(corner + corner), std::string::npos) << res;
    EXPECT_EQ(res.find(testing::result_line({11, 11, -1.2, kCut})) != std::string::npos, z == 99998.0f) << res;
  }
}

// Records that write no move: the end still writes the final retract as
// the position stands (99999, the undefined point, when nothing was cut),
// then the block marker; each contour file read is deleted.
TEST_F(LevpocketRun, RecordsWithoutMoves) {
  const struct {
    const char* what;
    std::vector<testing::Record> file;
  } cases[] = {
      {"breaks only", {{99999.0f, 1.0f, 1.0f}, {99999.0f, 0.0f, 0.0f}}},
      {"an empty file", {}},
      {"a zone below the minimum size (4)", contour_records({{1, 1, square_loop(0, 0, 3), 1}})},
  };
  for (const auto& c : cases) {
    auto t = one_zone({});
    t.contour_files[{1, 1}] = c.file;
    testing::LevroughJob run_job;
    run_job.build(t);
    const auto r = run_job.run(testing::program_path("levpocket"));
    ASSERT_EQ(r.exit_code, 0) << c.what << r.out;
    EXPECT_EQ(run_job.zone_file("outil3.res"), result_file({{99999, 99999, kT, kRapid}, testing::kBlockMarker})) << c.what;
    EXPECT_FALSE(run_job.has_tmp("pm1.1")) << c.what;
    EXPECT_FALSE(run_job.has_tmp("erreur.tmp")) << c.what;
  }
}

}  // namespace
}  // namespace kvl::levpocket
