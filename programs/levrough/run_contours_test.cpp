/*
 * Builds small contour files in a job's temporary directory, loads them with load_contour_file and
 * checks the tables it fills: points with one end index per contour, closed flags, stock kinds,
 * marks and residual points. In a fixture test the rules are set first, then records are gathered
 * with contour, written with put and read back with load. Fixture members carry over from one load
 * to the next inside a test, so table-driven cases reset the rules, limits or residual points they
 * depend on.
 */
#include "programs/levrough/run_contours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "testing/framed_file.h"
#include "testing/run_stop.h"
#include "testing/trace_job.h"

namespace kvl::levrough {
namespace {

using testing::Record;

constexpr float kBreak = 99999.0f;

// Goes round from the lower left corner and repeats it at the end, so a square has five points,
// four of them after the first, and its ends coincide: it loads as closed and adds 5 to the end
// index.
std::vector<std::array<float, 2>> square(float x, float y, float side) {
  return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
}

class ContourFile : public ::testing::Test {
 protected:
  // A contour after a contprep break (99999, 1, 1), its points numbered k.
  static void contour(std::vector<Record>& f, const std::vector<std::array<float, 2>>& pts, float k = 1.0f) {
    // The break goes in before the points, so the last contour has none after it unless the test
    // adds one. Words on such an added break apply to the contour already written.
    f.push_back({kBreak, 1.0f, 1.0f});
    for (const auto& p : pts) f.push_back({p[0], p[1], k});
  }
  void put(const std::vector<Record>& records, bool end_byte = true) const {
    testing::write_framed_file(bound.job.path(bound.job.tmp_rel("pm1.1")), records, end_byte);
  }
  void put_bytes(const std::string& bytes) const { bound.job.write(bound.job.tmp_rel("pm1.1"), bytes); }
  bool kept() const { return bound.job.exists(bound.job.tmp_rel("pm1.1")); }

  workfiles::Outcome load(bool consume = false) {
    ClassifyInput in{rules, limits, stock, nullptr};
    return load_contour_file("$TMP/pm1.1", in, *set, marks, residuals, consume);
  }
  void set_limits(const std::vector<std::array<float, 2>>& pts) {
    limits.x = {kBreak};
    limits.y = {kBreak};
    for (const auto& p : pts) limits.x.push_back(p[0]), limits.y.push_back(p[1]);
  }

  testing::BoundTraceJob bound;
  ClassifyRules rules;
  LevelLimits limits;
  StockContacts stock;
  std::unique_ptr<ContourSet> set = std::make_unique<ContourSet>();
  int marks[kMaxContours] = {};
  ResidualPoints residuals;
};

TEST_F(ContourFile, EndsAndClosedFlags) {
  // No residual candidates here: a box size of 0 makes none.
  rules.box_difference = 0.0f;
  // closing_count is the least number of points after the first that a closed contour needs: (0,
  // 0), (1, 0), (0, 0) has two, so it is open at 3 and closed at 2. The ends are compared axis by
  // axis: (0.01, 0.01) closes although it is 0.014 away in a straight line, 0.011 in x alone does
  // not.
  const struct {
    const char* what;
    std::vector<std::array<float, 2>> points;
    int closing_count;
    int closed;
  } cases[] = {
      {"a square", square(0, 0, 10), 3, 1},
      {"three points after the first", {{0, 0}, {1, 0}, {0, 1}, {0, 0}}, 3, 1},
      {"two points after the first", {{0, 0}, {1, 0}, {0, 0}}, 3, 0},
      {"two after the first in mode 205", {{0, 0}, {1, 0}, {0, 0}}, 2, 1},
      {"ends 0.01 apart", {{0, 0}, {1, 0}, {1, 1}, {0.01f, 0.01f}}, 3, 1},
      {"ends 0.011 apart", {{0, 0}, {1, 0}, {1, 1}, {0.011f, 0}}, 3, 0},
      {"a line", {{0, 0}, {5, 0}, {5, 5}}, 3, 0},
  };
  for (const auto& c : cases) {
    rules.closing_count = c.closing_count;
    std::vector<Record> f;
    // Takes the place of contour 1, which has rules of its own, so the case under test is contour
    // 2 and ends at 5 plus its points: 8 for the line.
    contour(f, square(100, 100, 50));
    contour(f, c.points, 2.0f);
    f.push_back({kBreak, 0.0f, 0.0f});
    put(f);
    ASSERT_TRUE(load().is_done()) << c.what;
    ASSERT_EQ(set->ncont, 2) << c.what;
    EXPECT_EQ(set->end[0], 5) << c.what;
    EXPECT_EQ(set->end[1], 5 + static_cast<int>(c.points.size())) << c.what;
    EXPECT_EQ(set->npts, set->end[1]) << c.what;
    EXPECT_EQ(set->closed[0], 1) << c.what;
    EXPECT_EQ(set->closed[1], c.closed) << c.what;
    EXPECT_EQ(set->kind[1], 0) << c.what;
  }
}

TEST_F(ContourFile, RepeatsBreakRunsAndTheLastContourWithoutABreak) {
  rules.box_difference = 0.0f;
  std::vector<Record> f{{kBreak, 90000.0f, 99998.0f}, {kBreak, 0.0f, 0.0f}};
  contour(f, {{0, 0}, {0, 0}, {4, 0}, {4, 0}, {4, 4}});  // repeats dropped: 3 points, open
  f.push_back({kBreak, 90000.0f, 99999.0f});
  f.push_back({kBreak, 0.0f, 0.0f});
  contour(f, square(10, 10, 4));  // the file ends on its points
  put(f);
  ASSERT_TRUE(load(true).is_done());
  ASSERT_EQ(set->ncont, 2);
  EXPECT_EQ(set->end[0], 3);
  // The kept points are (0, 0), (4, 0), (4, 4) at indexes 0 to 2; a repeat left in would put x 0
  // here.
  EXPECT_EQ(set->x[1], 4.0f);
  EXPECT_EQ(set->y[2], 4.0f);
  EXPECT_EQ(set->end[1], 8);
  EXPECT_EQ(set->closed[0], 0);
  EXPECT_EQ(set->closed[1], 1);  // classified at the end of the file
  EXPECT_FALSE(kept());          // read to its end and consumed
}

TEST_F(ContourFile, ResidualPointsAndPlungeHoles) {
  rules.box_difference = 5.0f;
  rules.small_difference = 5.0f;
  rules.limit_step = 2.5f;
  // Comes back to its start with three points after the first but encloses no area, so there is no
  // interior to take a centre from and its last point (50, 50) is used.
  const std::vector<std::array<float, 2>> segment = {{50, 50}, {51, 50}, {50.5f, 50}, {50, 50}};
  const struct {
    const char* what;
    std::vector<std::array<float, 2>> points;
    float break_word;  // third word of the break after the contour
    bool near_limits;
    bool residual;     // turned into a residual point at (rx, ry)
    float rx, ry;
    int mark;          // otherwise its mark
  } cases[] = {
      {"a small square: the centre of its interior", square(50, 50, 2), 0.0f, false, true, 51.0f, 51.0f, 0},
      {"a thin strip: its box centre", {{46, 50}, {54, 50}, {54, 51}, {46, 51}, {46, 50}}, 0.0f, false, true,
       50.0f, 50.5f, 0},
      {"no interior: its last point", segment, 0.0f, false, true, 50.0f, 50.0f, 0},
      {"a break of 99998 keeps it: a plunge hole", square(50, 50, 2), 99998.0f, false, false, 0, 0, kContourHole},
      {"near the level limits: a plunge hole", square(50, 50, 2), 0.0f, true, false, 0, 0, kContourHole},
      {"too large for either", square(40, 40, 20), 0.0f, false, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // load adds to the points already counted, so without this reset the second case would end
    // with n at 2.
    residuals = ResidualPoints{};
    if (c.near_limits)
      set_limits(square(53, 40, 20));  // its left side 1 from the square
    else
      limits = LevelLimits{};
    std::vector<Record> f;
    contour(f, square(0, 0, 200));
    contour(f, c.points, 2.0f);
    f.push_back({kBreak, 0.0f, c.break_word});
    // Shows that the list closes up: once a small square's five points are gone, this contour's x
    // of 10 sits at index 5 and its end moves from 12 to 7.
    contour(f, {{10, 10}, {20, 10}}, 3.0f);  // an open contour after it
    put(f);
    ASSERT_TRUE(load().is_done()) << c.what;
    if (c.residual) {
      ASSERT_EQ(residuals.n, 1) << c.what;
      EXPECT_NEAR(residuals.x[0], c.rx, 0.01f) << c.what;
      EXPECT_NEAR(residuals.y[0], c.ry, 0.01f) << c.what;
      EXPECT_EQ(residuals.used[0], kResidualFree);
      ASSERT_EQ(set->ncont, 2) << c.what;  // its points left the list
      EXPECT_EQ(set->end[0], 5);
      EXPECT_EQ(set->end[1], 7);
      EXPECT_EQ(set->x[5], 10.0f);
    } else {
      EXPECT_EQ(residuals.n, 0) << c.what;
      ASSERT_EQ(set->ncont, 3) << c.what;
      // marks is not cleared between cases, so the last case also shows that load writes a 0 over
      // the hole mark of the case before it.
      EXPECT_EQ(marks[1], c.mark) << c.what;
    }
    EXPECT_EQ(marks[0], 0);
  }
}

TEST_F(ContourFile, ContourOneIsNeverAResidualPoint) {
  rules.box_difference = 5.0f;
  rules.small_difference = 5.0f;
  std::vector<Record> f;
  contour(f, square(50, 50, 2));
  put(f);
  ASSERT_TRUE(load().is_done());
  EXPECT_EQ(set->ncont, 1);
  EXPECT_EQ(residuals.n, 0);
  EXPECT_EQ(marks[0], 0);
}

TEST_F(ContourFile, StockContactKinds) {
  rules.stock_kinds = true;
  // The first stock point is 0.005 from (60, 0), within the tolerance of 0.01, and that spot is
  // both the end of the open contour and a corner of the square. The second entry is a break, and
  // (-40, -40) touches nothing.
  stock.assign({{60.0f, 0.005f, 0.0f}, {99999.0f, 99999.0f, 0.0f}, {-40.0f, -40.0f, 0.0f}}, 0.01f);
  const struct {
    const char* what;
    bool mode205;
    bool limits_over_stock;
    int open_kind, closed_kind, far_kind;
  } cases[] = {
      {"a point within the tolerance", false, false, 1, 1, 0},
      {"stock inside the level limits is part", false, true, 0, 0, 0},
      {"open contours have none in mode 205", true, false, 0, 1, 0},
  };
  for (const auto& c : cases) {
    rules.mode205 = c.mode205;
    rules.closing_count = c.mode205 ? 2 : 3;
    rules.stock_tolerance = 0.01f;
    // The limits run from x 50 to 70 and y -10 to 10 and so enclose the stock point; the contact
    // then no longer counts.
    if (c.limits_over_stock)
      set_limits(square(50, -10, 20));
    else
      limits = LevelLimits{};
    std::vector<Record> f;
    contour(f, {{0, 0}, {60, 0}});
    contour(f, square(0, 0, 60), 2.0f);
    contour(f, square(100, 100, 60), 3.0f);
    put(f);
    ASSERT_TRUE(load().is_done()) << c.what;
    ASSERT_EQ(set->ncont, 3) << c.what;
    EXPECT_EQ(set->kind[0], c.open_kind) << c.what;
    EXPECT_EQ(set->kind[1], c.closed_kind) << c.what;
    EXPECT_EQ(set->kind[2], c.far_kind) << c.what;
  }
}

TEST_F(ContourFile, FailuresKeepTheFile) {
  rules.box_difference = 5.0f;
  rules.small_difference = 5.0f;
  std::vector<Record> many_points{{kBreak, 1.0f, 1.0f}};
  // Runs one past the limit, with a new x each time so that no point is dropped as a repeat.
  for (int i = 0; i <= kMaxContourPoints; ++i) many_points.push_back({static_cast<float>(i), 0.0f, 1.0f});
  std::vector<Record> many_contours;
  // 1001 contours of two points make 2002 points, so the contour limit is met long before the
  // point limit.
  for (int c = 0; c <= kMaxContours; ++c) contour(many_contours, {{static_cast<float>(c), 0}, {static_cast<float>(c), 1}});
  std::vector<Record> residual_file;
  contour(residual_file, square(0, 0, 200));
  contour(residual_file, square(50, 50, 2), 2.0f);
  const std::string good = testing::framed_file({{kBreak, 1.0f, 1.0f}, {1.0f, 2.0f, 1.0f}, {3.0f, 4.0f, 1.0f}});
  const struct {
    const char* what;
    std::string bytes;
    int residuals_before;
    std::string failure;
  } cases[] = {
      {"a 50001st point", testing::framed_file(many_points), 0, "nb > 50000"},
      {"a 1001st contour", testing::framed_file(many_contours), 0, "pm1.1: more than 1000 contours"},
      {"a 501st residual point", testing::framed_file(residual_file), kMaxResiduals, "nbres > 500 !"},
      {"cut short in a record", good.substr(0, good.size() - 6), 0, "pm1.1: record 3 cannot be read"},
      {"a broken block", good.substr(0, 14) + '\x07' + good.substr(15), 0, "pm1.1: record 1 cannot be read"},
      {"a record of two words", testing::framed_file({{kBreak, 1.0f, 1.0f}, {1.0f, 2.0f}}), 0,
       "pm1.1: record 2 cannot be read"},
      {"not a number", testing::framed_file({{kBreak, 1.0f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 2.0f, 1.0f}}),
       0, "pm1.1: record 2 cannot be read"},
      {"a first byte other than 0x4B", "\x4C" + good.substr(1), 0, "pm1.1: record 1 cannot be read"},
  };
  for (const auto& c : cases) {
    residuals = ResidualPoints{};
    residuals.n = c.residuals_before;
    put_bytes(c.bytes);
    // consume is set, so the file survives because the load failed, not because its deletion was
    // never asked for.
    const workfiles::Outcome o = load(true);
    EXPECT_EQ(o.kind, workfiles::Outcome::failed) << c.what;
    EXPECT_EQ(o.failure, c.failure) << c.what;
    EXPECT_TRUE(kept()) << c.what;
    EXPECT_LE(set->npts, kMaxContourPoints);
    EXPECT_LE(set->ncont, kMaxContours);
    EXPECT_LE(residuals.n, kMaxResiduals);
  }
  std::remove(bound.job.path(bound.job.tmp_rel("pm1.1")).c_str());
  EXPECT_EQ(load().kind, workfiles::Outcome::absent);
}

TEST_F(ContourFile, ShortContours) {
  rules.box_difference = 0.0f;
  std::vector<Record> f;
  contour(f, {{0, 0}, {3, 0}, {3, 4}});   // every point within 5 of its last
  contour(f, {{0, 0}, {4, 0}, {4, 4}});   // (0, 0) is 5.66 from it
  put(f);
  ASSERT_TRUE(load().is_done());
  // Contours are numbered from 1 here. (0, 0) to (3, 4) is exactly 5, so the bound itself still
  // counts as within.
  EXPECT_TRUE(short_contour(*set, 1, 5.0f));
  EXPECT_FALSE(short_contour(*set, 2, 5.0f));
}

TEST(ContourTable, EndIndices) {
  // A good table rises strictly from at least 1 and ends on npts: {4, 9} stops short of 10, {4, 4}
  // and {0, 10} hold an empty contour. No contours means no points.
  const struct {
    int npts, ncont;
    std::vector<int> end;
    bool ok;
  } cases[] = {
      {10, 2, {4, 10}, true},  {0, 0, {}, true},       {10, 2, {4, 9}, false}, {10, 2, {4, 4}, false},
      {10, 2, {0, 10}, false}, {10, 2, {11, 10}, false}, {5, 0, {}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(contour_table_ok(c.npts, c.ncont, c.end.data()), c.ok) << c.npts << " " << c.ncont;
  const testing::TraceJob job;
  const int end[2] = {4, 9};
  testing::expect_run_stop(job, [&] { ctlidx(10, 2, end); }, "ctlidx: bad contour end table");
}

}  // namespace
}  // namespace kvl::levrough
