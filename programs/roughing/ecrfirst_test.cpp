/*
 * Checks the foot search, the written pass and the self-touch test on small contours whose results
 * can be worked out by hand. Passes are compared as whole files, byte for byte, so order, level
 * marker and record framing are all covered. The circle runs probe both sides of the 5000-point
 * limit, and injected write faults check the stop message.
 */
#include "programs/roughing/ecrfirst.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/files.h"
#include "programs/roughing/test_contours.h"
#include "testing/roughing_job.h"
#include "testing/run_stop.h"

namespace kvl::levrough {
namespace {

using testing::Record;
using testing::RoughingJob;
using test::Contours;
using test::Pt;

// A closed square of side 10 turning positively (counter-clockwise), and
// the same square turning the other way.
const std::vector<Pt> kSquare = test::square(0, 0, 10);
const std::vector<Pt> kSquareCw = test::reversed(kSquare);

// Expected records for a pass: each point carries the level marker as its z.
std::vector<Record> at_level(const std::vector<Pt>& pts) {
  std::vector<Record> r;
  for (const Pt& p : pts) r.push_back({p.x, p.y, -99999.0f});
  return r;
}

// Contour 2 begins at position 3, after the two points of contour 1, so a wrong start index would
// show. From (12, -2) no foot falls within the two nearest sides, and the corner (10, 0) is
// sqrt(8) away. From (5, 5) all four sides are 5 away and the last one, along x = 0, wins.
TEST(Ecrfirst, NearestPointWithoutWriting) {
  Contours set;
  set.add({{20, 20}, {21, 20}});  // contour 1, not measured
  set.add(kSquare);               // contour 2
  const struct {
    const char* what;
    Pt plunge;
    float dist;
    Pt foot;
  } cases[] = {
      {"foot within a segment", {5, -3}, 3, {5, 0}},
      {"beyond a corner: the segment's first point", {12, -2}, 2.0f * 1.41421356f, {10, 0}},
      {"on a vertex", {10, 0}, 0, {10, 0}},
      {"equally near all sides: the last segment", {5, 5}, 5, {0, 5}},
  };
  RoughingJob job;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    float d = -1, fx = -1, fy = -1;
    ecrfirst(0, 0, set.npts(), set.x.data(), set.y.data(), set.ncont(), set.end.data(), 2, c.plunge.x, c.plunge.y, d,
             fx, fy);
    EXPECT_FLOAT_EQ(d, c.dist);
    EXPECT_EQ(fx, c.foot.x);
    EXPECT_EQ(fy, c.foot.y);
  }
  // With write 0 the function returns before the writer is constructed, so no file may appear.
  EXPECT_FALSE(job.has_tmp("first.tmp"));
}

// In the negative contour the foot (0, 5) lies on segment 1, so start is 2. The inside request
// gives sense -1, and the pass runs through point 1, then 4, 3 and 2, with point 5 dropped as a
// repeat. In the corner case the foot equals point 2, so that point is dropped when the loop
// reaches it.
TEST(Ecrfirst, EntryPassBySense) {
  const struct {
    const char* what;
    std::vector<Pt> contour;
    int request;
    Pt plunge;
    std::vector<Pt> pass;
  } cases[] = {
      {"no request: sense 1", kSquare, 0, {5, -3}, {{5, -3}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}}},
      {"request 1 from inside a positive contour: forward", kSquare, 1, {5, 1},
       {{5, 1}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}}},
      {"request 1 from outside: backward", kSquare, 1, {5, -3},
       {{5, -3}, {5, 0}, {0, 0}, {0, 10}, {10, 10}, {10, 0}, {5, 0}}},
      {"request -1 from inside: backward", kSquare, -1, {5, 1},
       {{5, 1}, {5, 0}, {0, 0}, {0, 10}, {10, 10}, {10, 0}, {5, 0}}},
      {"request 1 from inside a negative contour: backward", kSquareCw, 1, {1, 5},
       {{1, 5}, {0, 5}, {0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}}},
      {"foot on a corner: the corner is not repeated", kSquare, 0, {12, -2},
       {{12, -2}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}}},
      {"plunge point on the contour", kSquare, 0, {5, 0}, {{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RoughingJob job;
    Contours set;
    set.add(c.contour);
    float d, fx, fy;
    ecrfirst(1, c.request, set.npts(), set.x.data(), set.y.data(), 1, set.end.data(), 1, c.plunge.x, c.plunge.y, d,
             fx, fy);
    EXPECT_EQ(job.tmp_bytes("first.tmp"), testing::framed_file(at_level(c.pass)));
  }
}

TEST(Ecrfirst, ReplacesAnOldPass) {
  RoughingJob job;
  // Nine old records against the seven of the new pass: a file overwritten in place without being
  // cut short would keep a tail and fail the comparison.
  job.put_tmp("first.tmp", at_level({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}}));
  Contours set;
  set.add(kSquare);
  float d, fx, fy;
  ecrfirst(1, 0, set.npts(), set.x.data(), set.y.data(), 1, set.end.data(), 1, 5.0f, -3.0f, d, fx, fy);
  EXPECT_EQ(job.tmp_bytes("first.tmp"),
            testing::framed_file(at_level({{5, -3}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}})));
}

// A closed run of n points on a circle.
Contours circle_run(int n) {
  Contours set;
  std::vector<Pt> pts;
  for (int i = 0; i < n - 1; ++i) {
    // Dividing by n - 1 spreads n - 1 distinct points over the full turn; the nth closes the run.
    const double a = 2 * 3.14159265358979 * i / (n - 1);
    pts.push_back({static_cast<float>(100 * std::cos(a)), static_cast<float>(100 * std::sin(a))});
  }
  // Copied rather than computed, since the pass drops a repeated point only when both coordinates
  // are exactly equal.
  pts.push_back(pts.front());
  set.add(pts);
  return set;
}

TEST(Ecrfirst, RunOf5000PointsIsTaken) {
  RoughingJob job;
  const Contours set = circle_run(5000);
  float d, fx, fy;
  ecrfirst(1, 1, set.npts(), set.x.data(), set.y.data(), 1, set.end.data(), 1, 0.0f, 0.0f, d, fx, fy);
  // The closing point is dropped as a repeat, leaving 4999 contour points; the plunge point and
  // the foot, written twice, bring the count to 5002.
  EXPECT_EQ(job.tmp_floats("first.tmp").size(), 5000u + 2u);
}

TEST(Ecrfirst, RunOf5001PointsStops) {
  RoughingJob job;
  const Contours set = circle_run(5001);
  testing::expect_run_stop(
      job.job(),
      [&] {
        float d, fx, fy;
        // last - first is 5000 here, one above the allowed 4999. Write is 0, so the stop comes
        // from the first length check.
        ecrfirst(0, 0, set.npts(), set.x.data(), set.y.data(), 1, set.end.data(), 1, 0.0f, 0.0f, d, fx, fy);
      },
      "i2-i1 > 5000");
}

TEST(Ecrfirst, PassThatCannotBeWrittenStops) {
  const struct {
    const char* what;
    platform::WriteFaults faults;
  } cases[] = {
      {"a record", {20, false, "first.tmp"}},
      {"the close", {-1, true, "first.tmp"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RoughingJob job;
    Contours set;
    set.add(kSquare);
    testing::expect_run_stop(
        job.job(),
        [&] {
          platform::set_write_faults(c.faults);
          float d, fx, fy;
          ecrfirst(1, 0, set.npts(), set.x.data(), set.y.data(), 1, set.end.data(), 1, 5.0f, -3.0f, d, fx, fy);
        },
        "first.tmp: cannot be written");
  }
}

// For positions 1 to 8 only 3 to 6 are compared, which just admits the pair 3 and 6. Ending at 7
// excludes position 6, and starting at 2 excludes position 3. The closed square leaves only
// position 3 to look at, so no pair is formed.
TEST(Ptdouble, TouchesItselfOnlyAwayFromItsEnds) {
  // Position 3 and position 6 hold the same point.
  const std::vector<Pt> eight = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {2, 2}, {2, 0}, {1, -1}, {0, -1}};
  const struct {
    const char* what;
    std::vector<Pt> pts;
    int first, last, touches;
  } cases[] = {
      {"a figure of eight", eight, 1, 8, 1},
      {"the repeat at last - 1", eight, 1, 7, 0},
      {"the repeat at first + 1", eight, 2, 8, 0},
      {"points 2 apart", {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {2, 0}, {1, -1}, {0, -1}}, 1, 7, 0},
      {"within 0.00001", {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {2, 2}, {2.000009f, 0}, {1, -1}, {0, -1}}, 1, 8, 1},
      {"0.00002 apart", {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {2, 2}, {2.00002f, 0}, {1, -1}, {0, -1}}, 1, 8, 0},
      {"a closed square", kSquare, 1, 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Contours set;
    set.add(c.pts);
    EXPECT_EQ(ptdouble(set.npts(), set.x.data(), set.y.data(), c.first, c.last), c.touches);
  }
}

}  // namespace
}  // namespace kvl::levrough
