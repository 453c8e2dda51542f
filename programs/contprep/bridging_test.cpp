/*
 * Tests how passes are appended to a zone file being rewritten, and what happens when a scratch
 * file cannot be read. The fixture's append writes one record of its own, adds the passes of
 * pm.tmp with a fresh joint and commits, so a test puts its files in place, calls it and compares
 * pm1.1. Cases that must stop go through run_with_trace, whose result is then checked. The last
 * test calls read_contours on pl.tmp instead of append.
 */
#include "programs/contprep/bridging.h"

#include <gtest/gtest.h>

#include "programs/contprep/test_job.h"
#include "testing/run_stop.h"

namespace kvl::contprep {
namespace {

// Ends a pass in pm.tmp, as its x is not below 99990. It has four words like the pass points,
// whereas the zone file's pass_break has three.
Record sep() { return {99999.0f, 99999.0f, 99999.0f, 999}; }
Record pass_point(float x, float y, int tag) { return {x, y, 0.0f, tag}; }
Record pass_break() { return {99999.0f, 0.0f, 0.0f}; }
Record zone_point(float x, float y, float third) { return {x, y, third}; }

class PassTest : public ContprepTest {
 protected:
  // The zone file rewritten with one record of its own and the passes.
  void append() {
    ZoneRewrite zone;
    zone.begin("$TMP/pm1.1");
    zone.record(1.0f, 2.0f, 3.0f);
    PassJoint joint;
    append_passes(zone, joint);
    zone.commit();
  }
};

TEST_F(PassTest, PassesGetABreakUnlessTheyStartWithinTheJointOfThePreviousEnd) {
  // This old record must not show up in the result: the rewrite starts from nothing, not from the
  // content it replaces.
  job.zone(1, 1, {{5.0f, 5.0f, 5.0f}});
  // The second pass starts 0.005 from the end (0, 10) and gets no break; the third starts 0.02
  // from (5, 10) and gets one. The doubled separator adds nothing, and (7, 7), with no separator
  // after it, is dropped.
  job.put_records("pm.tmp", {sep(), pass_point(0, 0, 1), pass_point(0, 10, 1), sep(), sep(),
                             pass_point(0, 10.005f, 2), pass_point(5, 10, 2), sep(),
                             pass_point(5, 10.02f, 3), sep(), pass_point(7, 7, 4)});
  append();
  expect_records(job.get_tmp("pm1.1"),
                 {zone_point(1, 2, 3), pass_break(), zone_point(0, 0, 1), zone_point(0, 10, 1),
                  zone_point(0, 10.005f, 2), zone_point(5, 10, 2), pass_break(), zone_point(5, 10.02f, 3),
                  pass_break()},
                 "pm1.1");
  EXPECT_FALSE(job.has_tmp("pm.tmp")) << "deleted after use";
}

TEST_F(PassTest, TheFirstPassGetsItsBreakEvenAtTheOldJoint) {
  job.zone(1, 1, {});
  job.put_records("pm.tmp", {pass_point(999999.0f, 999999.0f, 1), sep()});
  // x of 999999 is a break record in pm.tmp: nothing but the final break.
  append();
  expect_records(job.get_tmp("pm1.1"), {zone_point(1, 2, 3), pass_break()}, "pm1.1");
  // Each append starts with the joint at (999999, 999999), far from (-1, -1), so the gap is above
  // 0.01 and the break is written.
  job.put_records("pm.tmp", {pass_point(-1, -1, 6), sep()});
  append();
  expect_records(job.get_tmp("pm1.1"), {zone_point(1, 2, 3), pass_break(), zone_point(-1, -1, 6), pass_break()},
                 "pm1.1");
}

TEST_F(PassTest, NoPassFileLeavesTheContoursAloneAnEmptyOneGivesTheFinalBreak) {
  job.zone(1, 1, {});
  append();
  expect_records(job.get_tmp("pm1.1"), {zone_point(1, 2, 3)}, "no pm.tmp");
  job.put_tmp("pm.tmp", "");
  append();
  expect_records(job.get_tmp("pm1.1"), {zone_point(1, 2, 3), pass_break()}, "empty pm.tmp");
  EXPECT_FALSE(job.has_tmp("pm.tmp"));
}

TEST_F(PassTest, APassFileThatCannotBeReadStopsAndKeepsTheZoneFile) {
  const std::vector<Record> old = {brk(), {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
  // A three-word record among four-word ones, a cut inside the second record, and a lone byte: the
  // stop must name the first record that cannot be read.
  const std::vector<std::pair<std::string, const char*>> cases = {
      {testing::framed_file({pass_point(0, 0, 1), {1.0f, 1.0f, 0.0f}, sep()}), "pm.tmp: record 2 cannot be read"},
      {testing::framed_file({pass_point(0, 0, 1), pass_point(0, 1, 1), sep()}).substr(0, 30),
       "pm.tmp: record 2 cannot be read"},
      {"\x01", "pm.tmp: record 1 cannot be read"},
  };
  for (const auto& [bytes, text] : cases) {
    job.zone(1, 1, old);
    job.put_tmp("pm.tmp", bytes);
    // The pass file is compared as well as the zone file: the stop has to come before the delete
    // and the commit.
    const auto before = job.tmp_snapshot();
    const testing::ChildResult r = testing::run_with_trace(job, [&] { append(); });
    expect_stop(job, r, text);
    EXPECT_EQ(changed_files(before, job.tmp_snapshot()), std::vector<std::string>{}) << text;
  }
}

TEST_F(PassTest, APolylineFileThatCannotBeReadBackStops) {
  // The third record has one word in place of three.
  job.put_tmp("pl.tmp", testing::framed_file({brk(0), {1.0f, 2.0f, 0.0f}, {3.0f}}));
  testing::ChildResult r = testing::run_with_trace(job, [] {
    ContourStore store;
    read_contours("$TMP/pl.tmp", store);
  });
  expect_stop(job, r, "pl.tmp: record 3 cannot be read");
  // Twenty bytes end inside the second record.
  job.put_tmp("pl.tmp", testing::framed_file({brk(0), {1.0f, 2.0f, 0.0f}}).substr(0, 20));
  r = testing::run_with_trace(job, [] {
    ContourStore store;
    read_contours("$TMP/pl.tmp", store);
  });
  expect_stop(job, r, "pl.tmp: record 2 cannot be read");
  (void)std::remove(job.path(job.tmp_rel("pl.tmp")).c_str());
  // With the file gone load_contours reports it absent, and read_contours turns that into a stop
  // on record 1.
  r = testing::run_with_trace(job, [] {
    ContourStore store;
    read_contours("$TMP/pl.tmp", store);
  });
  expect_stop(job, r, "pl.tmp: record 1 cannot be read");
}

}  // namespace
}  // namespace kvl::contprep
