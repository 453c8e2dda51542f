// The fixture of levpocket's end-to-end tests: a small job from readable
// tables (tool 3: corner radius 1, radius 6, allowance 0.3, so R = 1.3 and
// Rmax = 6.3; safety height 20 plus parameter 18 of 5, so T = 25;
// clearance C = 3), built and run with the levpocket program in child
// processes.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "testing/levrough_job.h"
#include "testing/result_lines.h"

namespace kvl::levpocket {

inline constexpr const char* kHeader = "      1.30         0\r\n";
inline constexpr float kT = 25.0f;

inline std::map<int, std::string> test_catalogue() {
  std::map<int, std::string> c;
  for (int n : {29, 30, 31, 32, 33, 34, 35, 66, 69, 70, 71}) c[n] = "t" + std::to_string(n);
  return c;
}

inline testing::XyLoop square_loop(float x, float y, float side) {
  return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
}
inline testing::XyLoop rectangle_loop(float x0, float y0, float x1, float y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

// The contours of one contour file, each opened by a break (99999, y, z)
// and its points tagged with the z word given.
struct FileContour {
  float y = 1.0f, z = 1.0f;  // the opening break's y and z
  testing::XyLoop points;
  float tag = 0.0f;          // the points' z word
};
inline std::vector<testing::Record> contour_records(const std::vector<FileContour>& contours) {
  std::vector<testing::Record> f;
  for (const FileContour& c : contours) {
    f.push_back({99999.0f, c.y, c.z});
    for (const auto& p : c.points) f.push_back({p[0], p[1], c.tag});
  }
  return f;
}

inline std::string result_file(const std::vector<testing::Move>& moves) {
  return kHeader + testing::result_lines(moves);
}

// Two levels (-1.2, -4.2), one zone each in group 1, vertical plunges,
// the drilled point of group 1 in the middle of a 40 x 40 pocket.
inline testing::LevroughJobTables base_tables() {
  testing::LevroughJobTables t;
  t.catalogue = test_catalogue();
  t.parameters = {{1, 1}, {2, 3}, {3, 1}, {4, 6}, {10, 0.3f}, {18, 5}, {20, 3}, {34, 1}, {42, 0}, {58, 4}};
  t.opt02 = "7.2 2 0 7.2 0.0";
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

// One level (-1.2), one zone of pm1.1 with the contours given.
inline testing::LevroughJobTables one_zone(const std::vector<FileContour>& contours) {
  testing::LevroughJobTables t = base_tables();
  t.levels = std::vector<float>{-1.2f};
  t.pass_order = std::vector<testing::PassOrderRecord>{{1, 1, 1}, {9999, 9999, 9999}};
  t.contour_files.clear();
  t.contour_files[{1, 1}] = contour_records(contours);
  return t;
}

class LevpocketRun : public ::testing::Test {
 protected:
  static testing::LevroughJobTables base() { return base_tables(); }
  testing::ChildResult build_and_run(const testing::LevroughJobTables& t) {
    job.build(t);
    return job.run(testing::program_path("levpocket"));
  }
  // A run with extra environment variables.
  testing::ChildResult run_with(const testing::EnvList& extra) const {
    testing::ChildOptions options;
    options.env = testing::levrough_env(job.root());
    for (const auto& e : extra) options.env.push_back(e);
    options.unset = testing::levrough_env_unset();
    return testing::run_program({testing::program_path("levpocket")}, options);
  }
  std::string result() const { return job.zone_file("outil3.res"); }
  testing::LevroughJob job;
};

}  // namespace kvl::levpocket
