/*
 * Runs trtcrv on small curve files written into a job directory and checks the points, markers and
 * status it returns. The files are written in the parent, while the reading happens in a child
 * process with its own name table, because the option lookup leaves a mark that lasts as long as
 * the process. The helper run() adds checks of its own to each call: the unit is closed again and
 * nothing is written past the capacity. The last test expects the run to stop and looks at the
 * messages.
 */
#include "programs/flatlevel/surface/trtcrv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/units.h"
#include "programs/flatlevel/surface/discretiser.h"
#include "programs/flatlevel/surface/srfeval.h"
#include "programs/flatlevel/surface/srflire.h"
#include "programs/flatlevel/surface/surface_test_files.h"
#include "testing/expect_in_child.h"
#include "testing/job_dir.h"
#include "testing/name_table_test.h"
#include "testing/trace_job.h"

namespace kvl::flatlevel::surface {
namespace {

using test::expect_stop;
using test::SurfaceText;

constexpr float kPi = 3.14159265f;

struct Pt {
  float x, y, z;
  // The comparison is exact, so a marker that had been divided by a factor other than 1 would not
  // be recognised.
  bool is_marker() const { return x == kPieceEnd && y == kPieceEnd && z == kPieceEnd; }
};

struct Result {
  // trtcrv reports 0, 1 or 2, so a -1 left here shows that no status was set.
  int status = -1;
  std::vector<Pt> points;
};

// A curve file in a job tree; trtcrv runs in a child process (the option
// lookup is once per process and reads the environment).
class CurveFiles : public ::testing::Test {
 protected:
  testing::TraceJob dir;
  void SetUp() override { dir.mkdir("cfg"); }
  // A second call with the same name replaces the file, so tests that need several files at once
  // give each its own name.
  std::string write(const SurfaceText& text, const char* name = "curve.dat") {
    dir.write(name, text.str());
    return dir.path(name);
  }
  static Result run(const std::string& name, int capacity, float tolerance = kStartTolerance, float f = 1.0f) {
    Result r;
    // The capacity counts points and the array holds floats, hence the factor 3. With a capacity
    // of 0 the whole vector is guard.
    const std::size_t room = 3 * static_cast<std::size_t>(std::max(capacity, 0));
    std::vector<float> points(room + 12, -7.0f);  // a guard of 4 points past the capacity
    // Starts at an impossible value, so that a return which left the count unset would not pass
    // for an empty result by luck.
    int count = -1;
    trtcrv(f, platform::ftext(name), capacity, points.data(), count, tolerance, r.status);
    EXPECT_FALSE(platform::unit_is_open(kTableUnit));
    for (int i = 0; i < count; ++i) r.points.push_back({points[3 * i], points[3 * i + 1], points[3 * i + 2]});
    // Nothing is written at or past the capacity.
    for (std::size_t k = room; k < points.size(); ++k) EXPECT_EQ(points[k], -7.0f) << k;
    return r;
  }
  // The body in a child whose names see this tree: $TMP, and ?CFG as cfg/.
  void in_child(const std::function<void()>& body) {
    testing::expect_in_child([&] {
      // The table is built inside the child, so the names it binds are gone when the child ends.
      support::NameTable names;
      bind(names);
      body();
    });
  }
  void bind(support::NameTable& names) const {
    dir.bind(names);
    names.paths["CFG"] = support::backslashed(dir.path("cfg"));
  }
};

SurfaceText arc_file(double r, double t0, double t1, test::P3 centre = {0, 0, 0}) {
  return test::arc(t0, t1, r, centre);
}

TEST_F(CurveFiles, StraightBezierGivesItsEndsAndAMarker) {
  const std::string name = write(test::control_curve(6, {{0, 0, 0}, {3, 4, 0}}));
  in_child([&] {
    // The factor 2 is divided out again on copying, so the ends come back as written in the file.
    const Result r = run(name, 100, kStartTolerance, 2.0f);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.points.size(), 3u);
    EXPECT_EQ(r.points[0].x, 0.0f);
    EXPECT_EQ(r.points[1].x, 3.0f);
    EXPECT_EQ(r.points[1].y, 4.0f);
    EXPECT_TRUE(r.points[2].is_marker());  // not divided by f
  });
}

TEST_F(CurveFiles, ScaleRecordsAndMissingFiles) {
  // A file that ends right after a scale record is no error: the status is 0 and there are no
  // points.
  const std::string scale_only = write(SurfaceText().header(1, 1, kScaleRecord).add({2.5}));
  SurfaceText scaled;
  scaled.header(1, 1, kScaleRecord).add({2.5}).append(test::control_curve(6, {{0, 0, 0}, {1, 0, 0}}));
  const std::string scaled_name = write(scaled, "scaled.dat");
  in_child([&] {
    const Result only = run(scale_only, 100);
    EXPECT_EQ(only.status, 0);
    EXPECT_TRUE(only.points.empty());
    // calpoc multiplies by f times the record; the copy divides by f.
    const Result r = run(scaled_name, 100, kStartTolerance, 2.0f);
    ASSERT_EQ(r.points.size(), 3u);
    EXPECT_EQ(r.points[1].x, 2.5f);
    const Result missing = run(dir.path("none.dat"), 100);
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.points.empty());
  });
}

TEST_F(CurveFiles, PolylineIsOneListWithItsSharedPointsOnce) {
  const std::string name = write(test::polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}));
  in_child([&] {
    const Result r = run(name, 100);
    EXPECT_EQ(r.status, 0);
    // Three corners and the marker; corners repeated for each segment would give more.
    ASSERT_EQ(r.points.size(), 4u);
    const std::vector<std::vector<float>> expected = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(r.points[i].x, expected[i][0]) << i;
      EXPECT_EQ(r.points[i].y, expected[i][1]) << i;
    }
    EXPECT_TRUE(r.points[3].is_marker());
  });
}

TEST_F(CurveFiles, FullCircleOfRadiusTen) {
  const std::string name = write(arc_file(10, 0, 2 * kPi));
  in_child([&] {
    const Result r = run(name, 1000);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.points.size(), 102u);  // 101 points and the marker
    EXPECT_TRUE(r.points.back().is_marker());
    // The last entry is the marker and belongs to no chord, so the loop stops before it.
    for (std::size_t i = 1; i + 1 < r.points.size(); ++i) {
      const float chord = std::hypot(r.points[i].x - r.points[i - 1].x, r.points[i].y - r.points[i - 1].y);
      // 9.995 is the radius less 0.005, so the bound is the chord whose middle lies 0.005 inside
      // the circle, about 0.632. A hundred equal chords of this circle measure about 0.628.
      EXPECT_LE(chord, 2.0f * std::sqrt(100.0f - 9.995f * 9.995f) + 1e-4f) << i;
    }
  });
}

TEST_F(CurveFiles, SmallCapacitiesGiveStatusTwoAndKeepWhatWasGathered) {
  const std::string name = write(arc_file(10, 0, 2 * kPi));
  in_child([&] {
    const Result full = run(name, 1000);
    // The circle has a single marker at its very end, so compression finds nothing to join before
    // the limit. Capacities 0 and 10 therefore keep no point, 11 keeps one and 60 keeps 50.
    for (int capacity : {0, 10, 11, 15, 20, 60}) {
      SCOPED_TRACE(capacity);
      const Result r = run(name, capacity);
      EXPECT_EQ(r.status, 2);
      const std::size_t kept = static_cast<std::size_t>(std::max(capacity - kCompressMargin, 0));
      ASSERT_EQ(r.points.size(), kept);
      for (std::size_t i = 0; i < kept; ++i) EXPECT_EQ(r.points[i].x, full.points[i].x);
    }
  });
}

TEST_F(CurveFiles, CompressionJoinsPiecesThatMeet) {
  SurfaceText text = arc_file(1, 0, kPi / 2);
  // The second arc starts at (0, 1), where the first one ends, so the two pieces meet within the
  // join distance.
  text.append(arc_file(1, kPi / 2, kPi));
  const std::string name = write(text);
  const std::string first = write(arc_file(1, 0, kPi / 2), "first.dat");
  in_child([&] {
    // This is the number of points of the first arc alone, so index n1 - 1 is the place of the
    // shared point in the joined list.
    const std::size_t n1 = run(first, 1000).points.size() - 1;  // without its marker
    const Result r = run(name, 1000);
    EXPECT_EQ(r.status, 0);
    int markers = 0;
    for (const Pt& p : r.points) markers += p.is_marker() ? 1 : 0;
    EXPECT_EQ(markers, 1);
    EXPECT_TRUE(r.points.back().is_marker());
    // The first arc's end went with the marker; the second starts there.
    EXPECT_NEAR(r.points[n1 - 1].x, 0.0f, 1e-6f);
    EXPECT_NEAR(r.points[n1 - 1].y, 1.0f, 1e-6f);
    // The next point already lies on the second arc, left of the axis but short of its end at x =
    // -1.
    EXPECT_GT(r.points[n1].x, -1.0f);
    EXPECT_LT(r.points[n1].x, 0.0f);
  });
}

TEST_F(CurveFiles, ChordsKeepToTheTolerance) {
  struct Case {
    double radius, t0, t1;
    float tolerance;
  };
  const std::vector<Case> cases = {
      {0.5, 0, 2 * kPi, 0.005f}, {0.5, 0, 2 * kPi, 0.001f}, {3, 1, 2.5, 0.001f},   {10, 0, 2 * kPi, 0.005f},
      {50, 0, 2 * kPi, 0.005f},  {100, 0, 3, 0.005f},        {1000, 0, 0.5, 0.005f}, {1000, 0, 0.1, 0.001f},
  };
  std::vector<std::string> names;
  for (std::size_t k = 0; k < cases.size(); ++k)
    names.push_back(write(arc_file(cases[k].radius, cases[k].t0, cases[k].t1), ("arc" + std::to_string(k)).c_str()));
  in_child([&] {
    for (std::size_t k = 0; k < cases.size(); ++k) {
      const Case& c = cases[k];
      SCOPED_TRACE(c.radius);
      const Result r = run(names[k], 2000, c.tolerance);
      ASSERT_EQ(r.status, 0);
      // Keeps the test from being met by needlessly fine steps.
      ASSERT_LT(r.points.size(), 500u);
      float worst = 0.0f;
      // Each chord against the arc between its ends.
      for (std::size_t i = 1; i + 1 < r.points.size(); ++i) {
        const double a0 = std::atan2(r.points[i - 1].y, r.points[i - 1].x);
        double a1 = std::atan2(r.points[i].y, r.points[i].x);
        // atan2 jumps from pi to -pi: a step from 3.1 to -3.1 would run backwards round the
        // circle, and adding 2 pi turns the end into about 3.18.
        if (a1 < a0) a1 += 2 * M_PI;
        const float a[3] = {r.points[i - 1].x, r.points[i - 1].y, 0}, b[3] = {r.points[i].x, r.points[i].y, 0};
        // The 99 samples lie strictly between the ends, and the midpoint, where a chord is
        // farthest from its arc, is one of them.
        for (int s = 1; s < 100; ++s) {
          const double w = a0 + (a1 - a0) * s / 100.0;
          const float m[3] = {static_cast<float>(c.radius * std::cos(w)), static_cast<float>(c.radius * std::sin(w)), 0};
          worst = std::max(worst, segment_distance(m, a, b));
        }
      }
      // The small factor leaves room for rounding in single precision.
      EXPECT_LE(worst, c.tolerance * 1.0001f) << r.points.size() << " points";
    }
  });
}

TEST_F(CurveFiles, OptionFileLookedUpOncePerProcess) {
  const std::string name = write(test::control_curve(6, {{0, 0, 0}, {1, 0, 0}}));
  in_child([&] {
    // 7 is a value the lookup never stores, so the 0 found afterwards must come from the lookup.
    surface_switches.no_clamp = 7;
    (void)run(name, 100);
    EXPECT_EQ(surface_switches.no_clamp, 0);
    // An empty file is enough, since only its presence counts. It stays on disk for the second
    // child.
    dir.write("cfg/nurbsopt.dat", "");
    (void)run(name, 100);
    EXPECT_EQ(surface_switches.no_clamp, 0);  // not looked up again
  });
  // A new child starts without the mark of the first lookup, so it looks again and now finds the
  // file.
  in_child([&] {
    (void)run(name, 100);
    EXPECT_EQ(surface_switches.no_clamp, 1);
  });
}

TEST_F(CurveFiles, DamagedCurveFilesStop) {
  struct Case {
    const char* name;
    std::string file;
    float f;
    std::vector<std::string> texts;
  };
  // The first two cases stop on the factor before the file is opened, so their content does not
  // matter. The truncated body announces three lines and gives two. In the overflow case the scale
  // 1e30 times the coordinate 1e30 exceeds the largest float, about 3.4e38.
  const std::vector<Case> cases = {
      {"scale factor 0", "", 0.0f, {"Fatal error in trtcrv : ", "Scale factor 0 or not a number"}},
      {"scale factor not a number", "", std::nanf(""), {"Scale factor 0 or not a number"}},
      {"unknown type", "1 1 27 0\r\n", 1.0f, {"Fatal error in discretise_curve : ", "Type de courbe 27 inconnu"}},
      {"truncated body", "3 1 6 0\r\n0 0 0\r\n1 1 1\r\n", 1.0f, {" line=[1 1 1]", "erreur de lecture de 3 reels"}},
      {"not a number", "2 1 4 0\r\n0 0 0\r\ninf 1 1\r\n", 1.0f, {" line=[inf 1 1]", "erreur de lecture de 3 reels"}},
      {"beyond the table", "442 1 6 0\r\n", 1.0f, {"Count 442 beyond the table of 441"}},
      {"points beyond the floats", "1 1 100 0\r\n1e30\r\n2 1 6 0\r\n0 0 0\r\n1e30 0 0\r\n", 1.0f,
       {"Fatal error in calpoc : ", "Point of a curve of type 6 is not a number"}},
      {"header", "1 x 6 0\r\n", 1.0f, {"   Software error in subroutine li15 "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("bad.dat", c.file);
    // Each case needs a child of its own, because the stop ends the process.
    const auto r = testing::run_in_child(
        [&] {
          support::NameTable names;
          bind(names);
          // Room for exactly the 100 points passed as the capacity.
          float points[300];
          int count = 0, status = 0;
          trtcrv(c.f, platform::ftext(dir.path("bad.dat")), 100, points, count, kStartTolerance, status);
          // Reached only when trtcrv comes back, which none of these cases should allow.
          return 0;
        });
    expect_stop(r, c.texts);
  }
}

}  // namespace
}  // namespace kvl::flatlevel::surface
