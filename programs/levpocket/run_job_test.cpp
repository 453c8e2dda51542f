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

}  // namespace
}  // namespace kvl::levpocket
