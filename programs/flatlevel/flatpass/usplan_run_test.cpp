// End to end: flatlevel's run C (the flat pass) on job directories built
// from tables: a part model of flat faces, the level list, opt02 and the
// pass files the level pass leaves; the rewritten pass files compared to
// the byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/variant.h"
#include "programs/flatlevel/run.h"
#include "testing/flatlevel_job.h"
#include "testing/child.h"
#include "testing/framed_file.h"
#include "testing/part_model.h"

namespace kvl::flatlevel {
namespace {

using testing::FlatJob;
using testing::ModelPoint;
using testing::Record;

constexpr float B = 99999.0f;
constexpr float Z = 5.0f;

struct Rec {
  float x, y, z;
  friend bool operator==(const Rec&, const Rec&) = default;
};
std::ostream& operator<<(std::ostream& os, const Rec& r) { return os << "{" << r.x << ", " << r.y << ", " << r.z << "}"; }

std::vector<Rec> records_of(const std::string& bytes) {
  std::vector<Rec> out;
  for (const auto& w : testing::read_framed_words(bytes)) {
    Rec r{};
    if (w.size() == 3) std::memcpy(&r, w.data(), 12);
    else r = {-1, -1, -1};
    out.push_back(r);
  }
  return out;
}

// A flat end mill of radius 2 (parameters 3 = 0, 4 = 2), a flat face at Z
// over 0..20 x 0..20, one level at Z, the step s of opt02.
class FlatPassRun : public ::testing::Test {
 protected:
  FlatPassRun() {
    job.params({{3, 0.0f}, {4, 2.0f}});
    job.pass_order({});
    job.put_tmp("level.tmp", " 1 5.00000000\r\n");
    opt02(2.0f);
    face(0, 0, 20, 20);
  }
  void opt02(float step) const {
    job.put_tmp("opt02", " 1.00000000 3 4 " + std::to_string(step) + " 0.500000000\r\n");
  }
  // The part model: faces of the rectangles at their heights.
  struct Block {
    float x0, y0, x1, y1, z;
  };
  void model(const std::vector<Block>& blocks) const {
    std::vector<testing::ModelFace> faces;
    for (const Block& b : blocks) {
      testing::ModelFace f;
      f.loops = {{{b.x0, b.y0, b.z}, {b.x1, b.y0, b.z}, {b.x1, b.y1, b.z}, {b.x0, b.y1, b.z}}};
      faces.push_back(f);
    }
    testing::write_part_model(job.zone(), faces);
  }
  void face(float x0, float y0, float x1, float y1) const { model({{x0, y0, x1, y1, Z}}); }
  // The pass file pm<level>.<zone> of one closed loop per contour.
  void pass(int level, int zone, const std::vector<std::vector<ModelPoint>>& contours) const {
    job.pass_file(level, zone, contours);
  }
  testing::ChildResult run() const { return job.run("flatlevel"); }
  FlatJob job;
};

// The records of a closed square loop, z 5, starting at (x0, y0).
std::vector<Rec> square(float x0, float y0, float x1, float y1, bool ccw = true) {
  if (ccw) return {{x0, y0, Z}, {x1, y0, Z}, {x1, y1, Z}, {x0, y1, Z}, {x0, y0, Z}};
  return {{x0, y0, Z}, {x0, y1, Z}, {x1, y1, Z}, {x1, y0, Z}, {x0, y0, Z}};
}

// The file of the records as the independent test writer frames them.
std::string file_of(const std::vector<Rec>& recs) {
  std::vector<Record> out;
  for (const Rec& r : recs) out.push_back({r.x, r.y, r.z});
  return testing::framed_file(out);
}

const Rec kBreakRecord{B, 90000.0f, 99998.0f};
// One break record: 4B, a 14-byte record, 82.
const std::string kOneBreakBytes("\x4B\x0C\x80\x4F\xC3\x47\x00\xC8\xAF\x47\x00\x4F\xC3\x47\x0C\x82", 16);

void expect_normal_end(const FlatJob& job, const testing::ChildResult& r) {
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_FALSE(job.has_tmp("erreur.tmp"));
  EXPECT_EQ(job.get_tmp("flat.tmp"), std::string("\x4B\x04\x00\x00\x80\x3F\x04\x82", 8));
}

TEST_F(FlatPassRun, AWallFreeSquareGetsItsBoundaryEntryAndRingsAtStepIntervals) {
  pass(1, 1, {testing::rectangle(0, 0, 20, 20, 1.0f)});
  const auto r = run();
  expect_normal_end(job, r);
  // s = 2, o = 0.1 + 0 + 2 = 2.1, f = 2: no sweep (o > s), no corner loops
  // (the length limit s is below f + 0.1). The boundary as debbcl turns a
  // loop without walls (backwards), the entry from outside the box to the
  // nearest boundary point (r + 0.5 = 2.6 out, less one sample), the rings
  // at 2, 4, 6, 8 and the point the ring at 10 shrinks to, each after a
  // break; the ring at 12 is empty and ends them; the final break.
  std::vector<Rec> want{kBreakRecord};
  for (const Rec& p : square(0, 0, 20, 20, false)) want.push_back(p);
  want.push_back(kBreakRecord);
  want.push_back({-1.82673f, -1.82673f, Z});
  want.push_back({0, 0, Z});
  for (float t : {2.0f, 4.0f, 6.0f, 8.0f}) {
    want.push_back(kBreakRecord);
    for (const Rec& p : square(t, t, 20 - t, 20 - t)) want.push_back(p);
  }
  want.push_back(kBreakRecord);
  want.push_back({10, 10, Z});
  want.push_back(kBreakRecord);
  const std::vector<Rec> got = records_of(job.get_tmp("pm1.1"));
  ASSERT_EQ(got.size(), want.size()) << ::testing::PrintToString(got);
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-4f) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-4f) << i;
    EXPECT_EQ(got[i].z, want[i].z) << i;
  }
  // The approach point's distance from its boundary point: r + 0.5 less
  // one sample of the walk.
  EXPECT_NEAR(std::hypot(got[7].x, got[7].y), 2.6f, 0.05f);
  // The exact bytes: every point of the rings lies on whole numbers.
  want[7] = got[7];
  EXPECT_EQ(job.get_tmp("pm1.1"), file_of(want));
  EXPECT_EQ(job.get_tmp("opt02"), " 1.00000000 3 4 2.000000 0.500000000\r\n");  // s >= 1: not rewritten
}

TEST_F(FlatPassRun, ANearPlungePointGivesTheEntry) {
  // Tool 3's plunge points: (-3, 10) lies 3 from the boundary point
  // (0, 10), within 4 o, with no part between them.
  job.put_zone("outil3.per", " -3.0 10.0 0.0\r\n 100.0 100.0 0.0\r\n");
  pass(1, 1, {testing::rectangle(0, 0, 20, 20, 1.0f)});
  expect_normal_end(job, run());
  const std::vector<Rec> got = records_of(job.get_tmp("pm1.1"));
  ASSERT_GT(got.size(), 10u);
  EXPECT_EQ(got[6], kBreakRecord);
  EXPECT_EQ(got[7], (Rec{-3, 10, Z}));
  EXPECT_EQ(got[8], (Rec{0, 10, Z}));
  EXPECT_EQ(got[9], kBreakRecord);
}

TEST_F(FlatPassRun, ASweepFollowsTheRingsWhenTheStepAllowsIt) {
  // s = 4: f = max(2, 0.6 s) = 2.4, s <= 2 f and o = 2.1 <= s. A strip of
  // 20 x 60: the rings at 4 and 8 (corner loops at their turns, s being
  // within f + 0.1 .. 2 f + 0.1), the ring at 12 empty; the sweep covers
  // what the ring at 8 leaves.
  opt02(4.0f);
  face(0, 0, 20, 60);
  pass(1, 1, {testing::rectangle(0, 0, 20, 60, 1.0f)});
  const auto r = run();
  expect_normal_end(job, r);
  const std::vector<Rec> got = records_of(job.get_tmp("pm1.1"));
  std::vector<std::size_t> breaks;
  for (std::size_t i = 0; i < got.size(); ++i)
    if (got[i] == kBreakRecord) breaks.push_back(i);
  // Boundary, entry, two rings, the final break, the sweep and its break.
  ASSERT_EQ(breaks.size(), 6u) << ::testing::PrintToString(got);
  EXPECT_EQ(got[breaks[2] + 1], (Rec{4, 4, Z}));
  EXPECT_EQ(got[breaks[3] + 1], (Rec{8, 8, Z}));
  EXPECT_EQ(got[breaks[4] - 1], (Rec{8, 8, Z}));
  // Three corner loops of 21 points (less the corner itself, already
  // written) on each ring: 5 + 3 * 20 points.
  EXPECT_EQ(breaks[3] - breaks[2] - 1, 65u);
  EXPECT_EQ(breaks[4] - breaks[3] - 1, 65u);
  // The sweep: lines of constant y from 10.4 (f inside the last ring's
  // box) at the spacing 0.3, each chord's mid-point at x = 10, chained into
  // one pass and cut forwards and back.
  const std::vector<Rec> sweep(got.begin() + static_cast<long>(breaks[4]) + 1, got.end());
  EXPECT_EQ(sweep, (std::vector<Rec>{{10, 10.4f, Z}, {10, 49.4f, Z}, {10, 10.4f, Z}, kBreakRecord}));
}

TEST_F(FlatPassRun, AnAreaThatCannotBeFinishedKeepsOneBreakRecord) {
  struct Case {
    const char* what;
    std::vector<Block> model;
    float p11;
    std::vector<std::vector<ModelPoint>> contours;
  };
  const std::vector<ModelPoint> sq = testing::rectangle(0, 0, 20, 20, 1.0f);
  const Case cases[] = {
      {"higher material at the inside point", {{0, 0, 20, 20, Z}, {5, 5, 15, 15, Z + 3}}, 0.0f, {sq}},
      {"deeper than 1 below, no island, parameter 11 below 0.02", {{0, 0, 20, 20, Z - 2}}, 0.0f, {sq}},
      {"no part at all under it", {{50, 50, 60, 60, Z}}, 0.0f, {sq}},
      {"the one break the stock pass leaves", {{0, 0, 20, 20, Z}}, 0.0f, {{}}},
      {"two points", {{0, 0, 20, 20, Z}}, 0.0f, {{{0, 0, 1}, {20, 0, 1}}}},
  };
  for (const Case& c : cases) {
    model(c.model);
    job.params({{3, 0.0f}, {4, 2.0f}, {11, c.p11}});
    pass(1, 1, c.contours);
    const auto r = run();
    expect_normal_end(job, r);
    EXPECT_EQ(job.get_tmp("pm1.1"), kOneBreakBytes) << c.what;
  }
  // Deeper than 1 below but with a stock-pass step: finished.
  model({{0, 0, 20, 20, Z - 2}});
  job.params({{3, 0.0f}, {4, 2.0f}, {11, 0.5f}});
  pass(1, 1, {sq});
  expect_normal_end(job, run());
  EXPECT_GT(records_of(job.get_tmp("pm1.1")).size(), 20u);
}

TEST_F(FlatPassRun, AStepBelowOneBecomesTheToolRadiusAndOpt02IsRewritten) {
  opt02(0.5f);
  pass(1, 1, {testing::rectangle(0, 0, 20, 20, 1.0f)});
  const auto r = run();
  expect_normal_end(job, r);
  EXPECT_EQ(job.get_tmp("opt02"), " 1.00000000 3 4 2.00000000 0.500000000\r\n");
  // The step is R = 2: the same rings as with s = 2.
  const std::vector<Rec> got = records_of(job.get_tmp("pm1.1"));
  ASSERT_GE(got.size(), 16u);
  EXPECT_EQ(got[10], (Rec{2, 2, Z}));
}

TEST_F(FlatPassRun, TheWallClearanceIsNeverBelowOneTenth) {
  pass(1, 1, {testing::rectangle(0, 0, 20, 20, 1.0f)});
  expect_normal_end(job, run());
  const std::string plain = job.get_tmp("pm1.1");
  job.put_zone("wall.dat", " 0.05\r\n");
  pass(1, 1, {testing::rectangle(0, 0, 20, 20, 1.0f)});
  expect_normal_end(job, run());
  EXPECT_EQ(job.get_tmp("pm1.1"), plain);
  // A clearance of 1: o = 3.1, the approach point up to 3.6 out.
  job.put_zone("wall.dat", " 1.0\r\n");
  pass(1, 1, {testing::rectangle(0, 0, 20, 20, 1.0f)});
  expect_normal_end(job, run());
  const std::vector<Rec> got = records_of(job.get_tmp("pm1.1"));
  ASSERT_GT(got.size(), 9u);
  const float out = std::hypot(got[7].x, got[7].y);
  EXPECT_GT(out, 3.3f);
  EXPECT_LE(out, 3.6f);
}

TEST_F(FlatPassRun, ThePassFilesOfALevelAreWalkedUpToTheFirstMissingOne) {
  job.put_tmp("level.tmp", " 1 5.00000000\r\n 2 5.00000000\r\n 3 5.00000000\r\n");
  const std::vector<std::vector<ModelPoint>> one_break{{}};
  const std::string input = testing::framed_file({{B, 1.0f, 1.0f}});
  for (int j = 1; j <= 99; ++j) job.put_tmp("pm1." + std::to_string(j), input);
  job.put_tmp("pm1.100", input);  // zones end at 99
  job.put_tmp("pm2.2", input);    // level 2 has no first pass file
  job.put_tmp("pm3.1", input);
  job.put_tmp("pm3.2", input);
  job.put_tmp("pm3.4", input);  // after the missing third
  const auto r = run();
  expect_normal_end(job, r);
  for (int j = 1; j <= 99; ++j) EXPECT_EQ(job.get_tmp("pm1." + std::to_string(j)), kOneBreakBytes) << j;
  EXPECT_EQ(job.get_tmp("pm1.100"), input);
  EXPECT_EQ(job.get_tmp("pm2.2"), input);
  EXPECT_EQ(job.get_tmp("pm3.1"), kOneBreakBytes);
  EXPECT_EQ(job.get_tmp("pm3.2"), kOneBreakBytes);
  EXPECT_EQ(job.get_tmp("pm3.4"), input);
}

TEST_F(FlatPassRun, APassFileOfTenThousandRecordsIsFinishedOneMoreStops) {
  // The outer loop with 9999 points (1 break + 9999 = 10000 records): the
  // inside point of a list above 5000 points comes from the loops.
  std::vector<ModelPoint> loop = testing::rectangle(0, 0, 20, 20, 1.0f, 2499);
  loop.resize(9999, loop.back());
  ASSERT_EQ(loop.size(), 9999u);
  pass(1, 1, {loop});
  auto r = run();
  expect_normal_end(job, r);
  std::vector<Rec> got = records_of(job.get_tmp("pm1.1"));
  ASSERT_GT(got.size(), 9999u + 10u);
  // After the boundary and the entry: the first ring at s = 2.
  const std::size_t ring = got.size() - 26;  // 4 rings of 6, the point ring, the final break
  EXPECT_EQ(got[ring - 1], kBreakRecord);
  EXPECT_NEAR(got[ring].x, 2.0f, 1e-3f);
  EXPECT_NEAR(got[ring].y, 2.0f, 1e-3f);

  // 10001 records, the breaks counted: the run stops, the file as it was.
  loop.push_back(loop.back());
  pass(1, 1, {loop});
  const std::string input = job.get_tmp("pm1.1");
  (void)platform::remove_file(job.path(job.tmp_rel("flat.tmp")));
  r = run();
  testing::expect_program_stop(job, r, "nb > 10000 !");
  EXPECT_EQ(job.get_tmp("pm1.1"), input);
  EXPECT_FALSE(job.has_tmp("flat.tmp"));
}

TEST_F(FlatPassRun, BadInputsStopTheRunAndLeaveTheFiles) {
  const std::string good = testing::framed_file({{B, 1.0f, 1.0f}, {0, 0, 1}, {20, 0, 1}, {20, 20, 1}, {0, 0, 1}});
  struct Case {
    const char* what;
    std::string opt02;  // empty: none
    std::string pass;
    const char* text;
  };
  const std::string cut = good.substr(0, good.size() - 9) + "\x82";
  const Case cases[] = {
      {"no opt02", "", good, "opt02 ???"},
      {"opt02 with three values", " 1.0 3 4\r\n", good, "opt02: record 1 cannot be read"},
      {"a record cut short", " 1.0 3 4 2.0 0.5\r\n", cut, "pm1.1: record 5 cannot be read"},
      {"a record of two words", " 1.0 3 4 2.0 0.5\r\n", testing::framed_file({{B, 1.0f, 1.0f}, {0.0f, 0.0f}}),
       "pm1.1: record 2 cannot be read"},
  };
  for (const Case& c : cases) {
    (void)platform::remove_file(job.path(job.tmp_rel("opt02")));
    (void)platform::remove_file(job.path(job.tmp_rel("erreur.tmp")));
    if (!c.opt02.empty()) job.put_tmp("opt02", c.opt02);
    job.put_tmp("pm1.1", c.pass);
    const auto r = run();
    testing::expect_program_stop(job, r, c.text);
    EXPECT_EQ(job.get_tmp("pm1.1"), c.pass) << c.what;
    EXPECT_FALSE(job.has_tmp("flat.tmp")) << c.what;
  }
}

TEST_F(FlatPassRun, NoLevelListCalculatesNothing) {
  (void)platform::remove_file(job.path(job.tmp_rel("level.tmp")));
  pass(1, 1, {testing::rectangle(0, 0, 20, 20, 1.0f)});
  const std::string input = job.get_tmp("pm1.1");
  const auto r = run();
  testing::expect_program_stop(job, r, "no toolpath calculated !");
  EXPECT_EQ(job.get_tmp("pm1.1"), input);
  EXPECT_FALSE(job.has_tmp("flat.tmp"));
}

// Every file the flat pass writes, with the write-fault seam: the run stops
// with the file's name, the marker stays and no file is half written.
TEST_F(FlatPassRun, AWriteThatFailsStopsTheRunAndKeepsTheFile) {
  struct Case {
    const char* what;
    float step;
    bool pass_file;
    const char* text;
  };
  const Case cases[] = {
      {"the pass file", 2.0f, true, "pm1.1: cannot be rewritten"},
      {"opt02", 0.5f, true, "opt02: cannot be rewritten"},
      {"flat.tmp", 2.0f, false, "flat.tmp: cannot be written"},
  };
  for (const Case& c : cases) {
    for (const std::string& name : job.tmp_files())
      if (name != "outil.par" && name != "optimiz.tmp" && name != "level.tmp" && name.rfind("kvl", 0) != 0)
        (void)platform::remove_file(job.path(job.tmp_rel(name)));
    opt02(c.step);
    if (c.pass_file) pass(1, 1, {testing::rectangle(0, 0, 20, 20, 1.0f)});
    const std::string input = c.pass_file ? job.get_tmp("pm1.1") : "";
    const std::string options = job.get_tmp("opt02");
    testing::ChildOptions options_env;
    options_env.env = job.program_env();
    options_env.unset = {"KVLNULL", "KVLDATA"};
    const testing::ChildResult r = testing::run_in_child(
        [&] {
          platform::set_variant(platform::Variant::flatlevel);
          platform::set_write_faults({0, true, ".new"});
          static FlatlevelRun* const run = new FlatlevelRun;
          run_flatlevel(*run);
          return 0;
        },
        options_env);
    testing::expect_program_stop(job, r, c.text);
    if (c.pass_file) {
      EXPECT_EQ(job.get_tmp("pm1.1"), input) << c.what;
    }
    EXPECT_EQ(job.get_tmp("opt02"), options) << c.what;
    EXPECT_FALSE(job.has_tmp("flat.tmp")) << c.what;
    for (const std::string& name : job.tmp_files())
      EXPECT_EQ(name.find(".new"), std::string::npos) << c.what << ": a scratch file is left: " << name;
  }
}

}  // namespace
}  // namespace kvl::flatlevel
