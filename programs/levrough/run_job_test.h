// The fixture of levrough's end-to-end tests: a small job from readable
// tables (tool 3: corner radius 1, radius 6, allowance 0.3, so a tool
// radius of 1.3 and an outer radius of 6.3; safety height 20 and parameter
// 18 of 5, so a clearance of 25; approach margin 3; step width 7.2), built
// and run with the levrough program in child processes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/levrough_job.h"
#include "testing/result_lines.h"

namespace kvl::levrough {

inline constexpr float kLevel1 = -1.2f;
inline constexpr float kClearance = 25.0f;
inline constexpr const char* kHeader = "      1.30         0\r\n";

// The catalogue of the tests: "t<n>" at each line the run shows.
inline std::map<int, std::string> test_catalogue() {
  std::map<int, std::string> c;
  for (int n : {29, 30, 31, 32, 33, 34, 35, 66, 69, 70, 71}) c[n] = "t" + std::to_string(n);
  return c;
}

using XyLoop = testing::XyLoop;

inline XyLoop square_loop(float x, float y, float side) {
  return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
}

class LevroughRun : public ::testing::Test {
 protected:
  // One level at -1.2 (zone 1, group 1) without contours yet, level limits
  // without polygons, a 45 degree ramp, passes level by level.
  static testing::LevroughJobTables base() {
    testing::LevroughJobTables t;
    t.catalogue = test_catalogue();
    t.parameters = {{1, 1}, {2, 3}, {3, 1}, {4, 6}, {10, 0.3f}, {18, 5}, {20, 3}, {34, 1}, {42, 45}, {46, 2}};
    t.levels = std::vector<float>{kLevel1};
    t.pass_order = std::vector<testing::PassOrderRecord>{{1, 1, 1}, {9999, 9999, 9999}};
    t.level_limits[1] = testing::level_limit_records(1, kLevel1, {});
    return t;
  }
  // The contours of pm<L>.<Z>, each after contprep's break, then the passes.
  static std::vector<testing::Record> contour_file(int level, const std::vector<XyLoop>& contours,
                                                   const std::vector<XyLoop>& passes = {}) {
    std::vector<testing::Record> f;
    int k = 0;
    for (const XyLoop& c : contours) testing::add_contour(f, level, 1, ++k, c);
    for (const XyLoop& p : passes) testing::add_pass(f, p, std::vector<int>(p.size(), 1));
    if (!passes.empty()) f.push_back({99999.0f, 0.0f, 0.0f});
    return f;
  }

  testing::ChildResult build_and_run(const testing::LevroughJobTables& t) {
    job.build(t);
    return job.run();
  }
  std::string result() const { return job.zone_file("outil3.res"); }

  testing::LevroughJob job;
};

// The expected result file: the header, then the moves.
inline std::string result_file(const std::vector<testing::Move>& moves) {
  return kHeader + testing::result_lines(moves);
}

}  // namespace kvl::levrough
