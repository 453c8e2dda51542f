// End to end: the bandsweep program on job directories built from tables.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "testing/framed_file.h"
#include "testing/program_job.h"

namespace kvl::bandsweep {
namespace {

using testing::Record;

struct P {
  float x, y, z;
};
using Section = std::vector<P>;

constexpr float B = 99999.0f;

class BandJob : public testing::ProgramJob {
 public:
  BandJob() {
    catalogue({{26, "Zigzag finishing"}, {27, "One way finishing"}, {29, "Alternative clipping"}});
    params({});
  }
  // outil.usi: the header, then the sections each followed by a separator.
  void profiles(float h1, float h2, const std::vector<Section>& sections) const {
    std::vector<Record> recs = {{h1, h2}};
    for (const Section& s : sections) {
      for (const P& p : s) recs.push_back({p.x, p.y, p.z});
      recs.push_back({B, B, B});
    }
    put_tmp_records("outil.usi", recs);
  }
  // Tool parameters: tool 3, section step 1, level step 2, lift margin 1,
  // zigzag, with the changes given.
  void params(std::map<int, float> changes) const {
    std::map<int, float> v = {{1, 1.0f}, {2, 3.0f}, {3, 2.0f}, {7, 1.0f}, {19, 2.0f}, {20, 1.0f}, {27, 1.0f}};
    for (const auto& [k, x] : changes) v[k] = x;
    tool_parameters(v);
  }
  std::vector<std::tuple<float, float, float, int>> results() const {
    std::vector<std::tuple<float, float, float, int>> out;
    for (const auto& w : testing::direct_words(get_tmp("kvlfin.res"), 16)) {
      float f[3];
      std::memcpy(f, w.data(), 12);
      out.emplace_back(f[0], f[1], f[2], static_cast<int>(w[3]));
    }
    return out;
  }
};

using Row = std::tuple<float, float, float, int>;

// Five points along y of section x, heights 3 4 5 4 3.
Section ridge(float x) { return {{x, 0, 3}, {x, 1, 4}, {x, 2, 5}, {x, 3, 4}, {x, 4, 3}}; }

void expect_normal_end(const BandJob& job, const testing::ChildResult& r) {
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_FALSE(job.has_tmp("erreur.tmp"));
  EXPECT_FALSE(job.has_tmp("kvlfin.new"));
  EXPECT_FALSE(job.has_tmp("kvlfin.pen"));
}

TEST(BandsweepRun, ZigzagOverThreeAdjacentSections) {
  BandJob job;
  job.profiles(0.0f, 5.0f, {ridge(0), ridge(1), ridge(2)});
  const auto r = job.run("bandsweep");
  expect_normal_end(job, r);
  // Z range 3..5 widened to 2..6: levels 6, 4, 2, bands (6, 4) and (4, 2).
  // Band 1: the tops of the three sections, zigzag, linked with lifts of
  // 5 + 2 x 1. Band 2: each section's two flanks, split by the marker of
  // its top; the left flanks chain by zigzag, the chain closes past the
  // last section, the right flanks make the second chain.
  const std::vector<Row> want = {
      {0, 5, 0, 0},
      {0, 1, 4, -1003}, {0, 2, 5, -1003}, {0, 3, 4, -1003},
      {B, B, 7, 9999}, {1, 3, 4, -1002}, {1, 2, 5, -1003}, {1, 1, 4, -1003},
      {B, B, 7, 9999}, {2, 1, 4, -1002}, {2, 2, 5, -1003}, {2, 3, 4, -1003},
      {0, 0, 3, -1003}, {0, 1, 4, -1003},
      {B, B, 6, 9999}, {1, 1, 4, -1002}, {1, 0, 3, -1003},
      {B, B, 6, 9999}, {2, 0, 3, -1002}, {2, 1, 4, -1003},
      {0, 3, 4, -1003}, {0, 4, 3, -1003},
      {B, B, 6, 9999}, {1, 4, 3, -1002}, {1, 3, 4, -1003},
      {B, B, 6, 9999}, {2, 3, 4, -1002}, {2, 4, 3, -1003},
  };
  EXPECT_EQ(job.results(), want);
  EXPECT_EQ(job.get_tmp("kvlfin.tab"), " 2 1 1 0\r\n 2 12 1 0\r\n 13 12 2 0\r\n 13 20 2 0\r\n 21 28 2 0\r\n");
  const std::string line = "Zigzag finishing" + std::string(70 - 16, ' ');
  EXPECT_EQ(job.get_tmp("journal"), line + "\r\n");
  EXPECT_NE(r.out.find("    " + line + "\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" 6.00000000 4.00000000\n 4.00000000 2.00000000\n"), std::string::npos) << r.out;
}

TEST(BandsweepRun, OneWayKeepsTheDirection) {
  BandJob job;
  job.params({{27, 0.0f}});
  job.profiles(0.0f, 5.0f, {ridge(0), ridge(1)});
  const auto r = job.run("bandsweep");
  expect_normal_end(job, r);
  const auto rows = job.results();
  ASSERT_GE(rows.size(), 9u);
  // Band 1: both tops from y 1 to y 3.
  const std::vector<Row> band1 = {{0, 1, 4, -1003}, {0, 2, 5, -1003}, {0, 3, 4, -1003}, {B, B, 7, 9999},
                                  {1, 1, 4, -1002}, {1, 2, 5, -1003}, {1, 3, 4, -1003}};
  EXPECT_EQ(std::vector<Row>(rows.begin() + 1, rows.begin() + 8), band1);
  EXPECT_EQ(job.get_tmp("journal").substr(0, 17), "One way finishing");
}

TEST(BandsweepRun, AFarSectionGivesARejectedLink) {
  BandJob job;
  // One band (all points at 5: levels 6 and 4). The third section lies 9
  // away and starts beyond the first point of the pass before it.
  job.profiles(0.0f, 0.0f,
               {{{0, 0, 5}, {0, 1, 5}, {0, 2, 5}},
                {{1, 0, 5}, {1, 1, 5}, {1, 2, 5}},
                {{10, 3, 5}, {10, 2, 5}, {10, 1, 5}, {10, 0, 5}}});
  const auto r = job.run("bandsweep");
  expect_normal_end(job, r);
  EXPECT_NE(r.out.find(" *\n"), std::string::npos) << r.out;
  EXPECT_EQ(job.get_tmp("kvlfin.tab"), " 2 1 1 0\r\n 2 8 1 0\r\n 9 8 1 0\r\n 9 12 1 0\r\n");
  const auto rows = job.results();
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows[8], Row(10, 3, 5, -1003));  // the new chain opens with a cut record
  EXPECT_EQ(rows[11], Row(10, 0, 5, -1003));
}

TEST(BandsweepRun, AlternativeClippingKeepsOnlyTheProfilePoints) {
  // Heights 2 3 6 3: levels 7, 5, 3, 1. The ordinary clipping inserts the
  // crossings of the flanks with 5; the alternative one has none.
  for (const bool alternative : {false, true}) {
    BandJob job;
    if (alternative) job.params({{28, 201.0f}});
    job.profiles(0.0f, 0.0f, {{{0, 0, 2}, {0, 1, 3}, {0, 2, 6}, {0, 3, 3}}});
    expect_normal_end(job, job.run("bandsweep"));
    EXPECT_EQ(job.get_tmp("journal").substr(0, 20), alternative ? "Alternative clipping" : "Zigzag finishing    ");
    int crossings = 0;
    for (const Row& row : job.results())
      if (std::get<3>(row) < 0 && std::get<2>(row) == 5.0f) ++crossings;
    EXPECT_EQ(crossings, alternative ? 0 : 4) << alternative;
  }
}

TEST(BandsweepRun, OverlapAndPauserMoveTheBounds) {
  struct Case {
    const char* name;
    const char* overlap;
    const char* pauser;
    const char* options;
    const char* bounds;
  };
  // h1 = 1: the levels are 5, 3, 1 (the range 2..6 less h1).
  const Case cases[] = {
      {"none", nullptr, nullptr, "", " 5.00000000 3.00000000\n 3.00000000 1.00000000\n"},
      {"overlap", "0.5\r\n", nullptr, " overlap 0.500000000\n", " 5.00000000 3.00000000\n 3.50000000 1.00000000\n"},
      {"pauser", "0.5\r\n", "0.25 0.75\r\n", " overlap 0.500000000\n overlap 0.250000000 pauser 0.750000000\n",
       " 5.00000000 3.75000000\n 3.25000000 1.75000000\n"},
  };
  for (const Case& c : cases) {
    BandJob job;
    if (c.overlap) job.put_cfg("overlap.dat", c.overlap);
    if (c.pauser) job.put_cfg("pauser.dat", c.pauser);
    job.profiles(1.0f, 0.0f, {ridge(0)});
    const auto r = job.run("bandsweep");
    expect_normal_end(job, r);
    EXPECT_EQ(r.out.substr(0, std::string(c.options).size()), c.options) << c.name;
    EXPECT_NE(r.out.find(c.bounds), std::string::npos) << c.name << "\n" << r.out;
    const auto rows = job.results();
    ASSERT_GE(rows.size(), 2u) << c.name;
    // Without pauser.dat h1 is added back: band 1 is 4..6 and starts at the
    // point of height 4; with it the band stays at 3.75..5, from height 3.75
    // interpolated on the first flank.
    EXPECT_EQ(rows[1], c.pauser ? Row(0, 0.75f, 3.75f, -1003) : Row(0, 1, 4, -1003)) << c.name;
  }
}

TEST(BandsweepRun, AFileWithoutPointsGivesNoBand) {
  BandJob job;
  job.profiles(2.5f, 7.0f, {});
  expect_normal_end(job, job.run("bandsweep"));
  EXPECT_EQ(job.results(), (std::vector<Row>{{2.5f, 7.0f, 0, 0}}));
  EXPECT_EQ(job.get_tmp("kvlfin.tab"), "");
}

TEST(BandsweepRun, LevelZoneFileOfTheTool) {
  BandJob job;
  // Zone file of tool 3: one zone from 6.5 (above the top 6, which becomes
  // the first level) down to 3.5 by 1: levels 6, 5.5, 4.5, 3.5.
  job.write("zone/outil3.niv", "6.5 3.5 1.0\r\n");
  job.profiles(0.0f, 0.0f, {ridge(0)});
  const auto r = job.run("bandsweep");
  expect_normal_end(job, r);
  EXPECT_NE(r.out.find(" 6.00000000 5.50000000\n 5.50000000 4.50000000\n 4.50000000 3.50000000\n"),
            std::string::npos)
      << r.out;
}

TEST(BandsweepRun, StopsWithTheirTexts) {
  struct Case {
    const char* name;
    std::function<void(BandJob&)> set_up;
    const char* text;
  };
  const std::vector<Section> one = {ridge(0)};
  std::vector<Record> cut = {{0.0f, 0.0f}, {0.0f, 1.0f, 2.0f}};
  std::string cut_bytes = testing::framed_file(cut);
  cut_bytes.resize(cut_bytes.size() - 5);
  const Case cases[] = {
      {"no profile file", [](BandJob&) {}, "outil.usi ???"},
      {"empty profile file", [](BandJob& j) { j.put_tmp("outil.usi", ""); }, "outil.usi: record 1 cannot be read"},
      {"cut profile file", [&](BandJob& j) { j.put_tmp("outil.usi", cut_bytes); }, "outil.usi: record 2 cannot be read"},
      {"short record", [](BandJob& j) { j.put_tmp_records("outil.usi", {{0.0f, 0.0f}, {1.0f, 2.0f}}); },
       "outil.usi: record 2 cannot be read"},
      {"overlap.dat", [&](BandJob& j) { j.profiles(0, 0, one), j.put_cfg("overlap.dat", "abc\r\n"); },
       "overlap.dat: record 1 cannot be read"},
      {"empty overlap.dat", [&](BandJob& j) { j.profiles(0, 0, one), j.put_cfg("overlap.dat", ""); },
       "overlap.dat: record 1 cannot be read"},
      {"pauser.dat", [&](BandJob& j) { j.profiles(0, 0, one), j.put_cfg("pauser.dat", "0.5\r\n"); },
       "pauser.dat: record 1 cannot be read"},
      {".niv", [&](BandJob& j) { j.profiles(0, 0, one), j.write("zone/outil3.niv", "5 3 1\r\n5 x 1\r\n"); },
       "outil3.niv: record 2 cannot be read"},
      {"levels", [&](BandJob& j) { j.params({{19, 0.05f}}), j.profiles(0, 0, {{{0, 0, 0}, {0, 1, 300}}}); },
       "more than 2000 levels with the step 0.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BandJob job;
    c.set_up(job);
    testing::expect_program_stop(job, job.run("bandsweep"), c.text);
  }
}

TEST(BandsweepRun, FirstToolParameterZeroIsError10) {
  BandJob job;
  job.params({{1, 0.0f}});
  job.profiles(0, 0, {ridge(0)});
  const auto r = job.run("bandsweep");
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_NE(r.out.find(" Error number   10 : outil.par\n"), std::string::npos) << r.out;
  EXPECT_TRUE(job.has_tmp("erreur.tmp"));
}

TEST(BandsweepRun, PointStoreAcrossPoint300000) {
  BandJob job;
  // One band holding 400 x 800 = 320000 points (all at height 5), one way
  // so that each section is one pass: every point is cut exactly once.
  job.params({{27, 0.0f}});
  std::vector<Section> sections;
  for (int s = 0; s < 400; ++s) {
    Section sec;
    for (int i = 0; i < 800; ++i) sec.push_back({static_cast<float>(s), static_cast<float>(i), 5.0f});
    sections.push_back(sec);
  }
  job.profiles(0, 0, sections);
  expect_normal_end(job, job.run("bandsweep", 300));
  std::set<std::pair<float, float>> seen;
  int cuts = 0;
  for (const Row& row : job.results()) {
    if (std::get<3>(row) != -1003 && std::get<3>(row) != -1002) continue;
    ++cuts;
    EXPECT_TRUE(seen.insert({std::get<0>(row), std::get<1>(row)}).second);
  }
  EXPECT_EQ(cuts, 320000);
}

}  // namespace
}  // namespace kvl::bandsweep
