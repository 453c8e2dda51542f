/*
 * Checks the angle limits and the choice of the entry vertex by direct calls, and the whole ramp
 * through the first.tmp it leaves. Each whole run happens in a child process with a job directory,
 * so a stop shows as exit code 1 and a message. The parent then reads the file back: computed
 * coordinates are compared as floats with a tolerance, the records round the profile word by word.
 */
#include "machining/sweeps/rampe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "machining/sweeps/sweep_test_files.h"
#include "platform/files.h"

namespace kvl::machining {
namespace {

using namespace test;

constexpr float L = -99999.0f;  // at the level
const float kSquareX[] = {0, 10, 10, 0, 0};
const float kSquareY[] = {0, 0, 10, 10, 0};

// The NaN case matters because every ordered comparison with NaN is false, so the order and form
// of the tests in ramp_angle decide where it ends up.
TEST(RampAngle, HeldWithinItsBounds) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float in, used;
  } cases[] = {{0, 0.05f}, {-3, 0.05f}, {0.05f, 0.05f}, {0.06f, 0.06f}, {45, 45},
               {88.9f, 88.9f}, {89, 89}, {90, 89}, {nan, 0.05f}};
  for (const auto& c : cases) EXPECT_EQ(ramp_angle(c.in), c.used) << c.in;
}

// On the first segment, forward travel takes its start and backward travel its end, the vertex
// behind the point in each case. The tie uses 1/128, which a float holds exactly, so that both
// distances come out equal.
TEST(RampEntryVertex, NearestSegmentOfTheRequestedPoint) {
  const struct {
    const char* what;
    float x, y;
    int forward, backward;  // entry vertex for direction 1 and -1
  } cases[] = {
      {"on the first segment", 5, 0, 1, 2},
      {"on a vertex: the search stops there", 10, 0, 2, 3},
      {"on the first point", 0, 0, 1, 2},
      {"equally near two segments: the later one", 9.9921875f, 0.0078125f, 2, 3},
      {"in no segment's box: the first index", 5, 5, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ramp_entry_vertex(1, kSquareX, kSquareY, 1, 5, c.x, c.y), c.forward);
    EXPECT_EQ(ramp_entry_vertex(-1, kSquareX, kSquareY, 1, 5, c.x, c.y), c.backward);
  }
}

// A negative last stands for the whole profile. The body captures by value, so the child works on
// copies of the points.
testing::ChildResult run_rampe(const SweepJob& job, int direction, float angle, std::vector<float> x,
                               std::vector<float> y, float ex, float ey, float ztop, float zlevel,
                               int first = 1, int last = -1) {
  return job.run([=] {
    const int n = static_cast<int>(x.size());
    rampe(direction, angle, n, x.data(), y.data(), first, last < 0 ? n : last, ex, ey, ztop, zlevel);
    return 0;
  });
}

const std::vector<float> kX(std::begin(kSquareX), std::end(kSquareX));
const std::vector<float> kY(std::begin(kSquareY), std::end(kSquareY));
// The factor gives 0.99970 where pi/180 would give 1, and the expected positions below depend on
// that difference.
const double kTan45 = std::tan(45.0 * 0.01745);  // the ramp's factor, not pi/180

// At 45 degrees a height of 2 needs just over 2 of length, less than the 5 to the corner, so the
// ramp has two points: the top and the entry point. Forward travel ramps from the side of vertex
// 1, backward travel from the side of vertex 2.
TEST(Rampe, ShortRampThenOnceAroundAtTheLevel) {
  struct Case {
    int direction;
    float top_x;  // where the ramp reaches the top
    Records around;
  } cases[] = {
      {1, float(5 - 2 / kTan45),
       {{0.f, 0.f, L}, {10.f, 0.f, L}, {10.f, 10.f, L}, {0.f, 10.f, L}, {0.f, 0.f, L}, {0.f, 0.f, L}}},
      {-1, float(5 + 2 / kTan45),
       {{10.f, 0.f, L}, {0.f, 0.f, L}, {0.f, 0.f, L}, {0.f, 10.f, L}, {10.f, 10.f, L}, {10.f, 0.f, L}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    SweepJob job;
    const auto child = run_rampe(job, c.direction, 45, kX, kY, 5, 0, 2, 0);
    ASSERT_EQ(child.exit_code, 0) << child.out << child.err;
    const auto got = float_records(job.bytes("first.tmp"));
    // Two ramp points, six vertices with the entry vertex at both ends, and the closing entry
    // point.
    ASSERT_EQ(got.size(), 2 + c.around.size() + 1);
    EXPECT_NEAR(got[0][0], c.top_x, 2e-5);
    // The top lies at about 2.9994 for forward travel; pi/180 would put it at 3, which the
    // tolerance above already excludes and this line shows directly.
    EXPECT_GT(std::fabs(got[0][0] - (c.direction == 1 ? 3.0f : 7.0f)), 5e-4);  // not pi/180
    EXPECT_EQ(got[0][1], 0.0f);
    EXPECT_EQ(got[0][2], 2.0f);  // exactly the top
    EXPECT_EQ(got[1], (std::vector<float>{5, 0, 0}));
    // The rest as exact records.
    Records rest = c.around;
    rest.push_back({5.f, 0.f, L});
    const auto words = testing::read_framed_words(job.bytes("first.tmp"));
    const auto want = testing::read_framed_words(testing::framed_file(rest));
    // Skips the two ramp records, whose top is only known within a tolerance, and compares the
    // bits of the rest.
    EXPECT_EQ(std::vector(words.begin() + 2, words.end()), want);
  }
}

// The 5 to the corner uses up about 4.9985 of the height 12, and the remaining 7.0015 takes about
// 7.0036 up the left side. The corner appears twice because the profile's first and last points
// coincide; the step between them has no length and adds no height.
TEST(Rampe, LongerRampClimbsRoundTheCorner) {
  SweepJob job;
  const auto child = run_rampe(job, 1, 45, kX, kY, 5, 0, 12, 0);
  ASSERT_EQ(child.exit_code, 0) << child.out << child.err;
  const auto got = float_records(job.bytes("first.tmp"));
  // Top on the edge (0, 0)-(0, 10), the corner (0, 0) twice (last and first
  // index), then the entry point at the level.
  ASSERT_EQ(got.size(), 4u + 6u + 1u);
  const double r1 = 5 * kTan45;
  EXPECT_EQ(got[0][0], 0.0f);
  EXPECT_NEAR(got[0][1], (12 - r1) / kTan45, 1e-4);
  EXPECT_EQ(got[0][2], 12.0f);
  for (int i : {1, 2}) {
    EXPECT_EQ(got[i][0], 0.0f);
    EXPECT_EQ(got[i][1], 0.0f);
    EXPECT_NEAR(got[i][2], r1, 1e-5);
  }
  EXPECT_EQ(got[3], (std::vector<float>{5, 0, 0}));
}

// The same walk with the sign reversed: z falls from the level at the entry point to -12 at the
// far end of the ramp, so the file starts at the low end.
TEST(Rampe, TopBelowTheLevelRunsDownToIt) {
  SweepJob job;
  const auto child = run_rampe(job, 1, 45, kX, kY, 5, 0, -12, 0);
  ASSERT_EQ(child.exit_code, 0) << child.err;
  const auto got = float_records(job.bytes("first.tmp"));
  EXPECT_EQ(got[0][2], -12.0f);
  EXPECT_NEAR(got[1][2], -5 * kTan45, 1e-5);
  EXPECT_EQ(got[3][2], 0.0f);
}

TEST(Rampe, RebuildsSteeperWhenTooLong) {
  // A 1 x 1 square and a height of 900: at 10 degrees the ramp needs about
  // 6400 points, at 15 degrees about 4200.
  SweepJob job;
  const auto child = run_rampe(job, 1, 10, {0, 1, 1, 0, 0}, {0, 0, 1, 1, 0}, 0.5f, 0, 900, 0);
  ASSERT_EQ(child.exit_code, 0) << child.out << child.err;
  // One line means one rebuild, from 10 to 15 degrees.
  EXPECT_EQ(child.out, " kb > 5000 !\n");
  const auto got = float_records(job.bytes("first.tmp"));
  ASSERT_GT(got.size(), 4000u);
  ASSERT_LT(got.size(), 5000u + 7u);
  EXPECT_EQ(got[0][2], 900.0f);
  // Between the entry point and the vertex (0, 0) the rise is tan(15) x 0.5.
  const std::size_t entry = got.size() - 7 - 1;
  EXPECT_EQ(got[entry], (std::vector<float>{0.5f, 0, 0}));
  EXPECT_NEAR(got[entry - 1][2], 0.5 * std::tan(15.0 * 0.01745), 1e-5);
}

// At 45 degrees the zero-length profile gains no height, so each build fills up; the angle goes
// 45, 67.5, 89. The two rebuild messages carry a leading blank, the final stop's does not.
TEST(Rampe, Stops) {
  struct Case {
    const char* what;
    std::vector<float> x, y;
    int first, last;
    const char* fault;
    const char* out;
  } cases[] = {
      {"a profile of zero length: two rebuilds, then the stop at 89 degrees",
       {3, 3, 3}, {3, 3, 3}, 1, 3, nullptr, " kb > 5000 !\n kb > 5000 !\nkb > 5000 !\n"},
      {"an index range outside the arrays", kX, kY, 1, 6, nullptr, "rampe: bad index range\n"},
      {"an empty index range", kX, kY, 3, 2, nullptr, "rampe: bad index range\n"},
      {"first.tmp cannot be written", kX, kY, 1, 5, "first.tmp", "first.tmp: write error\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SweepJob job;
    const auto child = job.run(
        [&] {
          // Set inside the body so that the fault applies in the child that writes the file.
          if (c.fault != nullptr) platform::set_write_faults({30, false, c.fault});
          rampe(1, 45, static_cast<int>(c.x.size()), c.x.data(), c.y.data(), c.first, c.last, 3, 3, 5, 0);
          return 0;
        },
        30);
    EXPECT_FALSE(child.timed_out);
    EXPECT_EQ(child.exit_code, 1) << child.out << child.err;
    EXPECT_EQ(child.out, c.out);
    // These runs stop before the file is created; with a write fault it may already exist, so
    // nothing is asserted then.
    if (c.fault == nullptr) {
      EXPECT_FALSE(job.has("first.tmp"));
    }
  }
}

}  // namespace
}  // namespace kvl::machining
