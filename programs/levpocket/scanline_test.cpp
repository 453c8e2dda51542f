// The ray entry, the crossing routine and the scan-line pass on stores
// built by hand, over a part model of boxes behind the part-model seam.
#include "programs/levpocket/scanline.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/files.h"
#include "programs/levpocket/entrayon.h"
#include "testing/box_part_model.h"
#include "testing/roughing_job.h"

namespace kvl::levpocket {
namespace {

using Loop = std::vector<std::array<float, 2>>;

Loop rect(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}; }

using Xy = std::array<float, 2>;
std::vector<Xy> xy(const std::vector<workfiles::Point2>& list) {
  std::vector<Xy> out;
  for (const auto& p : list) out.push_back({p.x, p.y});
  return out;
}

std::unique_ptr<Store> store_of(const std::vector<Loop>& loops) {
  auto st = std::make_unique<Store>();
  for (const Loop& l : loops) {
    for (auto [x, y] : l) {
      st->x[static_cast<std::size_t>(st->npts)] = x, st->y[static_cast<std::size_t>(st->npts)] = y;
      st->z[static_cast<std::size_t>(st->npts)] = 0.0f;
      ++st->npts;
    }
    st->end[static_cast<std::size_t>(st->ncont)] = st->npts;
    st->flag[static_cast<std::size_t>(st->ncont)] = st->ncont == 0 ? 1 : 0;
    ++st->ncont;
  }
  return st;
}

constexpr float kLevel = -5.0f;

TEST(Croisements, SortedByYWithContourAndSegment) {
  // An open outer contour (its closing segment added) and a closed island.
  const auto st = store_of({{{0, 0}, {40, 0}, {40, 30}, {0, 30}}, rect(10, 10, 20, 20)});
  std::vector<Crossing> out;
  croisements(*st, 15, out);
  ASSERT_EQ(out.size(), 4u);
  const float ys[] = {0, 10, 20, 30};
  const int contours[] = {1, 2, 2, 1}, segments[] = {1, 5, 7, 3};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(out[k].y, ys[k]);
    EXPECT_EQ(out[k].contour, contours[k]);
    EXPECT_EQ(out[k].index, segments[k]);
  }
  // Lines through vertices: a segment counts when one end lies below the
  // line and the other at or above it. At x = 20 the island's horizontal
  // sides count (10 below, 20 at); at x = 10 neither does (10 and 20 both
  // at or above), and at x = 0 nothing does (the closing side is vertical).
  croisements(*st, 20, out);
  EXPECT_EQ(out.size(), 4u);
  croisements(*st, 10, out);
  EXPECT_EQ(out.size(), 2u);
  croisements(*st, 0, out);
  EXPECT_TRUE(out.empty());
  croisements(*st, 50, out);
  EXPECT_TRUE(out.empty());
}

TEST(Passbal, ResultsAndRuns) {
  const auto st = store_of({rect(0, 0, 20, 30), rect(8, 10, 12, 20)});
  const std::vector<float> none{kUndefined};
  const std::vector<float> far_x{100}, far_y{100}, far_z{0};
  const std::vector<float> near_x{10}, near_y{5}, near_z{0};
  std::vector<workfiles::Point2> list;
  // Lines x = 5, 15 (step 10, the first 5 past xmin): all kept, the second
  // line the other way, runs separated by breaks.
  PassInput in{kLevel, kLevel, 1.0f, 0.5f, 10.0f, 6.3f, &none, &none, &none};
  EXPECT_EQ(passbal(in, *st, list), 1);
  const std::vector<Xy> runs{{5, 0}, {5, 30}, {kUndefined, kUndefined}, {15, 30}, {15, 0}, {kUndefined, kUndefined}};
  EXPECT_EQ(xy(list), runs);
  // A step of 0: Rmax (6.3) spaces the lines: 3.15, 9.45 (through the
  // island: two runs), 15.75.
  in.step = 0.0f;
  EXPECT_EQ(passbal(in, *st, list), 1);
  EXPECT_EQ(list.size(), 12u);
  EXPECT_NEAR(list[3].x, 9.45f, 1e-5f);  // reversed: the upper pair first
  EXPECT_EQ(list[3].y, 30.0f);
  // Above the lowest level by more than S: only segments with a stock
  // point within p / 2 + Fs are kept; none near: r = 0, nothing.
  in = {kLevel - 2.0f, kLevel, 1.0f, 0.5f, 10.0f, 6.3f, &far_x, &far_y, &far_z};
  EXPECT_EQ(passbal(in, *st, list), 0);
  EXPECT_TRUE(list.empty());
  in.sx = &near_x, in.sy = &near_y, in.sz = &near_z;  // (10, 5): 5 from x = 5 and x = 15
  EXPECT_EQ(passbal(in, *st, list), 1);
  EXPECT_EQ(list.size(), 6u);
  in.Fs = 0.0f;  // within 5 + 0: still (ends included)
  EXPECT_EQ(passbal(in, *st, list), 1);
  in.Fs = -0.1f;
  EXPECT_EQ(passbal(in, *st, list), 0);
  // No line crosses the area: r = 2.
  const auto thin = store_of({rect(0, 0, 3, 30)});
  in = {kLevel, kLevel, 1.0f, 0.5f, 10.0f, 6.3f, &none, &none, &none};
  EXPECT_EQ(passbal(in, *thin, list), 2);
}

TEST(Entrayon, TheShortestUsableRay) {
  testing::RoughingJob job;  // $TMP for first.tmp
  testing::BoxPartModel model({{-100, 100, -100, 100, kLevel - 1.0f}});
  RayEntry ray;
  // P (5, 15) in 0..40 x 0..30: the ray at angle pi (k = 36, 3.132 rad)
  // reaches x = 0 after about 5; the island 8..12 does not block it.
  const auto st = store_of({rect(0, 0, 40, 30), rect(8, 10, 12, 20)});
  ASSERT_TRUE(find_ray(*st, 5, 15, kLevel, ray));
  EXPECT_EQ(ray.segment, 4);
  EXPECT_NEAR(ray.cx, 0.0f, 1e-4f);
  EXPECT_NEAR(ray.length, 5.0f, 0.01f);
  // P (20, 15): y = 30 and y = 0 are 15 away; the ray at k = 18 (1.566
  // rad) is a little shorter than the one at k = 54 (4.698 rad).
  ASSERT_TRUE(find_ray(*st, 20, 15, kLevel, ray));
  EXPECT_EQ(ray.segment, 3);
  EXPECT_NEAR(ray.length, 15.0f, 0.001f);
  // An island between P and x = 0 blocks the rays round pi: the best one
  // passes by it to x = 0, about 60 degrees off (5 / cos 60 = 10).
  const auto blocked = store_of({rect(0, 0, 40, 30), rect(1, 12, 3, 18)});
  ASSERT_TRUE(find_ray(*blocked, 5, 15, kLevel, ray));
  EXPECT_NEAR(ray.cx, 0.0f, 1e-4f);
  EXPECT_GT(ray.length, 8.9f);
  EXPECT_LT(ray.length, 10.0f);
  // The entry file: C, P, C, then the lap from C round to C, at -99999.
  ASSERT_TRUE(entrayon(*st, 5, 15, 1, kLevel));
  const auto recs = job.tmp_floats("first.tmp");
  ASSERT_EQ(recs.size(), 3u + 5u + 1u);
  EXPECT_NEAR(recs[0][1], 15.048f, 0.001f);  // 15 + 5 tan(pi - 3.132)
  EXPECT_EQ(recs[1], (std::vector<float>{5, 15, -99999}));
  EXPECT_EQ(recs[2], recs[0]);
  EXPECT_EQ(recs.back(), recs[0]);
  // Outside contour 1, or inside the island: no entry, no first.tmp.
  ASSERT_TRUE(platform::remove_file(job.job().path(job.job().tmp_rel("first.tmp"))));
  EXPECT_FALSE(entrayon(*st, 50, 15, 1, kLevel));
  EXPECT_FALSE(entrayon(*st, 10, 15, 1, kLevel));
  EXPECT_FALSE(job.has_tmp("first.tmp"));
}

TEST(Entrayon, NoRayWhoseHopReachesTheLevel) {
  testing::RoughingJob job;
  const auto st = store_of({rect(0, 0, 40, 30)});
  RayEntry ray;
  // The part stands above the level everywhere: no landing, no ray.
  testing::BoxPartModel high({{-100, 100, -100, 100, kLevel + 1.0f}});
  EXPECT_FALSE(find_ray(*st, 5, 15, kLevel, ray));
  // Above it only next to the contour (a wall 1 wide): the hop lands past it.
  testing::BoxPartModel wall({{-100, 100, -100, 100, kLevel - 1.0f}, {-1, 1, -100, 100, kLevel + 1.0f}});
  ASSERT_TRUE(find_ray(*st, 5, 15, kLevel, ray));
  float lx = 0, ly = 0;
  EXPECT_GE(landing_index(ray.cx, ray.cy, 5, 15, 2.0f, kLevel, lx, ly), 1);
  EXPECT_GT(lx, 1.0f);
}

}  // namespace
}  // namespace kvl::levpocket
