/*
 * Checks the reductions of a sampled line to one height (zhaut, zbas, zmaxapp) on hand-made
 * samples, then the route by which heights are obtained. zpoint_at asks whichever source the
 * innermost HeightsScope has installed. With no scope open in the last test, the part model
 * written to the job directory answers instead.
 */
#include "programs/flatlevel/flatpass/heights.h"

#include <gtest/gtest.h>

#include <vector>

#include "machining/partmodel/dimbase.h"
#include "machining/partmodel/toolframe.h"
#include "machining/partmodel/toolheight.h"
#include "testing/capture.h"
#include "testing/expect_in_child.h"
#include "testing/flat_heights.h"
#include "testing/job_dir.h"
#include "testing/part_model.h"

namespace kvl::flatlevel {
namespace {

// Spaces the heights one unit apart from x = 0 on y = 0, so a sample's x equals its index and
// low_x can be read as a position.
std::vector<Sample> row(std::initializer_list<float> zs) {
  std::vector<Sample> s;
  float x = 0;
  for (float z : zs) s.push_back({x, 0.0f, z}), x += 1.0f;
  return s;
}

// In {1, 5, 2, 9} the closing 9 is ignored, so the highest is 5. A single sample leaves nothing to
// read, which gives the same results as an empty line.
TEST(Heights, ZhautAndZbasReadAllButTheLastSample) {
  struct Case {
    std::vector<Sample> s;
    float high, low, low_x;
  };
  const Case cases[] = {
      {row({1, 5, 2, 9}), 5, 1, 0},
      {row({3, -2, 7}), 3, -2, 1},
      {row({4}), kNoPart, 99999, 99999},
      {{}, kNoPart, 99999, 99999},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zhaut(c.s), c.high);
    const Sample low = zbas(c.s);
    EXPECT_EQ(low.z, c.low);
    EXPECT_EQ(low.x, c.low_x);
  }
}

TEST(Heights, ZmaxappLooksAtTheSamplesFarFromTheLast) {
  // Samples at x = 0 .. 4, the last at x = 4.
  EXPECT_EQ(zmaxapp(row({1, 8, 3, 50, 60}), 1.5f), 8.0f);  // x = 3 and 4 are within 1.5
  // With a reach of 10 no sample is far enough from the last, so the starting value comes back, as
  // for an empty line.
  EXPECT_EQ(zmaxapp(row({1, 8, 3, 50, 60}), 10.0f), -1.0e7f);
  EXPECT_LT(zmaxapp(row({kNoPart, kNoPart, kNoPart}), 0.5f), -90000.0f);  // no part
  EXPECT_EQ(zmaxapp({}, 0.5f), -1.0e7f);
}

TEST(Heights, AScopeInstallsASourceAndGivesTheOldOneBack) {
  testing::FlatHeights outer, inner;
  outer.floor = 1.0f;
  inner.floor = 2.0f;
  HeightsScope a(outer);
  EXPECT_EQ(zpoint_at(0, 0), 1.0f);
  {
    HeightsScope b(inner);
    EXPECT_EQ(zpoint_at(0, 0), 2.0f);
  }
  EXPECT_EQ(zpoint_at(0, 0), 1.0f);
  // The query made under the inner scope is missing from this count, so it never reached the outer
  // source.
  EXPECT_EQ(outer.point_calls, 2);
}

// The model of the job answers through the tool height queries; a segment
// it cannot sample is blocked.
TEST(Heights, TheModelAnswersThroughTheToolHeightQueries) {
  testing::JobDir job;
  testing::ModelFace face;
  face.loops = {{{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}}};
  testing::write_part_model(job.zone(), {face});
  testing::expect_in_child(
      job,
      [] {
        int flag = 1;
        machining::libase(1, 2, flag);
        ASSERT_EQ(flag, 0);
        testing::ConsoleCapture quiet;
        machining::inioutb(1.0f, 0.0f, 1);
        EXPECT_FLOAT_EQ(zpoint_at(10, 10), 1.0f);
        EXPECT_EQ(zpoint_at(50, 50), kNoPart);
        std::vector<Sample> s;
        projsegb_along(2, 10, 30, 10, 1.0f, s);
        // From x = 2 to 30 at step 1 there are 28 steps, hence 29 samples with both ends.
        ASSERT_GE(s.size(), 29u);
        EXPECT_FLOAT_EQ(s.front().x, 2.0f);
        EXPECT_FLOAT_EQ(s.front().z, 1.0f);
        EXPECT_FLOAT_EQ(s.back().x, 30.0f);
        EXPECT_EQ(s.back().z, kNoPart);
        projsegb_along(0, 0, 1000, 0, 0.0001f, s);  // 10 million samples
        // The vector still held the previous line's samples, so a size of 2 also shows that the
        // call replaces them.
        ASSERT_EQ(s.size(), 2u);
        EXPECT_EQ(s[0].z, kBlockedHeight);
        EXPECT_EQ(s[1].z, kBlockedHeight);
      },
      {{"KVLUNITS", "mm"}});
}

}  // namespace
}  // namespace kvl::flatlevel
