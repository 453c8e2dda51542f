/*
 * Runs choixper on a square pocket with a square island, over a part made of boxes whose tops
 * stand above or below the level. choose() turns point lists into the arrays the function takes
 * and returns index and kind together. The box model is created before the call and answers its
 * height and profile queries, and its counters show which queries were made.
 */
#include "programs/roughing/choixper.h"

#include <gtest/gtest.h>

#include <vector>

#include "programs/roughing/test_contours.h"
#include "testing/box_part_model.h"
#include "testing/roughing_job.h"
#include "testing/run_stop.h"

namespace kvl::levrough {
namespace {

using testing::PartBox;

using test::Contours;
using test::Pt;

std::vector<Pt> square(float lo, float hi) { return test::square(lo, lo, hi - lo); }

constexpr float kLevel = -5;

// Contour 1 the square 0..100, an island 40..60.
Contours pocket(int island_kind = 0) {
  Contours s;
  s.add(square(0, 100));
  s.add(square(40, 60), 0, 1, island_kind);
  return s;
}

struct Choice {
  int index, kind;
};

// Index and kind start at -1, which choixper does not return, so an expected 0 proves that it
// wrote them.
Choice choose(const Contours& s, const std::vector<Pt>& users, int mode205 = 0) {
  std::vector<float> ux, uy;
  for (const Pt& u : users) ux.push_back(u.x), uy.push_back(u.y);
  Choice c{-1, -1};
  choixper(mode205, static_cast<int>(s.x.size()), s.x.data(), s.y.data(), static_cast<int>(s.end.size()),
           s.end.data(), s.closed.data(), s.kind.data(), kLevel, static_cast<int>(users.size()), ux.data(), uy.data(),
           c.index, c.kind);
  return c;
}

TEST(Choixper, Stages) {
  // Top 0 is above the way limit of -4.7, and the strip crosses the straight way from any user
  // point left of x = -3 to the side x = 0.
  const PartBox wall_outside{-3, -1, -1000, 1000, 0};  // blocks every way in from the side
  const PartBox on_the_way_to_island{28, 32, 68, 72, 0};
  const PartBox under_a_point{5, 15, 5, 15, -4.4f};     // 0.6 above the level
  // (50, 50) is 50 from all four sides of contour 1, and this box blocks only the way to x = 0.
  // The expected rejection therefore also relies on which side wins the tie.
  const PartBox on_the_way_to_contour1{20, 22, 45, 55, 0};
  const struct {
    const char* what;
    Contours set;
    std::vector<Pt> users;
    std::vector<PartBox> part;
    int mode205;
    int index, kind;
  } cases[] = {
      {"stage 1: the nearest point outside contour 1 with a clear way, kind 2", pocket(),
       {{-10, 50}, {-5, 20}, {20, 20}}, {}, 0, 2, 2},
      {"stage 1: equally near, the later wins", pocket(), {{-5, 20}, {-5, 50}}, {}, 0, 2, 2},
      {"stage 1 blocked: stage 2 takes the point inside, kind 1", pocket(), {{-10, 50}, {-5, 20}, {20, 20}},
       {wall_outside}, 0, 3, 1},
      {"stage 2: in an island, part too high, way blocked, then chosen", pocket(),
       {{50, 50}, {10, 10}, {20, 80}, {20, 20}}, {under_a_point, on_the_way_to_island}, 0, 4, 1},
      {"no user point inside contour 1, none with a clear way from outside", pocket(), {{150, 50}},
       {{101, 103, -1000, 1000, 0}}, 0, 0, 0},
      {"mode 205: no stage 1, islands without stock contact do not count", pocket(), {{-10, 50}, {50, 50}}, {}, 1,
       2, 1},
      {"mode 205: an island with stock contact rejects", pocket(1), {{-10, 50}, {50, 50}}, {}, 1, 0, 0},
      {"mode 205: the way to contour 1 when no island was examined", pocket(), {{50, 50}}, {on_the_way_to_contour1}, 1,
       0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::BoxPartModel model(c.part);
    const Choice got = choose(c.set, c.users, c.mode205);
    EXPECT_EQ(got.index, c.index);
    EXPECT_EQ(got.kind, c.kind);
  }
}

// (50, 50) falls out at the island test without a query. (10, 10) costs one height query; (20, 80)
// and (20, 20) cost a height and a profile each, which makes 3 and 2. Stage 1 adds none, as no
// point lies outside contour 1.
TEST(Choixper, RejectionsQueryOnlyWhatTheyNeed) {
  testing::BoxPartModel model({{5, 15, 5, 15, -4.4f}, {28, 32, 68, 72, 0}});
  const Choice got = choose(pocket(), {{50, 50}, {10, 10}, {20, 80}, {20, 20}});
  EXPECT_EQ(got.index, 4);
  EXPECT_EQ(model.zpoint_calls, 3);    // not for the point in the island
  EXPECT_EQ(model.projsegb_calls, 2);  // not for the point where the part stands too high
}

// The box surrounds (20, 20), so the height test and the way test meet the same top. At -4.6 the
// point passes the first limit, -4.5, but the way fails the second, -4.7. At exactly -4.7 both
// hold, since the limits are inclusive.
TEST(Choixper, HeightAtThePoint) {
  const struct {
    const char* what;
    float top;
    bool overflow;
    int index;
  } cases[] = {
      {"0.3 above the level: chosen", kLevel + 0.3f, false, 1},
      {"0.4 above the level: the way is blocked", kLevel + 0.4f, false, 0},
      {"over no part (-99999, flag 0): chosen", -99999, false, 1},
      {"the height query overflowed (flag 1)", kLevel, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::BoxPartModel model({{10, 30, 10, 30, c.top}});
    model.overflow = c.overflow;
    EXPECT_EQ(choose(pocket(), {{20, 20}}).index, c.index);
  }
}

// The island case keeps a short contour 1 and puts the long one third. (20, 20) lies inside
// contour 1 and outside the first island, so the loop reaches the third contour and its own check.
TEST(Choixper, LongContoursStop) {
  Contours long_outer;
  std::vector<Pt> pts;
  for (int i = 0; i < 5000; ++i) pts.push_back({static_cast<float>(i) * 0.01f, 0});
  pts.push_back({0, 0});
  long_outer.add(pts);  // 5001 points
  Contours long_island = pocket();
  long_island.add(pts);
  const struct {
    const char* what;
    Contours set;
    std::string text;
  } cases[] = {{"contour 1", long_outer, "id(1)>5000"}, {"an island", long_island, "nn>5000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::RoughingJob job;
    testing::BoxPartModel model;
    testing::expect_run_stop(job.job(), [&] { choose(c.set, {{20, 20}}); }, c.text);
  }
}

}  // namespace
}  // namespace kvl::levrough
