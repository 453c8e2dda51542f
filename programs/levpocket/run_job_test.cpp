// levpocket end to end: jobs from readable tables run with the program in
// child processes (tool 3: corner radius 1, radius 6, allowance 0.3, so
// R = 1.3 and Rmax = 6.3; safety height 20 plus parameter 18 of 5, so
// T = 25; clearance C = 3).
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/levrough_job.h"
#include "testing/result_lines.h"

namespace kvl::levpocket {
namespace {

using testing::Move;
using testing::XyLoop;

constexpr const char* kHeader = "      1.30         0\r\n";

std::map<int, std::string> test_catalogue() {
  std::map<int, std::string> c;
  for (int n : {29, 30, 31, 32, 33, 34, 35, 66, 69, 70, 71}) c[n] = "t" + std::to_string(n);
  return c;
}

XyLoop square_loop(float x, float y, float side) {
  return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
}

class LevpocketRun : public ::testing::Test {
 protected:
  // Two levels (-1.2, -4.2), one zone each in group 1, vertical plunges,
  // the drilled point of group 1 in the middle of a 40 x 40 pocket.
  static testing::LevroughJobTables base() {
    testing::LevroughJobTables t;
    t.catalogue = test_catalogue();
    t.parameters = {{1, 1}, {2, 3}, {3, 1}, {4, 6}, {10, 0.3f}, {18, 5}, {20, 3}, {34, 1}, {42, 0}, {58, 4}};
    t.levels = std::vector<float>{-1.2f, -4.2f};
    t.pass_order = std::vector<testing::PassOrderRecord>{{1, 1, 1}, {2, 1, 1}, {9999, 9999, 9999}};
    t.plunge_points = std::vector<testing::PlungeRecord>{{1, 20.0f, 20.0f, 0.0f}};
    for (int level : {1, 2}) {
      std::vector<testing::Record> f;
      testing::add_contour(f, level, 1, 1, square_loop(0, 0, 40));
      t.contour_files[{level, 1}] = f;
    }
    return t;
  }
  testing::ChildResult build_and_run(const testing::LevroughJobTables& t) {
    job.build(t);
    return job.run(testing::program_path("levpocket"));
  }
  std::string result() const { return job.zone_file("outil3.res"); }
  testing::LevroughJob job;
};

// The reading notes' two-level fixture: each level entered by the ray from
// the drilled point (the first ray, at angle 0, reaches the contour at
// (40, 20)), contour 1 cut once from there in its own turning sense; the
// second level is reached from the clearance above the same point.
TEST_F(LevpocketRun, TwoLevelsByRayEntry) {
  auto t = base();
  t.opt02 = "7.2 2 0 7.2 0.0";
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


// Every stop of the run: its text on the console, the error marker left,
// exit code 1; the contour file of a stop while reading it is kept.
struct StopCase {
  const char* name;
  void (*change)(testing::LevroughJobTables&);
  const char* text;
};

std::vector<testing::Record> points_file(int n) {
  std::vector<testing::Record> f{{99999.0f, 1.0f, 1.0f}};
  for (int i = 0; i < n; ++i) f.push_back({static_cast<float>(i % 100), static_cast<float>(i / 100), 0.0f});
  return f;
}

const StopCase kStops[] = {
    {"tool", [](testing::LevroughJobTables& t) { t.parameters[1] = 0; }, "rdata(1) = 0"},
    {"safety", [](testing::LevroughJobTables& t) { t.safety_z.reset(); }, "iconf !=1 lizsecu"},
    {"opt02", [](testing::LevroughJobTables& t) { t.opt02.reset(); }, "opt02 ???"},
    {"levels", [](testing::LevroughJobTables& t) { t.levels.reset(); }, "level.tmp ???"},
    {"percage", [](testing::LevroughJobTables& t) { t.plunge_points.reset(); }, "percage.tmp ???"},
    {"zone2000", [](testing::LevroughJobTables& t) { t.plunge_points->push_back({2000, 1, 1, 0}); }, "nb > 2000"},
    {"zonebelow",
     [](testing::LevroughJobTables& t) { t.plunge_points->push_back({-1, 1, 1, 0}); },
     "percage.tmp: record 2: zone -1 out of range"},
    {"order", [](testing::LevroughJobTables& t) { t.pass_order.reset(); }, "optimiz.tmp ???"},
    {"orderlevel",
     [](testing::LevroughJobTables& t) { t.pass_order->insert(t.pass_order->begin(), {3, 1, 1}); },
     "optimiz.tmp: record 1: level 3 out of range"},
    {"points", [](testing::LevroughJobTables& t) { t.contour_files[{1, 1}] = points_file(30001); },
     "nb > 30000 stop lvp"},
    {"control", [](testing::LevroughJobTables& t) { t.contour_files[{1, 1}] = points_file(5001); }, "control 5000"},
    {"contours",
     [](testing::LevroughJobTables& t) {
       std::vector<testing::Record> f;
       for (int c = 0; c < 1001; ++c) {
         f.push_back({99999.0f, 1.0f, 1.0f});
         f.push_back({static_cast<float>(c), 0.0f, 0.0f});
       }
       t.contour_files[{1, 1}] = f;
     },
     "pm1.1: more than 1000 contours"},
};

class LevpocketStop : public LevpocketRun, public ::testing::WithParamInterface<StopCase> {};

TEST_P(LevpocketStop, StopsWithItsText) {
  auto t = base();
  GetParam().change(t);
  const auto r = build_and_run(t);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find(GetParam().text), std::string::npos) << r.out;
  EXPECT_TRUE(std::filesystem::exists(job.tmp_dir() + "/erreur.tmp"));
}

INSTANTIATE_TEST_SUITE_P(Texts, LevpocketStop, ::testing::ValuesIn(kStops),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevpocketRun, ContourFileThatCannotBeReadIsKept) {
  auto t = base();
  job.build(t);
  const std::string bytes = job.tmp_file("pm1.1");
  job.write(job.tmp_rel("pm1.1"), bytes.substr(0, bytes.size() - 7));
  const auto r = job.run(testing::program_path("levpocket"));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.out.find("pm1.1: record"), std::string::npos) << r.out;
  EXPECT_TRUE(job.exists(job.tmp_rel("pm1.1")));
}

}  // namespace
}  // namespace kvl::levpocket
