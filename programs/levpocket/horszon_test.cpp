#include "programs/levpocket/horszon.h"

#include <gtest/gtest.h>

#include <vector>

#include "programs/levpocket/zone_cases.h"
#include "testing/roughing_job.h"
#include "testing/run_stop.h"

namespace kvl::levpocket {
namespace {

using cases::rectangle;
using cases::square;
using cases::ZoneSet;

TEST(Distpol, FeetWithinTheSegmentsOnly) {
  const std::vector<float> x = {0, 10, 10}, y = {0, 0, 10};
  const struct {
    const char* what;
    float px, py, d;
  } cases[] = {
      {"foot on the first segment nearest", 5, 3, 3},
      {"only the second segment's foot within it", -5, 5, 15},
      {"every foot outside", -5, -5, 10000000},
      {"no closing segment", 3, 7, 7},
      {"on a vertex", 10, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FLOAT_EQ(distpol(c.px, c.py, 3, x.data(), y.data()), c.d);
  }
  EXPECT_EQ(distpol(1, 1, 1, x.data(), y.data()), 10000000.0f) << "a single point has no segment";
}

int hop(const ZoneSet& s, int g, float ax, float ay, float bx, float by) {
  return horszon(static_cast<int>(s.x.size()), s.x.data(), s.y.data(), s.end.data(), g, ax, ay, bx, by);
}

TEST(Horszon, HopsInsideAcrossAndOutOfTheZone) {
  ZoneSet s;
  s.add(square(0, 0, 100));
  s.add(square(40, 40, 20));  // an island
  s.add(square(70, 70, 10));  // beyond the outer group when g = 2
  const struct {
    const char* what;
    int g;
    float ax, ay, bx, by;
    int result;
  } cases[] = {
      {"inside the zone", 3, 10, 50, 30, 50, 0},
      {"across the island", 3, 10, 50, 90, 50, 1},
      {"out of contour 1", 3, 90, 50, 110, 50, 1},
      {"ending on contour 1", 3, 90, 50, 100, 50, 0},
      {"across a contour of the group", 3, 60, 75, 90, 75, 1},
      {"across a contour beyond the group", 2, 60, 75, 90, 75, 0},
      {"no group: nothing is tested", 0, 90, 50, 110, 50, 0},
      {"a long hop in 1000 steps", 3, 1, 1, 99, 99, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(hop(s, c.g, c.ax, c.ay, c.bx, c.by), c.result);
  }
}

TEST(Horszon, GrazingResetsAndCountsPerContour) {
  ZoneSet s;
  s.add(square(0, 0, 100));
  s.add(square(40, 40, 20));
  // Along the island's lower edge, 0.005 inside it: each hit follows a
  // reset, so the count never passes 1.
  EXPECT_EQ(hop(s, 2, 45, 40.005f, 55, 40.005f), 0);
  // 0.02 inside: no reset, the count passes 3.
  EXPECT_EQ(hop(s, 2, 45, 40.02f, 55, 40.02f), 1);

  // Two thin islands, each holding two points of the hop (steps of 0.1
  // from x = 10): four hits in all, but no contour's count passes 3; a
  // third island holding four points does.
  ZoneSet thin;
  thin.add(square(0, 0, 100));
  thin.add(rectangle(15.02f, 40, 0.25f, 20));
  thin.add(rectangle(20.02f, 40, 0.25f, 20));
  EXPECT_EQ(hop(thin, 3, 10, 50, 30, 50), 0);
  thin.add(rectangle(25.02f, 40, 0.45f, 20));
  EXPECT_EQ(hop(thin, 4, 10, 50, 30, 50), 1);
}

TEST(Horszon, AContourOfMoreThan5000PointsStops) {
  testing::RoughingJob job;
  ZoneSet s;
  s.add(square(0, 0, 100));
  const auto run_of = [](int n) {
    std::vector<cases::Pt> pts;
    for (int i = 0; i < n; ++i) pts.push_back({50.0f + 0.001f * static_cast<float>(i), 50.0f});
    return pts;
  };
  s.add(run_of(5000));
  s.add(run_of(5001));
  // 5000 points pass, and the contour beyond the group is not taken.
  EXPECT_EQ(hop(s, 2, 10, 50, 30, 50), 0);
  testing::expect_run_stop(job.job(), [&] { (void)hop(s, 3, 10, 50, 30, 50); }, "nn>5000");
}

}  // namespace
}  // namespace kvl::levpocket
