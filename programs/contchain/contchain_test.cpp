// End to end: the contchain program on job directories built from tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machining/geometry/thinning.h"
#include "testing/framed_file.h"
#include "testing/program_job.h"

namespace kvl::contchain {
namespace {

using testing::Record;

struct P {
  float x, y, z;
};

// A piece line of kvlcon.tab.
struct Line {
  int first, last, level, direction;
};

constexpr float M = 99999.0f;  // marker value

class ContchainJob : public testing::ProgramJob {
 public:
  ContchainJob() { catalogue({{178, "Contour chaining"}}); }

  // kvlcon.res: point i in record i (record 1 is point 1 and the header).
  void points(const std::vector<P>& pts) const {
    std::vector<Record> recs;
    for (const P& p : pts) recs.push_back({p.x, p.y, p.z, 0});
    put_tmp("kvlcon.res", testing::direct_file(recs, 16));
  }
  void table(const std::vector<Line>& lines) const {
    std::string s;
    for (const Line& l : lines)
      s += std::to_string(l.first) + " " + std::to_string(l.last) + " " + std::to_string(l.level) + " " +
           std::to_string(l.direction) + "\r\n";
    put_tmp("kvlcon.tab", s);
  }
  void opt01(const std::string& text) const { put_tmp("opt01", text + "\r\n"); }
};

// The records of a plan file: polylines of points written as given (the
// chunk's first point, what thinning keeps, its last point), each between
// markers.
std::string plan_bytes(const std::vector<std::vector<P>>& polylines, int tag) {
  std::vector<Record> recs;
  for (const auto& line : polylines) {
    recs.push_back({M, M, M, 999});
    for (const P& p : line) recs.push_back({p.x, p.y, p.z, tag});
    recs.push_back({M, M, M, 999});
  }
  return testing::framed_file(recs);
}

// One chunk as the plan file holds it: its first point, what thinning at
// the tolerance keeps, its last point.
std::vector<P> chunk(const std::vector<P>& pts, float tolerance = 0.02f) {
  std::vector<float> x, y, z, xo(pts.size() + 1), yo(pts.size() + 1), zo(pts.size() + 1);
  for (const P& p : pts) x.push_back(p.x), y.push_back(p.y), z.push_back(p.z);
  int kept = 0;
  machining::filtpts(tolerance, static_cast<int>(pts.size()), x.data(), y.data(), z.data(), kept, xo.data(), yo.data(),
                     zo.data());
  std::vector<P> out = {pts.front()};
  for (int i = 0; i < kept; ++i) out.push_back({xo[i], yo[i], zo[i]});
  out.push_back(pts.back());
  return out;
}

std::string residue_bytes(const std::vector<P>& pts) {
  std::vector<Record> recs;
  for (const P& p : pts) recs.push_back({p.x, p.y, p.z});
  return testing::framed_file(recs);
}

// A straight piece along x at height y: points x0, x0 + 1, ... x1.
std::vector<P> along_x(float x0, float x1, float y = 0.0f) {
  std::vector<P> v;
  for (float x = x0; x <= x1; x += 1.0f) v.push_back({x, y, 0.0f});
  return v;
}

std::vector<P> concat(std::initializer_list<std::vector<P>> parts) {
  std::vector<P> v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

void expect_normal_end(const ContchainJob& job, const testing::ChildResult& r) {
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_FALSE(job.has_tmp("erreur.tmp"));
}

TEST(ContchainRun, ChainsNearestEndsWithBreaksOnLongJumps) {
  ContchainJob job;
  // 1: header; 2-6: A along x 0..4; 7-9: B 10..12; 10-12: C from (14, 2)
  // to (16, 2), direction -1.
  job.points(concat({{{0, 0, 0}}, along_x(0, 4), along_x(10, 12), along_x(14, 16, 2)}));
  job.table({{2, 6, 1, 1}, {7, 9, 1, 1}, {10, 12, 1, -1}});
  job.opt01("5.0 0.02 0 0");
  const auto r = job.run("contchain");
  expect_normal_end(job, r);
  // A from (0, 0); B is 6 away (> 5.5): a break; C's nearer end (14, 2) is
  // closest to B's end, but C runs its own way, from (16, 2): 4.5, no break.
  EXPECT_EQ(job.get_tmp("plan1.tmp"),
            plan_bytes({chunk(along_x(0, 4)), chunk({{10, 0, 0}, {11, 0, 0}, {12, 0, 0}, {16, 2, 0}, {15, 2, 0}, {14, 2, 0}})},
                       1));
  EXPECT_EQ(job.get_tmp("residu.tnp"), "\x4b\x82");
  EXPECT_EQ(r.out.substr(0, 32), "   \nContour chaining  1\n       \n");
}

TEST(ContchainRun, ReverseSwitchRunsEveryPieceTheOtherWay) {
  ContchainJob job;
  job.points(concat({{{0, 0, 0}}, along_x(0, 4)}));
  job.table({{2, 6, 1, 1}});
  job.opt01("5.0 0.02 0 0");
  job.put_tmp("invers.tmp", "");
  expect_normal_end(job, job.run("contchain"));
  EXPECT_EQ(job.get_tmp("plan1.tmp"), plan_bytes({{{4, 0, 0}, {4, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, 1));
}

TEST(ContchainRun, ShortPiecesGoOnlyToTheResidueAndEveryLevelGetsItsPlan) {
  ContchainJob job;
  // Level 7: a short piece (length 1 < M = 2) and a long one; level 9: only
  // short pieces; level 3: one long piece. Plans follow the file's order.
  job.points(concat({{{0, 0, 0}}, along_x(0, 1, 5), along_x(0, 4), along_x(20, 21, 6), {{30, 7, 1}}, along_x(0, 4, 1)}));
  job.table({{2, 3, 7, 1}, {4, 8, 7, 1}, {9, 10, 9, 1}, {11, 11, 9, -1}, {12, 16, 3, 1}});
  job.opt01("5.0 0.02 2 0");
  expect_normal_end(job, job.run("contchain"));
  EXPECT_EQ(job.get_tmp("plan1.tmp"), plan_bytes({{{0, 0, 0}, {0, 0, 0}, {4, 0, 0}, {4, 0, 0}}}, 1));
  EXPECT_EQ(job.get_tmp("plan2.tmp"), "\x4b\x82");
  EXPECT_EQ(job.get_tmp("plan3.tmp"), plan_bytes({{{0, 1, 0}, {0, 1, 0}, {4, 1, 0}, {4, 1, 0}}}, 3));
  EXPECT_FALSE(job.has_tmp("plan4.tmp"));
  EXPECT_EQ(job.get_tmp("residu.tnp"), residue_bytes({{0, 5, 0}, {1, 5, 0}, {20, 6, 0}, {21, 6, 0}, {30, 7, 1}}));
}

TEST(ContchainRun, TiesOnDistanceTakeTheLongerPieceThenTheEarlierOne) {
  ContchainJob job;
  // From A's end (4, 0): B (length 1) and C (length 2) both start 3 away;
  // C is longer and wins. Then from C's end D and E (equal lengths) are both
  // 3 away: the earlier one, D, wins.
  job.points(concat({{{0, 0, 0}}, along_x(0, 4),          // 2-6 A
                     {{4, 3, 0}, {4, 4, 0}},              // 7-8 B, up from (4, 3)
                     {{7, 0, 0}, {8, 0, 0}, {9, 0, 0}},   // 9-11 C
                     {{9, 3, 0}, {9, 4, 0}},              // 12-13 D
                     {{12, 0, 0}, {13, 0, 0}}}));         // 14-15 E
  job.table({{2, 6, 1, 1}, {7, 8, 1, 1}, {9, 11, 1, 1}, {12, 13, 1, 1}, {14, 15, 1, 1}});
  // A link distance of 1: every piece is a polyline of its own (6 records).
  job.opt01("1.0 0.02 0 0");
  expect_normal_end(job, job.run("contchain"));
  const auto plan = testing::read_framed_words(job.get_tmp("plan1.tmp"));
  // The order of the pieces shows in the first point of each polyline: A,
  // C, D, then B and E, both 5 from D's end (9, 4), of equal lengths: the
  // earlier, B, then E.
  ASSERT_EQ(plan.size(), 30u);
  std::vector<float> firsts;
  for (std::size_t i = 1; i < plan.size(); i += 6) {
    float x;
    std::memcpy(&x, &plan[i][0], 4);
    firsts.push_back(x);
  }
  EXPECT_EQ(firsts, (std::vector<float>{0, 7, 9, 4, 12}));
}

TEST(ContchainRun, AJumpOfExactlyTheLinkLimitGetsNoBreak) {
  // D = 10: the limit 1.1 x 10 is 11 in single precision.
  for (const float gap : {11.0f, 11.01f}) {
    ContchainJob job;
    job.points(concat({{{0, 0, 0}}, along_x(0, 4), {{4 + gap, 0, 0}, {5 + gap, 0, 0}}}));
    job.table({{2, 6, 1, 1}, {7, 8, 1, 1}});
    job.opt01("10.0 0.02 0 0");
    expect_normal_end(job, job.run("contchain"));
    const auto records = testing::read_framed_words(job.get_tmp("plan1.tmp"));
    EXPECT_EQ(records.size(), gap == 11.0f ? 6u : 12u) << gap;  // one polyline, or two
  }
}

TEST(ContchainRun, ToleranceIsClampedAndTagIsGOrThePlanNumber) {
  // A bend of 0.03: kept at the clamped 0.01, dropped at the clamped 0.05.
  const std::vector<P> bend = {{0, 0, 0}, {1, 0, 0}, {2, 0.03f, 0}, {3, 0, 0}, {4, 0, 0}};
  struct Case {
    const char* opt01;
    std::vector<P> kept;
    int tag;
  };
  const Case cases[] = {
      {"5.0 0.001 0 0", {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0.03f, 0}, {3, 0, 0}, {4, 0, 0}, {4, 0, 0}}, 1},
      {"5.0 0.2 0 17", {{0, 0, 0}, {0, 0, 0}, {4, 0, 0}, {4, 0, 0}}, 17},
  };
  for (const Case& c : cases) {
    ContchainJob job;
    job.points(concat({{{0, 0, 0}}, bend}));
    job.table({{2, 6, 1, 1}});
    job.opt01(c.opt01);
    expect_normal_end(job, job.run("contchain"));
    EXPECT_EQ(job.get_tmp("plan1.tmp"), plan_bytes({c.kept}, c.tag)) << c.opt01;
  }
}

TEST(ContchainRun, PlanNamesHaveNoLeadingZerosAndNumberOneThousandStops) {
  ContchainJob job;
  job.points(concat({{{0, 0, 0}}, along_x(0, 1)}));
  std::vector<Line> lines;
  for (int level = 1; level <= 1000; ++level) lines.push_back({2, 3, level, 1});
  job.table(lines);
  job.opt01("5.0 0.02 0 0");
  const auto r = job.run("contchain");
  testing::expect_program_stop(job, r, "num >1000");
  for (const char* name : {"plan7.tmp", "plan12.tmp", "plan123.tmp", "plan999.tmp"}) {
    ASSERT_TRUE(job.has_tmp(name)) << name;
    EXPECT_EQ(testing::read_framed_words(job.get_tmp(name)).size(), 6u) << name;
  }
  EXPECT_FALSE(job.has_tmp("plan007.tmp"));
  EXPECT_FALSE(job.has_tmp("plan1000.tmp"));
}

TEST(ContchainRun, LongPolylinesAreCutAfter9999PointsCarryingTheCutPoint) {
  ContchainJob job;
  // One straight piece of 10001 points: polylines of 9999 and 3 points
  // (point 9999 again, 10000, 10001), chunked by 500.
  std::vector<P> pts = {{0, 0, 0}};
  for (int i = 0; i < 10001; ++i) pts.push_back({static_cast<float>(i), 0, 0});
  job.points(pts);
  job.table({{2, 10002, 1, 1}});
  job.opt01("5.0 0.02 0 0");
  expect_normal_end(job, job.run("contchain"));
  const auto records = testing::read_framed_words(job.get_tmp("plan1.tmp"));
  // First polyline: 20 chunks of 4 records (500 x 19 + 499), markers; the
  // second: one chunk.
  ASSERT_EQ(records.size(), 2u + 20u * 4u + 2u + 4u);
  float x;
  std::memcpy(&x, &records[83][0], 4);
  EXPECT_EQ(x, 9998.0f);  // the second polyline starts at the cut point
  std::memcpy(&x, &records[86][0], 4);
  EXPECT_EQ(x, 10000.0f);
}

TEST(ContchainRun, EmptyTableWritesNoPlan) {
  ContchainJob job;
  job.points({{0, 0, 0}});
  job.table({});
  job.opt01("5.0 0.02 0 0");
  expect_normal_end(job, job.run("contchain"));
  for (const std::string& f : job.tmp_files()) EXPECT_NE(f.substr(0, 4), "plan") << f;
}

TEST(ContchainRun, LevelCountComesFromLevelTmpOrLevelFiz) {
  for (const char* file : {"level.tmp", "level.fiz"}) {
    ContchainJob job;
    job.points(concat({{{0, 0, 0}}, along_x(0, 1)}));
    job.table({{2, 3, 1, 1}, {2, 3, 2, 1}});
    job.opt01("5.0 0.02 0 0");
    job.put_tmp(file, " 1 10.0\r\n 2 5.0\r\n");
    const auto r = job.run("contchain");
    expect_normal_end(job, r);
    // Two levels: half the bar after the first plan.
    EXPECT_NE(r.out.find("\r " + std::string(15, '*') + "\r"), std::string::npos) << file << r.out;
  }
}

struct StopCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // name in $TMP -> bytes ("" name: remove)
  const char* text;
  int plans_left;  // plan files complete after the stop
};

TEST(ContchainRun, InputFaultsStopWithTheirTexts) {
  const std::string tab = "2 3 1 1\r\n";
  const std::string opt = "5.0 0.02 0 0\r\n";
  std::vector<Record> two = {{0.0f, 0.0f, 0.0f, 0}, {1.0f, 0.0f, 0.0f, 0}, {2.0f, 0.0f, 0.0f, 0}};
  const std::string res = testing::direct_file(two, 16);
  const StopCase cases[] = {
      {"no table", {{"opt01", opt}, {"kvlcon.res", res}}, "kvlcon.tab ???", 0},
      {"no points", {{"opt01", opt}, {"kvlcon.tab", tab}}, "kvlcon.res ???", 0},
      {"no opt01", {{"kvlcon.tab", tab}, {"kvlcon.res", res}}, "opt01 not exist.", 0},
      {"short opt01", {{"opt01", "5.0 0.02\r\n"}, {"kvlcon.tab", tab}, {"kvlcon.res", res}}, "opt01: record 1 cannot be read", 0},
      {"empty points", {{"opt01", opt}, {"kvlcon.tab", tab}, {"kvlcon.res", ""}}, "kvlcon.res: record 1 cannot be read", 0},
      {"text in table", {{"opt01", opt}, {"kvlcon.tab", tab + "2 x 1 1\r\n"}, {"kvlcon.res", res}}, "kvlcon.tab: record 2 cannot be read", 0},
      {"three values", {{"opt01", opt}, {"kvlcon.tab", tab + "2 3 2\r\n"}, {"kvlcon.res", res}}, "kvlcon.tab: record 2 cannot be read", 0},
      {"index 0", {{"opt01", opt}, {"kvlcon.tab", "0 3 1 1\r\n"}, {"kvlcon.res", res}}, "kvlcon.tab: record 1: first point 0 out of range", 0},
      {"past the points", {{"opt01", opt}, {"kvlcon.tab", tab + "2 4 1 1\r\n"}, {"kvlcon.res", res}}, "kvlcon.tab: record 2: last point 4 out of range", 0},
      {"reversed", {{"opt01", opt}, {"kvlcon.tab", "3 2 1 1\r\n"}, {"kvlcon.res", res}}, "kvlcon.tab: record 1: last point 2 out of range", 0},
      {"direction of the next level", {{"opt01", opt}, {"kvlcon.tab", tab + "2 3 2 0\r\n"}, {"kvlcon.res", res}}, "kvlcon.tab: record 2: direction 0 out of range", 1},
      {"huge index", {{"opt01", opt}, {"kvlcon.tab", tab + "2 2147483647 2 1\r\n"}, {"kvlcon.res", res}}, "kvlcon.tab: record 2: last point 2147483647 out of range", 1},
      {"cut record", {{"opt01", opt}, {"kvlcon.tab", "2 3 1 1\r\n"}, {"kvlcon.res", res.substr(0, 40)}}, "kvlcon.tab: record 1: last point 3 out of range", 0},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ProgramJob job;
    for (const auto& [name, bytes] : c.files) job.put_tmp(name, bytes);
    const auto r = job.run("contchain");
    testing::expect_program_stop(job, r, c.text);
    EXPECT_EQ(job.has_tmp("plan1.tmp"), c.plans_left >= 1);
    if (c.plans_left >= 1) {
      EXPECT_EQ(job.get_tmp("plan1.tmp"), plan_bytes({{{1, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 0}}}, 1));
    }
    EXPECT_FALSE(job.has_tmp("plan2.tmp"));
  }
}

TEST(ContchainRun, AChainOfMoreThan100000PointsStops) {
  ContchainJob job;
  // Two levels: the first fits (50000 + 50000 points and breaks... no: one
  // piece of 50000), the second has 3 pieces of 40000 points.
  std::vector<P> pts = {{0, 0, 0}};
  for (int i = 0; i < 40000; ++i) pts.push_back({static_cast<float>(i), 0, 0});
  job.points(pts);
  job.table({{2, 40001, 1, 1}, {2, 40001, 2, 1}, {2, 40001, 2, 1}, {2, 40001, 2, 1}});
  job.opt01("5.0 0.02 0 0");
  const auto r = job.run("contchain");
  testing::expect_program_stop(job, r, "kvlcon.tab: record 4: chain of more than 100000 points");
  EXPECT_TRUE(job.has_tmp("plan1.tmp"));
  EXPECT_FALSE(job.has_tmp("plan2.tmp"));
}

TEST(ContchainRun, APreviousErrorStopsTheRunBeforeAnyFile) {
  ContchainJob job;
  job.put_tmp("erreur.tmp", " @(#) levrough\r\n");
  const auto r = job.run("contchain");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("A previous error has been detected"), std::string::npos);
  EXPECT_FALSE(job.has_tmp("residu.tnp"));
}

}  // namespace
}  // namespace kvl::contchain
