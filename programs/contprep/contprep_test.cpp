// End-to-end: the real program on job directories built from tables.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "programs/contprep/test_job.h"

namespace kvl::contprep {
namespace {

using testing::ChildResult;

// The three break records share x = 99999 and differ in the other two words. This one carries
// level and zone ahead of a contour in the default branch, pass_break has zeros there and frames
// the passes, and ring_break is the marker of the rings branch.
Record zone_break(float level, float zone) { return {99999.0f, level, zone}; }
// The third word depends on the file: the contour number in a rewritten default file, the Z in a
// ring point, and otherwise whatever the input held.
Record pt(float x, float y, float third) { return {x, y, third}; }
Record pass_break() { return {99999.0f, 0.0f, 0.0f}; }
Record ring_break() { return {99999.0f, 99999.0f, 99998.0f}; }

// The closed square as the rewritten file holds it: contour k's points.
std::vector<Record> contour(float x, float y, float side, float k) { return square(x, y, side, k); }

// The test framework builds a new fixture, and so a new job, for each TEST_F. Table tests that
// need untouched files build their own job named fresh in the loop, since a run rewrites or
// deletes its inputs.
class ContprepRun : public ::testing::Test {
 protected:
  // Both names come back in the program's output: the rings branch prints the first, the default
  // branch the second, and two tests compare those leading lines.
  ContprepRun() {
    job.catalogue({{139, "Stock rings"}, {147, "Contour preparation"}});
  }
  // The default branch: a sweep of lines of constant x, step a4, one way.
  void default_job(float a1 = 1.0f, int pass_mode = 1, float a4 = 4.0f) const {
    // Parameter 27 is absent here, which leads to the default branch; ring_job sets it to 3. The
    // three levels need no zone files: a test adds files just for the levels it is about.
    job.tool({{1, 1.0f}, {34, 1.0f}});
    // a1 and a4 also set the distance below which contours are bridged, 0.6 min(a1, a4), so the
    // defaults 1 and 4 give 0.6. A test that needs a wider bridge has to raise a1.
    job.opt02(a1, 1, pass_mode, a4, 10.0f);
    job.levels({{1, -5.0f}, {2, -10.0f}, {3, -15.0f}});
  }
  void ring_job(float a4 = 2.0f) const {
    job.tool({{1, 1.0f}, {27, 3.0f}});
    job.opt02(1.0f, 1, 1, a4, 10.0f);
    // The single level's Z, -5, is what the expected ring points carry as their third word.
    job.levels({{1, -5.0f}});
  }
  ChildResult run() const { return job.run_program(); }
  static void expect_normal_end(const ChildResult& r) {
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  }
  // A stopped run leaves erreur.tmp behind, as the sweep test checks, so a normal end must show
  // neither file.
  void expect_no_trace_left() const {
    EXPECT_FALSE(job.has_tmp("erreur.tmp"));
    EXPECT_FALSE(job.has_tmp("kvlerror.prg"));
  }

  testing::ContprepJob job;
};

// ---- Start-up -------------------------------------------------------------

TEST_F(ContprepRun, Parameter22Of2OnlyDeletesOpt08) {
  // No opt02 or level.tmp is put here, and without them the start-up stops. A normal end therefore
  // shows that parameter 22 is acted on before they are read. The boundary and pieces would
  // otherwise lead to the piece selection, which writes inter.tmp and deletes c0.
  job.tool({{1, 1.0f}, {22, 2.0f}});
  job.put_tmp("opt08", "x");
  job.boundary({pt(0, 0, 0), pt(10, 0, 0), pt(10, 10, 0)});
  job.pieces({pt(5, 5, 0)});
  job.zone(1, 1, contour(0, 0, 10, 0));
  const auto before = job.tmp_snapshot();
  const ChildResult r = run();
  expect_normal_end(r);
  EXPECT_EQ(r.out, "   \n");
  expect_no_trace_left();
  // changed_files lists a deleted file too, so this one entry is the deletion, and c0, pmm.tmp and
  // pm1.1 are proved untouched by their absence from the list.
  EXPECT_EQ(changed_files(before, job.tmp_snapshot()), std::vector<std::string>{"opt08"});
}

TEST_F(ContprepRun, StartUpStops) {
  struct Case {
    const char* name;
    std::map<int, float> tool;
    const char* opt02;       // nullptr: no file
    const char* level_list;  // nullptr: no file
    const char* text;
  };
  const std::map<int, float> tool = {{1, 1.0f}};
  // A missing parameter file and a parameter 1 of 0 give the same text. The level cases with a bad
  // second record show that a usable level 1 in front does not save the run: the whole list is
  // read before any zone file is opened.
  const std::vector<Case> cases = {
      {"no tool parameters", {}, " 1 1 1 4 10\r\n", " 1 -5\r\n", "rdata(1)=0"},
      {"parameter 1 is 0", {{1, 0.0f}, {2, 5.0f}}, " 1 1 1 4 10\r\n", " 1 -5\r\n", "rdata(1)=0"},
      {"no opt02", tool, nullptr, " 1 -5\r\n", "opt02 not exist"},
      {"opt02 of four values", tool, " 1 1 1 4\r\n", " 1 -5\r\n", "opt02: record 1 cannot be read"},
      {"an empty opt02", tool, "", " 1 -5\r\n", "opt02: record 1 cannot be read"},
      {"opt02 not numbers", tool, " 1 x 1 4 10\r\n", " 1 -5\r\n", "opt02: record 1 cannot be read"},
      {"no level.tmp", tool, " 1 1 1 4 10\r\n", nullptr, "level.tmp ?"},
      {"a level missing", tool, " 1 1 1 4 10\r\n", " 2 -5\r\n", "level.tmp: level 1 missing"},
      {"a level out of range", tool, " 1 1 1 4 10\r\n", " 1 -5\r\n 1000 -6\r\n",
       "level.tmp: record 2: level 1000 out of range"},
      {"a level line that is no number", tool, " 1 1 1 4 10\r\n", " 1 -5\r\n z\r\n", "level.tmp: record 2 cannot be read"},
      {"a level line cut short", tool, " 1 1 1 4 10\r\n", " 1 -5\r\n 2", "level.tmp: record 2 cannot be read"},
  };
  for (const Case& c : cases) {
    testing::ContprepJob fresh;
    fresh.tool(c.tool);
    // An empty table stands for a missing outil.par, so the file is removed again; the result is
    // ignored because it makes no difference whether there was one.
    if (c.tool.empty()) (void)std::remove(fresh.path(fresh.tmp_rel("outil.par")).c_str());
    if (c.opt02 != nullptr) fresh.put_tmp("opt02", c.opt02);
    if (c.level_list != nullptr) fresh.put_tmp("level.tmp", c.level_list);
    // A normal run of the default branch deletes opt08. Its survival here shows that the stop
    // comes before that step.
    fresh.put_tmp("opt08", "x");
    fresh.zone(1, 1, contour(0, 0, 10, 0));
    const auto before = fresh.tmp_snapshot();
    const ChildResult r = fresh.run_program();
    SCOPED_TRACE(c.name);
    expect_stop(fresh, r, c.text);
    EXPECT_EQ(changed_files(before, fresh.tmp_snapshot()), std::vector<std::string>{}) << "nothing touched";
  }
}

TEST_F(ContprepRun, AnEmptyLevelListTouchesNoZoneFile) {
  // An empty level.tmp is a valid list of no levels, unlike a missing file or a list without level
  // 1, which both stop the run. Both branches must then do nothing; the default one does not even
  // create pl.tmp.
  for (const bool rings : {false, true}) {
    testing::ContprepJob fresh;
    fresh.tool({{1, 1.0f}, {27, rings ? 3.0f : 0.0f}});
    fresh.opt02(1.0f, 1, 1, 4.0f, 10.0f);
    fresh.put_tmp("level.tmp", "");
    fresh.zone(1, 1, contour(0, 0, 10, 0));
    const auto before = fresh.tmp_snapshot();
    expect_normal_end(fresh.run_program());
    EXPECT_EQ(changed_files(before, fresh.tmp_snapshot()), std::vector<std::string>{}) << rings;
  }
}

// ---- Default branch -------------------------------------------------------

TEST_F(ContprepRun, TheDefaultBranchRewritesTheContoursAndAppendsThePasses) {
  // Lines x = 4 and 8 across the square: the second pass joins the first
  // along the bottom edge and starts 10 from the first pass's end.
  default_job();
  job.put_tmp("opt08", "x");
  // The leading break of the input is not copied: the rewritten file opens with the zone break
  // instead, and the points' third word changes from 0 to contour number 1.
  job.zone(1, 1, join({{brk()}, contour(0, 0, 10, 0)}));
  const ChildResult r = run();
  expect_normal_end(r);
  expect_no_trace_left();
  // 36 characters cover the three leading lines exactly; whatever the program prints after them is
  // left open.
  EXPECT_EQ(r.out.substr(0, 36), "   \nContour preparation # 999\n     \n");
  expect_records(job.get_tmp("pm1.1"),
                 join({{zone_break(1, 1)}, contour(0, 0, 10, 1),
                       {pass_break(), pt(4, 0, 1), pt(4, 10, 1), pass_break(), pt(4, 0, 1), pt(8, 0, 1),
                        pt(8, 10, 1), pass_break()}}),
                 "pm1.1");
  EXPECT_EQ(job.list("tmp/run"),
            (std::vector<std::string>{"level.tmp", "opt02", "outil.par", "pl.tmp", "pm1.1"}))
      << "opt08, pk.tmp and pm.tmp gone, pl.tmp kept";
  // pl.tmp holds the same square between breaks, with 0 as third word where pm1.1 has the contour
  // number.
  expect_records(job.get_tmp("pl.tmp"), join({{brk(0)}, square(0, 0, 10, 0), {brk(0)}}), "pl.tmp");
}

TEST_F(ContprepRun, APassThatStartsWhereThePreviousEndedGetsNoBreak) {
  // Zig-zag: the second pass starts at (4, 10), where the first ended.
  default_job(1.0f, 4);
  // The point (4, 10) is expected twice, once as the end of the first pass and once as the start
  // of the second, which then follows the top edge to (8, 10) and runs down to (8, 0).
  job.zone(1, 1, contour(0, 0, 10, 0));
  expect_normal_end(run());
  expect_records(job.get_tmp("pm1.1"),
                 join({{zone_break(1, 1)}, contour(0, 0, 10, 1),
                       {pass_break(), pt(4, 0, 1), pt(4, 10, 1), pt(4, 10, 1), pt(8, 10, 1), pt(8, 0, 1),
                        pass_break()}}),
                 "pm1.1");
}

TEST_F(ContprepRun, NearContoursBecomeOnePathNumberedByContour) {
  // A step of 100 makes no passes; d = 0.6 min(2, 100) = 1.2. The small
  // square 1 above the big one merges into it; the one 3 to the right
  // stays apart and becomes contour 2.
  default_job(2.0f, 1, 100.0f);
  // The bridge leaves the big square at (4, 10), a point on its top edge that the input does not
  // hold, goes round the small square and returns the same way. That is why (4, 11) comes three
  // times: on arrival, as the square's first point and as its closing point. With a1 = 1 the
  // distance would be 0.6 and the gap of 1 would stay open. Levels 1 and 3 are listed but have no
  // file, which does not end the walk.
  job.zone(2, 1, join({{brk()}, square(0, 0, 10), {brk()}, square(4, 11, 2), {brk()}, square(13, 0, 2)}));
  expect_normal_end(run());
  expect_records(job.get_tmp("pm2.1"),
                 {zone_break(2, 1), pt(0, 0, 1), pt(10, 0, 1), pt(10, 10, 1), pt(4, 10, 1), pt(4, 11, 1),
                  pt(4, 11, 1), pt(6, 11, 1), pt(6, 13, 1), pt(4, 13, 1), pt(4, 11, 1), pt(4, 10, 1), pt(0, 10, 1),
                  pt(0, 0, 1), zone_break(2, 1), pt(13, 0, 2), pt(15, 0, 2), pt(15, 2, 2), pt(13, 2, 2),
                  pt(13, 0, 2)},
                 "pm2.1");
}

TEST_F(ContprepRun, TheZoneWalkAndTheBreakRule) {
  default_job(1.0f, 1, 100.0f);
  // Level 1: zones 1 and 2, then zone 3 missing: zone 4 is not touched.
  // Zone 2 holds one point, a break and more points: one contour.
  job.zone(1, 1, contour(0, 0, 10, 0));
  // A single point ahead of the break does not make a contour of its own. It is joined to what
  // follows, so the break vanishes and the 5s become contour number 1.
  job.zone(1, 2, join({{pt(0, 0, 5)}, {brk()}, {pt(10, 0, 5), pt(10, 10, 5), pt(0, 0, 5)}}));
  job.zone(1, 4, contour(0, 0, 10, 0));
  // Level 2: no zone 1, so zone 2 is not touched.
  job.zone(2, 2, contour(0, 0, 10, 0));
  // Level 3: breaks only: left as it is.
  job.zone(3, 1, {brk(), brk(1)});
  const auto before = job.tmp_snapshot();
  expect_normal_end(run());
  const auto after = job.tmp_snapshot();
  // pm1.4, pm2.2 and pm3.1 are covered by their absence from this list. A gap in the zone numbers
  // ends the walk of that level, but the next level is still tried.
  EXPECT_EQ(changed_files(before, after), (std::vector<std::string>{"pl.tmp", "pm1.1", "pm1.2"}));
  // Without passes the file ends on the contour's last point; a closing pass break is expected
  // only after passes.
  expect_records(after.at("pm1.1"), join({{zone_break(1, 1)}, contour(0, 0, 10, 1)}), "pm1.1");
  expect_records(after.at("pm1.2"), {zone_break(1, 2), pt(0, 0, 1), pt(10, 0, 1), pt(10, 10, 1), pt(0, 0, 1)},
                 "pm1.2");
}

TEST_F(ContprepRun, AStopOfTheSweepLeavesTheZoneFileAsItWas) {
  // A step of 0.001 across the square gives 10000 chords, more pieces than
  // the pass linking holds: it stops the run with its own code.
  default_job(1.0f, 1, 0.001f);
  // Two equal zones show both sides of the stop: pm1.1 is the one being worked on, pm1.2 has not
  // been reached, and both must keep their bytes.
  job.zone(1, 1, contour(0, 0, 10, 0));
  job.zone(1, 2, contour(0, 0, 10, 0));
  const auto before = job.tmp_snapshot();
  const ChildResult r = run();
  EXPECT_EQ(r.exit_code, 20) << r.out << r.err;
  EXPECT_NE(r.out.find("depassement optim0 !"), std::string::npos) << r.out;
  EXPECT_TRUE(job.has_tmp("erreur.tmp"));
  const auto after = job.tmp_snapshot();
  EXPECT_EQ(after.at("pm1.1"), before.at("pm1.1"));
  EXPECT_EQ(after.at("pm1.2"), before.at("pm1.2"));
  // No name containing .new may remain, so a stop in mid-zone must leave no half-made file beside
  // the old one.
  for (const auto& [name, bytes] : after) EXPECT_EQ(name.find(".new"), std::string::npos) << name;
}

// ---- Stock rings ----------------------------------------------------------

TEST_F(ContprepRun, RingsGoInwardUntilTheOffsetVanishes) {
  // Square 0..10, step 2: rings at 2 and 4; at 6 nothing is left.
  ring_job();
  // The contour keeps its own third word, 0.5, while the rings get the level's -5. The closing
  // break of the input is kept and the first ring adds its own, hence two ring breaks in a row.
  // The loop runs to int((5 + 2) / 2) = 3, and the offset of 6 comes out empty.
  job.zone(1, 1, join({{brk()}, square(0, 0, 10, 0.5f), {brk()}}));
  const ChildResult r = run();
  expect_normal_end(r);
  expect_no_trace_left();
  EXPECT_EQ(r.out.substr(0, 25), "   \nStock rings //\n     \n");
  expect_records(job.get_tmp("pm1.1"),
                 join({{ring_break()}, square(0, 0, 10, 0.5f), {ring_break(), ring_break()}, square(2, 2, 6, -5.0f),
                       {ring_break()}, square(4, 4, 2, -5.0f), {ring_break()}}),
                 "pm1.1");
  // pl.tmp is missing from the list because it belongs to the default branch.
  EXPECT_EQ(job.list("tmp/run"), (std::vector<std::string>{"level.tmp", "opt02", "outil.par", "pm1.1"}));
}

TEST_F(ContprepRun, RingsEndWhereTheStockNoLongerStandsAboveTheLevel) {
  ring_job();
  const std::vector<Record> file = join({{brk()}, square(0, 0, 10, 0.0f)});
  struct Case {
    const char* name;
    std::vector<testing::StockProfile> stock;
    int rings;
  };
  // Only the first, third and so on records of a profile are sampled. In the first case these are
  // Z -5, which is not above the level -5, and Z -6; the record with Z 0 between them is passed
  // over. In the second, (1, 1) lies inside the square but outside the first ring 2..8, so one
  // ring is written. In the third, (5, 5) lies inside both rings, and the empty third offset ends
  // them.
  const std::vector<Case> cases = {
      {"stock at or below the level: no ring", {{5.0f, {{5.0f, -5.0f}, {0.0f, 0.0f}, {5.5f, -6.0f}}}}, 0},
      {"stock above the level only outside the first ring", {{1.0f, {{1.0f, 0.0f}}}}, 1},
      {"stock above the level in the middle", {{5.0f, {{5.0f, 0.0f}}}}, 2},
      {"stock above the level outside the box", {{50.0f, {{5.0f, 0.0f}}}}, 0},
      {"an empty stock file: no stock test", {}, 2},
  };
  const std::vector<std::vector<Record>> rings = {square(2, 2, 6, -5.0f), square(4, 4, 2, -5.0f)};
  for (const Case& c : cases) {
    // One job serves all the cases, so the zone file must be put back before each run: the
    // previous one has added its rings to it.
    job.zone(1, 1, file);
    // No profiles means an empty brut.usi here, not a missing one; the missing file is what the
    // first ring test runs with.
    if (c.stock.empty())
      job.put_tmp("brut.usi", "");
    else
      job.stock(c.stock);
    expect_normal_end(run());
    // This input has no closing break, so a single ring break stands between the square and what
    // follows, and with no rings that break is the final marker.
    std::vector<Record> expected = join({{ring_break()}, square(0, 0, 10, 0.0f)});
    for (int k = 0; k < c.rings; ++k) {
      expected.push_back(ring_break());
      expected.insert(expected.end(), rings[static_cast<std::size_t>(k)].begin(),
                      rings[static_cast<std::size_t>(k)].end());
    }
    expected.push_back(ring_break());
    expect_records(job.get_tmp("pm1.1"), expected, c.name);
    EXPECT_TRUE(job.has_tmp("brut.usi")) << "the stock file stays";
  }
}

TEST_F(ContprepRun, AFileOfFewerThanFourRecordsIsCleanedAndClosed) {
  ring_job();
  // The points lie on one line, so the clean-up overwrites the middle one with the last, third
  // word included: (5, 0, 2) becomes (10, 0, 3). Two records are too few for a ring, and just the
  // final marker is added.
  job.zone(1, 1, {pt(0, 0, 1), pt(5, 0, 2), pt(10, 0, 3)});
  expect_normal_end(run());
  expect_records(job.get_tmp("pm1.1"), {pt(0, 0, 1), pt(10, 0, 3), ring_break()}, "pm1.1");
}

TEST_F(ContprepRun, RingStops) {
  struct Case {
    const char* name;
    float a4;
    std::vector<Record> zone2;
    const char* text;
    bool zone1_done;
  };
  // y alternates between 0 and 1 so that the clean-up drops nothing and 10001 records are really
  // held. Points on one line would collapse to two and miss the limit.
  std::vector<Record> many;
  for (int i = 0; i <= 10000; ++i) many.push_back(pt(static_cast<float>(i), static_cast<float>(i % 2), 0));
  // The open contour lacks the repeated first point (0, 0). A bad step is found before the zone
  // walk, so not even pm1.1 changes; the other two stops come at pm1.2, when pm1.1 is already
  // rewritten.
  const std::vector<Case> cases = {
      {"an open contour cannot be offset", 2.0f, {pt(0, 0, 0), pt(10, 0, 0), pt(10, 10, 0), pt(0, 10, 0), brk()},
       "no closing contour", true},
      {"more than 10000 records", 2.0f, many, "nb > 10000 !", true},
      {"a step of 0", 0.0f, square(0, 0, 10), "opt02: a4 <= 0 !", false},
      {"a negative step", -2.0f, square(0, 0, 10), "opt02: a4 <= 0 !", false},
  };
  for (const Case& c : cases) {
    testing::ContprepJob fresh;
    fresh.tool({{1, 1.0f}, {27, 3.0f}});
    fresh.opt02(1.0f, 1, 1, c.a4, 10.0f);
    fresh.levels({{1, -5.0f}});
    fresh.zone(1, 1, square(0, 0, 10));
    fresh.zone(1, 2, c.zone2);
    fresh.zone(1, 3, square(0, 0, 10));
    const auto before = fresh.tmp_snapshot();
    const ChildResult r = fresh.run_program();
    SCOPED_TRACE(c.name);
    expect_stop(fresh, r, c.text);
    // pm1.3 is not in either list: a stop at zone 2 must end the walk, not skip to the next zone.
    const std::vector<std::string> changed = c.zone1_done ? std::vector<std::string>{"pm1.1"} : std::vector<std::string>{};
    EXPECT_EQ(changed_files(before, fresh.tmp_snapshot()), changed);
  }
}

// ---- Piece selection ------------------------------------------------------

TEST_F(ContprepRun, ABoundaryFileSelectsThePiecesInsideIt) {
  // With a boundary file the program selects pieces and ends, so opt02 and level.tmp may be
  // missing and the zone file stays as it was.
  job.tool({{1, 1.0f}});
  job.boundary(join({square(0, 0, 10), {{99999.0f, 90000.0f, 0.0f}}, square(20, 0, 10), {brk()}}));
  // The first two pieces each have one point inside and one outside. The one that starts inside is
  // kept whole, with its point (50, 5); the one that starts at (50, 50) is dropped although it
  // ends inside. The third lies in the second square, so both contours of the boundary count.
  job.pieces({pt(5, 5, 1), pt(50, 5, 1), brk(), pt(50, 50, 2), pt(5, 5, 2), brk(), pt(25, 5, 3)});
  job.zone(1, 1, contour(0, 0, 10, 0));
  const auto before = job.tmp_snapshot();
  const ChildResult r = run();
  expect_normal_end(r);
  expect_no_trace_left();
  const auto after = job.tmp_snapshot();
  // c0 appears here because it was deleted; the boundary file is not listed and so stays.
  EXPECT_EQ(changed_files(before, after), (std::vector<std::string>{"c0", "inter.tmp"}));
  EXPECT_FALSE(job.has_tmp("c0"));
  expect_records(after.at("inter.tmp"),
                 {brk(), pt(5, 5, 1), pt(50, 5, 1), brk(), pt(25, 5, 3), brk()}, "inter.tmp");
}

// ---- Damaged inputs -------------------------------------------------------

TEST_F(ContprepRun, ADamagedZoneFileStopsTheRunAndKeepsWhatIsNotDone) {
  const std::string good = testing::framed_file(contour(0, 0, 10, 0));
  struct Case {
    const char* name;
    std::string bytes;
    const char* text;  // nullptr: no stop, the file stays
  };
  // The cuts and the replaced byte are placed by the length of a framed point record, so the
  // record numbers in the texts depend on that framing. The short record has two words where three
  // are read.
  const std::vector<Case> cases = {
      {"empty", "", nullptr},
      {"a bad first byte", "\x4a" + good.substr(1), "pm1.2: record 1 cannot be read"},
      {"cut in a record", good.substr(0, 40), "pm1.2: record 3 cannot be read"},
      {"a record too short", testing::framed_file({pt(0, 0, 0), {1.0f, 1.0f}}), "pm1.2: record 2 cannot be read"},
      {"a broken block", good.substr(0, 15) + "\x0d" + good.substr(16), "pm1.2: record 2 cannot be read"},
  };
  for (const bool rings : {false, true}) {
    for (const Case& c : cases) {
      testing::ContprepJob fresh;
      fresh.tool({{1, 1.0f}, {27, rings ? 3.0f : 0.0f}});
      // A step of 100 allows neither a pass nor a ring in a square of side 10, yet pm1.1 still
      // changes in both branches: one adds a zone break, the other the final marker.
      fresh.opt02(1.0f, 1, 1, 100.0f, 10.0f);
      fresh.levels({{1, -5.0f}});
      fresh.zone(1, 1, contour(0, 0, 10, 0));
      fresh.put_tmp("pm1.2", c.bytes);
      fresh.zone(1, 3, contour(0, 0, 10, 0));
      const auto before = fresh.tmp_snapshot();
      const ChildResult r = fresh.run_program();
      SCOPED_TRACE(std::string(c.name) + (rings ? " (rings)" : " (bridging)"));
      const auto after = fresh.tmp_snapshot();
      // An empty file is no error in either branch, and the run goes on to its normal end.
      if (c.text == nullptr) {
        expect_normal_end(r);
        if (rings)
          expect_records(after.at("pm1.2"), {ring_break()}, "an empty file gets the final marker");
        else
          EXPECT_EQ(after.at("pm1.2"), c.bytes) << "a file without contour stays";
        continue;
      }
      expect_stop(fresh, r, c.text);
      EXPECT_NE(after.at("pm1.1"), before.at("pm1.1")) << "done before the stop";
      EXPECT_EQ(after.at("pm1.2"), before.at("pm1.2"));
      EXPECT_EQ(after.at("pm1.3"), before.at("pm1.3"));
    }
  }
}

TEST_F(ContprepRun, TooManyPointsOrContoursStopBeforeTheFileIsRewritten) {
  // 10001 points and 500 contours are each one above their limit. Points on one line will do here,
  // since this branch counts them without the clean-up of the rings. The contours are 10 apart,
  // far beyond the bridging distance of 0.6.
  std::vector<Record> points, contours;
  for (int i = 0; i <= 10000; ++i) points.push_back(pt(static_cast<float>(i), 0, 0));
  for (int k = 0; k < 500; ++k) {
    contours.push_back(brk());
    contours.push_back(pt(static_cast<float>(10 * k), 0, 0));
    contours.push_back(pt(static_cast<float>(10 * k), 1, 0));
  }
  for (const auto& [records, text] : std::vector<std::pair<std::vector<Record>, const char*>>{
           {points, "ctp nb > 10000 !"}, {contours, "ctp nc > 499 !"}}) {
    testing::ContprepJob fresh;
    fresh.tool({{1, 1.0f}});
    fresh.opt02(1.0f, 1, 1, 100.0f, 10.0f);
    fresh.levels({{1, -5.0f}});
    fresh.zone(1, 1, records);
    const auto before = fresh.tmp_snapshot();
    const ChildResult r = fresh.run_program();
    expect_stop(fresh, r, text);
    EXPECT_EQ(changed_files(before, fresh.tmp_snapshot()), std::vector<std::string>{}) << text;
  }
}

TEST_F(ContprepRun, ADamagedStockFileStopsBeforeAnyZoneFile) {
  // The records are the header, the section coordinate, two (u, z) pairs and the profile's end, so
  // cutting the tail damages record 5. By then a good sample has been read, and the run must still
  // stop.
  const std::string good = testing::ContprepJob::stock_bytes({{5.0f, {{5.0f, 0.0f}, {6.0f, 0.0f}}}});
  for (const auto& [bytes, text] : std::vector<std::pair<std::string, const char*>>{
           {good.substr(0, good.size() - 8), "brut.usi: record 5 cannot be read"},
           {"\x4b\x04\x00\x00\x00\x00\x04", "brut.usi: record 1 cannot be read"},
           {"K\x82" + std::string(1, '\0'), nullptr}}) {
    testing::ContprepJob fresh;
    fresh.tool({{1, 1.0f}, {27, 3.0f}});
    fresh.opt02(1.0f, 1, 1, 2.0f, 10.0f);
    fresh.levels({{1, -5.0f}});
    fresh.zone(1, 1, square(0, 0, 10));
    fresh.put_tmp("brut.usi", bytes);
    const auto before = fresh.tmp_snapshot();
    const ChildResult r = fresh.run_program();
    if (text == nullptr) {
      // The rings do rewrite pm1.1 in this case, so the comparison of files below applies to the
      // stops only.
      expect_normal_end(r);
      continue;
    }
    expect_stop(fresh, r, text);
    EXPECT_EQ(changed_files(before, fresh.tmp_snapshot()), std::vector<std::string>{}) << text;
  }
}

TEST_F(ContprepRun, DamagedSelectionFilesStopAndKeepThePieces) {
  const std::vector<Record> bound = join({square(0, 0, 10), {brk()}});
  struct Case {
    const char* name;
    std::string boundary, pieces;
    const char* text;     // nullptr: no stop
    bool pieces_consumed;
  };
  // The pieces file opens with a two-word header, followed by the points.
  const std::string pieces = testing::framed_file({{0.0f, 0}, pt(5, 5, 1), pt(6, 6, 1)});
  // No opt02 is put, so the cases without a stop also show that an empty boundary or an empty
  // pieces file still counts as a selection run. They differ in what happens to c0: an empty
  // boundary leaves it, empty pieces are consumed.
  const std::vector<Case> cases = {
      {"a broken boundary", testing::framed_file(bound).substr(0, 30), pieces, "pmm.tmp: record 3 cannot be read",
       false},
      {"boundary too long", "", pieces, "pmm nb > 10000 !", false},
      {"an empty boundary", "", pieces, nullptr, false},
      {"broken pieces", testing::framed_file(bound), pieces.substr(0, 20), "c0: record 2 cannot be read", false},
      {"pieces without a header", testing::framed_file(bound), testing::framed_file({{1.0f}}),
       "c0: record 1 cannot be read", false},
      {"empty pieces", testing::framed_file(bound), "", nullptr, true},
  };
  for (const Case& c : cases) {
    testing::ContprepJob fresh;
    fresh.tool({{1, 1.0f}});
    // This case's table entry for the boundary is a placeholder; the 10001 points are built here.
    if (std::string(c.name) == "boundary too long") {
      std::vector<Record> many;
      for (int i = 0; i <= 10000; ++i) many.push_back(pt(static_cast<float>(i % 7), static_cast<float>(i % 5), 0));
      fresh.boundary(many);
    } else {
      fresh.put_tmp("pmm.tmp", c.boundary);
    }
    fresh.put_tmp("c0", c.pieces);
    // An older inter.tmp is put down so that a stop can be seen to leave it alone, and not just to
    // create none.
    fresh.put_tmp("inter.tmp", "old");
    const auto before = fresh.tmp_snapshot();
    const ChildResult r = fresh.run_program();
    SCOPED_TRACE(c.name);
    const auto after = fresh.tmp_snapshot();
    if (c.text == nullptr) {
      expect_normal_end(r);
    } else {
      expect_stop(fresh, r, c.text);
      EXPECT_EQ(changed_files(before, after), std::vector<std::string>{});
    }
    EXPECT_EQ(fresh.has_tmp("c0"), !c.pieces_consumed);
    EXPECT_EQ(after.at("pmm.tmp"), before.at("pmm.tmp"));
  }
}

}  // namespace
}  // namespace kvl::contprep
