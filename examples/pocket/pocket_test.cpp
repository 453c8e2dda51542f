// The example job pocket: what its generator writes, and levrough's whole
// toolpath on it.
#include "examples/pocket/pocket_job.h"
#include "examples/pocket/pocket_test_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "testing/framed_file.h"
#include "testing/levrough_job.h"
#include "testing/trace_job.h"

namespace kvl::examples {
namespace {

constexpr float kLevelTolerance = 0.0005f;  // the result file's three decimals
constexpr float kContourTolerance = 0.01f;

struct Move {
  float x, y, z;
  int code;
};

std::vector<Move> read_result(const std::string& bytes) {
  std::vector<Move> out;
  std::size_t at = bytes.find("\r\n");
  for (at += 2; at + 36 <= bytes.size(); at += 38)
    out.push_back({std::stof(bytes.substr(at, 10)), std::stof(bytes.substr(at + 10, 10)),
                   std::stof(bytes.substr(at + 20, 10)), std::stoi(bytes.substr(at + 30, 6))});
  return out;
}

// Crossing of two segments at inner points of both.
bool crosses(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy) {
  const auto side = [](float ox, float oy, float px, float py, float qx, float qy) {
    return (static_cast<double>(px) - ox) * (static_cast<double>(qy) - oy) -
           (static_cast<double>(py) - oy) * (static_cast<double>(qx) - ox);
  };
  const double d1 = side(cx, cy, dx, dy, ax, ay), d2 = side(cx, cy, dx, dy, bx, by);
  const double d3 = side(ax, ay, bx, by, cx, cy), d4 = side(ax, ay, bx, by, dx, dy);
  return d1 * d2 < 0 && d3 * d4 < 0;
}

bool crosses_loop(const Move& a, const Move& b, const Loop& loop) {
  for (std::size_t i = 1; i < loop.size(); ++i)
    if (crosses(a.x, a.y, b.x, b.y, loop[i - 1][0], loop[i - 1][1], loop[i][0], loop[i][1])) return true;
  return false;
}

Loop outline(const Rect& r) { return {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}, {r.x0, r.y0}}; }
Loop outline(const RoundBoss& b) {
  Loop l;
  for (int k = 0; k <= b.facets; ++k) {
    const float a = 2.0f * 3.14159265f * static_cast<float>(k % b.facets) / static_cast<float>(b.facets);
    l.push_back({b.cx + b.radius * std::cos(a), b.cy + b.radius * std::sin(a)});
  }
  return l;
}

// Every cut of a roughing result lies at a level, level by level downwards,
// inside the pocket's tool-centre contour and outside every boss standing at
// that level, never across a wall or a boss's outline; every level is cut;
// the result ends with a rapid at the clearance and the block marker.
void expect_roughing_of_the_pocket(const PocketTables& tables, const std::vector<Move>& moves) {
  const std::vector<float>& depths = tables.roughing.depths;
  const float d = centre_offset(tables);
  const Rect& pocket = tables.part.pocket;
  int level = 0;  // index of the level being cut
  std::vector<int> cuts(depths.size(), 0);
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const Move& m = moves[i];
    if (m.code != -1003) continue;
    int at = -1;
    for (std::size_t l = 0; l < depths.size(); ++l)
      if (std::fabs(m.z - level_z(tables, depths[l])) < kLevelTolerance) at = static_cast<int>(l);
    ASSERT_GE(at, 0) << "a cut off every level at line " << i + 2 << ": z " << m.z;
    ASSERT_GE(at, level) << "a cut back at an upper level at line " << i + 2;
    level = at;
    ++cuts[static_cast<std::size_t>(at)];
    const float depth = depths[static_cast<std::size_t>(at)];

    // Inside the pocket's tool-centre contour, outside every boss's one.
    EXPECT_TRUE(m.x >= pocket.x0 + d - kContourTolerance && m.x <= pocket.x1 - d + kContourTolerance &&
                m.y >= pocket.y0 + d - kContourTolerance && m.y <= pocket.y1 - d + kContourTolerance)
        << "outside the pocket at line " << i + 2;
    for (const SquareBoss& b : tables.part.squares) {
      if (!(b.top > depth)) continue;
      const float dx = std::max({b.footprint.x0 - m.x, 0.0f, m.x - b.footprint.x1});
      const float dy = std::max({b.footprint.y0 - m.y, 0.0f, m.y - b.footprint.y1});
      EXPECT_GE(std::hypot(dx, dy), d - kContourTolerance) << "inside the square boss at line " << i + 2;
    }
    for (const RoundBoss& b : tables.part.rounds) {
      if (!(b.top > depth)) continue;
      EXPECT_GE(std::hypot(m.x - b.cx, m.y - b.cy), b.radius + d - kContourTolerance)
          << "inside the round boss at line " << i + 2;
    }

    // No cutting move across a boss's outline or the pocket wall.
    if (i == 0 || moves[i - 1].code == -1004) continue;
    const Move& from = moves[i - 1];
    EXPECT_FALSE(crosses_loop(from, m, outline(pocket))) << "across the pocket wall at line " << i + 2;
    for (const SquareBoss& b : tables.part.squares) {
      if (!(b.top > depth)) continue;
      EXPECT_FALSE(crosses_loop(from, m, outline(b.footprint))) << "across the square boss at line " << i + 2;
    }
    for (const RoundBoss& b : tables.part.rounds) {
      if (!(b.top > depth)) continue;
      EXPECT_FALSE(crosses_loop(from, m, outline(b))) << "across the round boss at line " << i + 2;
    }
  }
  for (std::size_t l = 0; l < depths.size(); ++l) EXPECT_GT(cuts[l], 0) << "no cut at level " << l + 1;

  // The end: a rapid at the clearance, then the block marker.
  const Move& rapid = moves[moves.size() - 2];
  EXPECT_EQ(rapid.code, -1001);
  EXPECT_FLOAT_EQ(rapid.z, tables.tool.safety_z + tables.tool.clearance);
  EXPECT_EQ(moves.back().code, -1004);
  EXPECT_EQ(moves.back().x, 99999.0f);
}

class PocketJob : public ::testing::Test {
 protected:
  void SetUp() override { build_pocket_job(job, tables); }
  // The records of a contour file of the job, as floats.
  std::vector<std::vector<float>> contour_records(int level) const {
    std::vector<std::vector<float>> out;
    for (const auto& rec : testing::read_framed_words(job.tmp_file("pm" + std::to_string(level) + ".1"))) {
      std::vector<float> f(rec.size());
      for (std::size_t i = 0; i < rec.size(); ++i) std::memcpy(&f[i], &rec[i], 4);
      out.push_back(f);
    }
    return out;
  }

  const PocketTables tables = pocket_example();
  testing::LevroughJob job;
};

TEST_F(PocketJob, TheGeneratorWritesTheJobTree) {
  for (const char* f : {"outil.par", "opt02", "level.tmp", "percage.tmp", "optimiz.tmp"}) EXPECT_TRUE(job.has_tmp(f)) << f;
  for (const char* f : {"zone.inf", "outil3.inf", "outil3.mul", "basepart.bas", "base.dim", "base.res", "workzone.num"})
    EXPECT_TRUE(job.exists(job.zone_rel(f))) << f;
  EXPECT_FALSE(job.exists(job.zone_rel("outil3.zma")));
  EXPECT_TRUE(job.exists("home/config/environ.cfg"));
  EXPECT_TRUE(job.exists("home/text/textg.en"));
  // The sweep's scratch files are gone.
  for (const char* f : {"pk.tmp", "pm.tmp", "intsec.tmp"}) EXPECT_FALSE(job.has_tmp(f)) << f;
  EXPECT_EQ(job.tmp_file("level.tmp"), testing::crlf_lines({"1 -1.20000005", "2 -3.70000005", "3 -4.69999981",
                                                             "4 -6.19999981", "5 -8.69999981", "6 -11.1999998",
                                                             "7 -13.6999998"}));
  EXPECT_EQ(job.tmp_file("opt02"), "7.2 2 1 7.2 0.0\r\n");
  EXPECT_EQ(job.tmp_file("optimiz.tmp"), testing::framed_file({{1, 1, 1}, {2, 1, 1}, {3, 1, 1}, {4, 1, 1}, {5, 1, 1},
                                                               {6, 1, 1}, {7, 1, 1}, {9999, 9999, 9999}}));
  EXPECT_EQ(job.tmp_file("percage.tmp"), testing::framed_file({{1, 0, 0, 90.0f, 25.0f, 0.0f}}));

  // The level limits: the round boss top at level 3, the floor with the two
  // footprints at level 7, only the opening record elsewhere.
  const auto breaks = [&](int level) {
    int n = 0;
    for (const auto& rec : testing::read_framed_words(job.tmp_file("niv" + std::to_string(level) + ".tmp")))
      n += rec[0] == testing::float_bits(99999.0f) ? 1 : 0;
    return n;
  };
  const int expected_breaks[] = {1, 1, 2, 1, 1, 1, 4};
  for (int l = 1; l <= 7; ++l) EXPECT_EQ(breaks(l), expected_breaks[l - 1]) << "niv" << l;

  // The contour files: contour 1 the pocket's tool-centre rectangle, then
  // the bosses above the level (the round one from level 4 on), each after
  // (99999, L, 1) and numbered in its third word; then the passes, each
  // after (99999, 0, 0), and a last (99999, 0, 0).
  for (int l = 1; l <= 7; ++l) {
    const auto recs = contour_records(l);
    ASSERT_GE(recs.size(), 7u);
    EXPECT_EQ(recs[0], (std::vector<float>{99999.0f, static_cast<float>(l), 1.0f}));
    EXPECT_EQ(recs[1], (std::vector<float>{16.3f, 16.3f, 1.0f}));
    EXPECT_EQ(recs[2], (std::vector<float>{143.7f, 16.3f, 1.0f}));
    int contours = 0;
    float last_contour_word = 0;
    bool in_passes = false;
    for (const auto& r : recs) {
      if (r[0] >= 99990.0f) {
        if (r[1] == static_cast<float>(l)) ++contours;
        else in_passes = true;
        continue;
      }
      if (!in_passes) last_contour_word = r[2];
      EXPECT_GE(r[0], 16.3f - kContourTolerance);
      EXPECT_LE(r[0], 143.7f + kContourTolerance);
    }
    EXPECT_EQ(contours, l >= 4 ? 3 : 2) << "level " << l;
    EXPECT_EQ(last_contour_word, static_cast<float>(contours));
    EXPECT_EQ(recs.back(), (std::vector<float>{99999.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(in_passes);
  }
}

TEST_F(PocketJob, LevroughCutsTheWholePocket) {
  const testing::ChildResult r = job.run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_FALSE(job.has_tmp("erreur.tmp"));
  for (int l = 1; l <= 7; ++l) EXPECT_FALSE(job.has_tmp("pm" + std::to_string(l) + ".1")) << l;
  EXPECT_TRUE(job.has_tmp("journal.tmp"));

  const std::string bytes = job.zone_file("outil3.res");
  EXPECT_EQ(bytes.substr(0, 22), "      1.30         0\r\n");
  const std::vector<Move> moves = read_result(bytes);
  ASSERT_GE(moves.size(), 2u);
  expect_roughing_of_the_pocket(tables, moves);
}

// levpocket on its copy as ./dev run prepares it (contprep first).
TEST(PocketJobThroughContprep, LevpocketCutsTheWholePocket) {
  const PocketTables tables = pocket_example();
  testing::LevroughJob job;
  build_pocket_job(job, tables, PocketJobKind::contours_only);
  const testing::ChildResult c = job.run(testing::program_path("contprep"));
  ASSERT_EQ(c.exit_code, 0) << c.out << c.err;
  const testing::ChildResult r = job.run(testing::program_path("levpocket"));
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_FALSE(job.has_tmp("erreur.tmp"));
  for (int l = 1; l <= 7; ++l) EXPECT_FALSE(job.has_tmp("pm" + std::to_string(l) + ".1")) << l;
  EXPECT_TRUE(job.has_tmp("journal.tmp"));
  const std::vector<Move> moves = read_result(job.zone_file("outil3.res"));
  ASSERT_GE(moves.size(), 2u);
  expect_roughing_of_the_pocket(tables, moves);
}

// levrough's copy as ./dev run prepares it: the contour files hold the
// contours alone and contprep bridges them (none lie within its bridge
// distance here) and appends the sweep passes. It leaves the very files the
// generator writes with the passes, and levrough cuts the pocket from them.
TEST(PocketJobThroughContprep, ContprepAddsThePassesTheGeneratorWrites) {
  const PocketTables tables = pocket_example();
  testing::LevroughJob full, prepared;
  build_pocket_job(full, tables);
  build_pocket_job(prepared, tables, PocketJobKind::contours_only);
  const auto contour_file = [](const testing::LevroughJob& job, int level) {
    return job.tmp_file("pm" + std::to_string(level) + ".1");
  };
  for (int l = 1; l <= 7; ++l) {
    const auto recs = testing::read_framed_words(contour_file(prepared, l));
    ASSERT_FALSE(recs.empty());
    for (const auto& rec : recs)
      EXPECT_FALSE(rec[0] == testing::float_bits(99999.0f) && rec[1] == testing::float_bits(0.0f))
          << "a pass break before contprep in pm" << l << ".1";
  }

  const testing::ChildResult c = prepared.run(testing::program_path("contprep"));
  ASSERT_EQ(c.exit_code, 0) << c.out << c.err;
  EXPECT_NE(c.out.find("Contours bridged, sweep passes added # 999"), std::string::npos) << c.out;
  EXPECT_FALSE(prepared.has_tmp("erreur.tmp"));
  for (int l = 1; l <= 7; ++l)
    EXPECT_EQ(contour_file(prepared, l), contour_file(full, l)) << "pm" << l << ".1";
  for (const char* f : {"pk.tmp", "pm.tmp", "inter.tmp"}) EXPECT_FALSE(prepared.has_tmp(f)) << f;

  const testing::ChildResult r = prepared.run();
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const testing::ChildResult reference = full.run();
  ASSERT_EQ(reference.exit_code, 0) << reference.out << reference.err;
  EXPECT_EQ(prepared.zone_file("outil3.res"), full.zone_file("outil3.res"));
}

// flatlevel's copy of the example: run A finds the three flat heights
// (block and square boss top, round boss top, floor) and writes for each the
// level file of its faces; run B, after the outside module's files, clears
// the top level whose stock lies at its face and renumbers the two below;
// run C finishes the flat areas of those two.
class PocketFlat : public ::testing::Test {
 protected:
  void build(bool between) const {
    build_pocket_job(job, tables, between ? PocketJobKind::flat_stock : PocketJobKind::flat_levels);
  }
  std::vector<testing::Record> level_file(int level, float depth) const {
    // The level pass leaves out the first loop's break (it repeats the
    // opening record) and ends with the list's end break.
    std::vector<testing::Record> recs = testing::level_limit_records(level, level_z(tables, depth), flat_loops(tables, depth));
    recs.erase(recs.begin() + 1);
    recs.push_back({99999.0f, 99999.0f, 99999.0f, 999});
    return recs;
  }

  const PocketTables tables = pocket_example();
  testing::LevroughJob job;
};

TEST_F(PocketFlat, RunAWritesTheFlatLevelsRunBDropsTheFacedTopRunCFinishesTheRest) {
  build(false);
  EXPECT_FALSE(job.has_tmp("optimiz.tmp"));
  EXPECT_EQ(flat_depths(tables), (std::vector<float>{0.0f, -6.0f, -15.0f}));
  testing::ChildResult r = job.run(testing::program_path("flatlevel"));
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(" Flat faces and levels\n"), std::string::npos) << r.out;
  EXPECT_EQ(job.tmp_file("level.tmp"), testing::crlf_lines({" 1 1.29999995", " 2 -4.69999981", " 3 -13.6999998"}));
  EXPECT_EQ(job.tmp_file("stock.tmp"), " 1.00000000\r\n");
  // The level files hold the loops the generator gives the roughing copy.
  const std::vector<float> depths = flat_depths(tables);
  for (int l = 1; l <= 3; ++l)
    EXPECT_EQ(job.tmp_file("niv" + std::to_string(l) + ".tmp"),
              testing::framed_file(level_file(l, depths[static_cast<std::size_t>(l - 1)])))
        << "niv" << l;

  build(true);
  const std::string pass2 = job.tmp_file("pm2.1"), pass3 = job.tmp_file("pm3.1");
  r = job.run(testing::program_path("flatlevel"));
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(" Clipping the flat levels with the stock\n   \n"), std::string::npos) << r.out;
  EXPECT_FALSE(job.has_tmp("stock.tmp"));
  EXPECT_FALSE(job.has_tmp("erreur.tmp"));
  EXPECT_EQ(job.tmp_file("level.tmp"), testing::crlf_lines({" 1 -4.69999981", " 2 -13.6999998"}));
  EXPECT_EQ(job.tmp_file("niv1.tmp"), testing::framed_file(level_file(1, -6.0f)));
  EXPECT_EQ(job.tmp_file("niv2.tmp"), testing::framed_file(level_file(2, -15.0f)));
  EXPECT_FALSE(job.has_tmp("niv3.tmp"));
  EXPECT_EQ(job.tmp_file("pm1.1"), pass2);
  EXPECT_EQ(job.tmp_file("pm2.1"), pass3);
  EXPECT_FALSE(job.has_tmp("pm3.1"));
  EXPECT_EQ(job.tmp_file("optimiz.tmp"), testing::framed_file({{1, 1, 1}, {2, 1, 1}, {9999, 9999, 9999}}));

  // Run C: the flat pass rewrites both pass files into finishing toolpaths
  // at their level Z, breaks (99999, 90000, 99998) between the moves.
  r = job.run(testing::program_path("flatlevel"));
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_FALSE(job.has_tmp("erreur.tmp"));
  EXPECT_EQ(job.tmp_file("flat.tmp"), std::string("\x4B\x04\x00\x00\x80\x3F\x04\x82", 8));
  const float level_zs[2] = {-4.69999981f, -13.6999998f};
  for (int l = 1; l <= 2; ++l) {
    const auto words = testing::read_framed_words(job.tmp_file("pm" + std::to_string(l) + ".1"));
    ASSERT_GT(words.size(), 10u) << "pm" << l << ".1";
    int points = 0;
    for (const auto& w : words) {
      ASSERT_EQ(w.size(), 3u);
      float v[3];
      std::memcpy(v, w.data(), 12);
      if (v[0] == 99999.0f) {
        EXPECT_EQ(v[1], 90000.0f);
        EXPECT_EQ(v[2], 99998.0f);
        continue;
      }
      ++points;
      EXPECT_EQ(v[2], level_zs[l - 1]);
      const Rect& b = tables.part.block;
      EXPECT_TRUE(v[0] > b.x0 - 20 && v[0] < b.x1 + 20 && v[1] > b.y0 - 20 && v[1] < b.y1 + 20) << v[0] << " " << v[1];
    }
    EXPECT_GT(points, 10) << "pm" << l << ".1";
    float last[3];
    std::memcpy(last, words.back().data(), 12);
    EXPECT_EQ(last[0], 99999.0f);
  }
}

}  // namespace
}  // namespace kvl::examples
