#include "programs/roughing/detours.h"

#include <gtest/gtest.h>

#include <vector>

#include "programs/roughing/test_contours.h"
#include "testing/result_lines.h"
#include "testing/roughing_job.h"

namespace kvl::levrough {
namespace {

using testing::kCut;
using testing::Move;

using test::Contours;
using test::Pt;

// Holes as diamonds; the hop runs along y = 0 from x = 0 to x = 10, step
// width 2, so holes nearer than 2.2 are bypassed.
Contours holes() {
  Contours s;
  s.add({{-1, -1}, {11, -1}, {11, 5}, {-1, 5}, {-1, -1}}, 0);             // 1: not a hole
  s.add({{1, 3.2f}, {2, 2.2f}, {3, 3.2f}, {2, 4.2f}, {1, 3.2f}}, -1);     // 2: exactly 2.2 away
  s.add({{4, 2}, {5, 1}, {6, 2}, {5, 3}, {4, 2}}, -1);                    // 3: 1 away at (5, 1)
  s.add({{7, 2}, {8, 1.5f}, {9, 2}, {8, 2.5f}, {7, 2}}, -1);              // 4: 1.5 away at (8, 1.5)
  s.add({{11, 0.5f}, {12, 0.2f}, {13, 0.5f}, {12, 0.8f}, {11, 0.5f}}, -1); // 5: beyond the hop's end
  return s;
}

void detour(const testing::RoughingJob& job, Contours& s) {
  contourn(job.kUnit, s.npts(), s.x.data(), s.y.data(), s.ncont(), s.end.data(), 2.0f, 0.0f, 0.0f, 10.0f, 0.0f,
           -5.0f, kCut, s.done.data(), s.mark.data());
}

TEST(Contourn, OneHolePerCallInIndexOrder) {
  testing::RoughingJob job;
  Contours s = holes();
  detour(job, s);
  EXPECT_EQ(s.done, (std::vector<int>{0, 0, 1, 0, 0}));
  detour(job, s);
  EXPECT_EQ(s.done, (std::vector<int>{0, 0, 1, 1, 0}));
  detour(job, s);  // nothing left near the hop
  EXPECT_EQ(s.done, (std::vector<int>{0, 0, 1, 1, 0}));
  const std::vector<Move> moves = {
      // Hole 3 from its nearest point (the second) back to its first, then
      // from its last but one down to the nearest, between the two feet.
      {5, 0, -5, kCut}, {5, 1, -5, kCut}, {4, 2, -5, kCut}, {5, 3, -5, kCut}, {6, 2, -5, kCut}, {5, 1, -5, kCut},
      {5, 0, -5, kCut},
      {8, 0, -5, kCut}, {8, 1.5, -5, kCut}, {7, 2, -5, kCut}, {8, 2.5, -5, kCut}, {9, 2, -5, kCut},
      {8, 1.5, -5, kCut}, {8, 0, -5, kCut},
  };
  EXPECT_EQ(job.result(), testing::result_lines(moves));
}

TEST(Contourn, DoneHolesAndOtherContoursAreLeft) {
  testing::RoughingJob job;
  Contours s = holes();
  s.done[2] = s.done[3] = 1;
  s.mark[0] = 0;
  detour(job, s);
  EXPECT_EQ(s.done, (std::vector<int>{0, 0, 1, 1, 0}));
  EXPECT_EQ(job.result(), "");
}

TEST(Contourn, NearestPointTiesGoToTheLaterPoint) {
  testing::RoughingJob job;
  Contours s;
  s.add({{4, 1}, {6, 1}, {6, 2}, {4, 2}, {4, 1}}, -1);  // points 1, 2 and 5 all 1 away
  contourn(job.kUnit, s.npts(), s.x.data(), s.y.data(), s.ncont(), s.end.data(), 2.0f, 0.0f, 0.0f, 10.0f, 0.0f,
           -5.0f, kCut, s.done.data(), s.mark.data());
  const std::vector<Move> moves = {{4, 0, -5, kCut}, {4, 1, -5, kCut}, {4, 2, -5, kCut}, {6, 2, -5, kCut},
                                   {6, 1, -5, kCut}, {4, 1, -5, kCut}, {4, 0, -5, kCut}};
  EXPECT_EQ(job.result(), testing::result_lines(moves));
}

TEST(Ptproche, EntryAttachedToThePoint) {
  // vertex x, y; foot x, y; residual index
  const struct {
    float vx, vy, fx, fy;
    int index;
  } table[] = {
      {1, 1, 1.5f, 1, 3},       // 1
      {1.0005f, 1, 1.2f, 1, 4}, // 2: within 0.001 of (1, 1)
      {1, 1, 1.2f, 1, 5},       // 3: as near as entry 2, later
      {1, 1, 1.1f, 1, 0},       // 4: nearest, but visited
      {1.002f, 1, 1, 1, 6},     // 5: vertex too far
      {3, 3, 3, 3, 7},          // 6
  };
  std::vector<float> vx, vy, fx, fy;
  std::vector<int> index;
  for (const auto& e : table)
    vx.push_back(e.vx), vy.push_back(e.vy), fx.push_back(e.fx), fy.push_back(e.fy), index.push_back(e.index);
  const struct {
    Pt p;
    int entry;
  } cases[] = {{{1, 1}, 3}, {{3, 3.0009f}, 6}, {{5, 5}, 0}, {{1.0018f, 1}, 5}};
  for (const auto& c : cases) {
    int entry = -1;
    ptproche(6, vx.data(), vy.data(), fx.data(), fy.data(), index.data(), c.p.x, c.p.y, entry);
    EXPECT_EQ(entry, c.entry) << c.p.x << " " << c.p.y;
  }
  int entry = -1;
  ptproche(0, vx.data(), vy.data(), fx.data(), fy.data(), index.data(), 1.0f, 1.0f, entry);
  EXPECT_EQ(entry, 0);
}

TEST(Zmaxpts, HighestOfTheList) {
  const std::vector<float> pts = {0, 0, -3, 1, 0, 7.5f, 2, 0, 2};
  const struct {
    int n;
    float z;
  } cases[] = {{3, 7.5f}, {1, -3}, {0, -100000000.0f}};
  for (const auto& c : cases) {
    float z = 0;
    zmaxpts(pts.data(), c.n, z);
    EXPECT_EQ(z, c.z) << c.n;
  }
  const std::vector<float> deep = {0, 0, -2e8f};
  float z = 0;
  zmaxpts(deep.data(), 1, z);
  EXPECT_EQ(z, -100000000.0f);
}

}  // namespace
}  // namespace kvl::levrough
