#include "programs/levrough/rampcour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "programs/levrough/level_cases.h"
#include "testing/roughing_job.h"

namespace kvl::levrough {
namespace {

using cases::Pt;

constexpr float L = -99999.0f;  // at the level

struct Points {
  std::vector<float> x, y;
  explicit Points(const std::vector<Pt>& pts) {
    for (const Pt& p : pts) x.push_back(p.x), y.push_back(p.y);
  }
  int n() const { return static_cast<int>(x.size()); }
};

using Rec = std::vector<float>;

void expect_near_records(const std::vector<Rec>& got, const std::vector<Rec>& want, float tol) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[i][k], want[i][k], tol) << "record " << i + 1 << " word " << k + 1;
}

TEST(Rampcour, RampFromTheNearestPointRoundTheContour) {
  testing::RoughingJob job;
  const Points sq(cases::square(0, 0, 10));
  // Height 2.5 at 3 degrees: R = 2.5 / (tan 3 + 0.00001) = 47.6937, more
  // than a lap of 40 from (5, 0).
  rampcour(sq.n(), sq.x.data(), sq.y.data(), 2.5f, 3.0f, 5.0f, -3.0f, -5.0f);
  const std::vector<Rec> want = {
      {5, 0, -2.5f},        {10, 0, -2.762516f}, {10, 10, -3.286594f}, {0, 10, -3.810671f}, {0, 0, -4.334749f},
      {10, 0, -4.858827f},  {10, 2.693737f, -5},  // Q where the length reaches R
      {10, 10, L},          {0, 10, L},           {0, 0, L},            {0, 0, L},            {10, 0, L},
      {10, 2.693737f, L},
  };
  expect_near_records(job.tmp_floats("first.tmp"), want, 2e-6f);
  // Not height / tan alone (Q would be at y = 2.7028).
  EXPECT_LT(job.tmp_floats("first.tmp")[6][1], 2.699f);
}

TEST(Rampcour, SteepAngleGivesARampOf001) {
  for (float angle : {80.0f, 90.0f}) {
    SCOPED_TRACE(angle);
    testing::RoughingJob job;
    const Points sq(cases::square(0, 0, 10));
    rampcour(sq.n(), sq.x.data(), sq.y.data(), 2.5f, angle, 5.0f, -3.0f, -5.0f);
    const std::vector<Rec> want = {{5, 0, -2.5f}, {5.01f, 0, -5}, {10, 0, L}, {10, 10, L},
                                   {0, 10, L},    {0, 0, L},      {0, 0, L},  {5.01f, 0, L}};
    expect_near_records(job.tmp_floats("first.tmp"), want, 1e-6f);
  }
}

TEST(Rampcour, NearestPointTiesAndCorners) {
  testing::RoughingJob job;
  const Points sq(cases::square(0, 0, 10));
  // From beyond the corner (12, -2): the corner (10, 0) itself, as the
  // first point of segment 2; the walk starts at point 3.
  rampcour(sq.n(), sq.x.data(), sq.y.data(), 1.0f, 45.0f, 12.0f, -2.0f, 0.0f);
  const auto got = job.tmp_floats("first.tmp");
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[0], (Rec{10, 0, 1}));
  EXPECT_EQ(got[1][0], 10.0f);
  EXPECT_NEAR(got[1][1], 1.0f, 1e-4f);
  EXPECT_EQ(got[1][2], 0.0f);
}

TEST(Rampcour, LowHeightWritesNothing) {
  testing::RoughingJob job;
  const Points sq(cases::square(0, 0, 10));
  rampcour(sq.n(), sq.x.data(), sq.y.data(), 0.02f, 3.0f, 5.0f, -3.0f, -5.0f);
  EXPECT_FALSE(job.has_tmp("first.tmp"));
}

TEST(Rampcour, WalkIsBounded) {
  const struct {
    const char* what;
    std::vector<Pt> pts;
    float height, angle;
    std::size_t records;
  } cases[] = {
      // Each lap adds no length: one lap of ramp points, then Q at the level
      // and the lap at the level.
      {"a contour of zero length", {{3, 3}, {3, 3}, {3, 3}, {3, 3}}, 1.0f, 3.0f, 1 + 3 + 1 + 4 + 1},
      // R = 1 / (tan 0.05 + 0.00001) is about 1133, a lap is 0.004 long: the
      // walk ends after 1000 laps of 4 points.
      {"1000 laps", cases::square(0, 0, 0.001f), 1.0f, 0.05f, 1 + 4000 + 1 + 5 + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::RoughingJob job;
    const Points p(c.pts);
    rampcour(p.n(), p.x.data(), p.y.data(), c.height, c.angle, 3.0f, 3.0f, -5.0f);
    const auto got = job.tmp_floats("first.tmp");
    ASSERT_EQ(got.size(), c.records);
    // The ramp ends at the point reached, at the level, and the tool goes
    // round once at the level back to it.
    const Rec& q = got[got.size() - 1 - p.n() - 1];
    EXPECT_EQ(q[2], -5.0f);
    EXPECT_EQ(got.back(), (Rec{q[0], q[1], L}));
    for (const Rec& r : got) EXPECT_TRUE(std::isfinite(r[0]) && std::isfinite(r[1]) && std::isfinite(r[2]));
  }
}

TEST(Ptarret, StopPointOfANarrowPass) {
  std::vector<std::vector<float>> narrow = {{0, 0, L}, {10, 0, L}, {10, 0.2f, L}, {0, 0.2f, L}, {0, 0, L}};
  std::vector<std::vector<float>> with_marker = narrow;
  with_marker.insert(with_marker.begin() + 2, {99999, 99999, L});
  std::vector<std::vector<float>> tie = {{0, 0, L}, {10, 0.1f, L}, {10, -0.1f, L}, {0, 0, L}};
  std::vector<std::vector<float>> wide = {{0, 0, L}, {10, 0, L}, {10, 10, L}, {0, 10, L}, {0, 0, L}};
  std::vector<std::vector<float>> touching = {{0, 0, L},    {5, 0, L}, {10, 0, L}, {10, 0.2f, L}, {5, 0.2f, L},
                                              {10, 0, L},   {5, 0, L}, {0, 0.2f, L}, {0, 0, L}};
  auto long_pass = [](int n) {
    std::vector<std::vector<float>> r;
    for (int i = 0; i < n - 1; ++i) r.push_back({0.1f * static_cast<float>(i), i % 2 == 0 ? 0.0f : 0.05f, L});
    r.push_back({0, 0, L});
    return r;
  };
  const struct {
    const char* what;
    std::vector<std::vector<float>> records;
    Pt stop;
  } cases[] = {
      {"narrow: the point farthest from the first", narrow, {10, 0.2f}},
      {"markers are not kept", with_marker, {10, 0.2f}},
      {"equally far: the later point", tie, {10, -0.1f}},
      {"wide: none", wide, {99999, 99999}},
      {"touching itself: none", touching, {99999, 99999}},
      {"99 points: measured", long_pass(99), {9.7f, 0.05f}},
      {"100 points: none", long_pass(100), {99999, 99999}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::RoughingJob job;
    std::vector<testing::Record> recs;
    for (const auto& r : c.records) recs.push_back({r[0], r[1], r[2]});
    job.put_tmp("first.tmp", recs);
    float sx = 0, sy = 0;
    ptarret(platform::ftext("$TMP/first.tmp"), sx, sy);
    EXPECT_FLOAT_EQ(sx, c.stop.x);
    EXPECT_FLOAT_EQ(sy, c.stop.y);
  }
}

}  // namespace
}  // namespace kvl::levrough
