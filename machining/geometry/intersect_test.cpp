/*
 * Checks the three segment predicates against small tables of hand-computed cases. The intseg and
 * toucseg tables run each row twice, the second time with the segments exchanged, because the
 * expected result must not depend on argument order. The raccseg rows go through band_points,
 * which joins the count and the two output arrays into one list, so that both the number and the
 * order of the points are compared.
 */
#include "machining/geometry/intersect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace kvl::machining {
namespace {

struct SegCase {
  const char* what;
  float a[4], b[4];
  int flag;
  float x, y;
};

TEST(Intersect, IntsegTable) {
  // The slanted segment ending at (1.502, 1) meets y = 0 at x = (0.5 + 1.502) / 2 = 1.001, inside
  // the 0.002 widening, and counts; the one ending at 1.506 meets it at 1.003 and does not. The
  // vertical segment at x = 1.001 is just as near but must give 0, since its x range does not
  // overlap 0..1.
  const SegCase cases[] = {
      {"crossing", {0, 0, 2, 2}, {0, 2, 2, 0}, 1, 1, 1},
      {"shared end, right angle", {0, 0, 1, 0}, {1, 0, 1, 1}, 1, 1, 0},
      {"shared end, reflex", {0, 0, 1, 0}, {1, 0, 0.2f, 0.0001f}, 1, 1, 0},
      {"shared end, collinear", {0, 0, 1, 0}, {1, 0, 2, 0}, 1, 1, 0},
      {"end within 1e-7", {0, 0, 1, 0}, {1.00000005f, 0, 1, 1}, 1, 1.00000005f, 0},
      {"collinear overlap", {0, 0, 2, 0}, {1, 0, 3, 0}, 0, 0, 0},
      {"parallel", {0, 0, 1, 0}, {0, 1, 1, 1}, 0, 0, 0},
      {"crossing 0.001 beyond an end", {0, 0, 1, 0}, {0.5f, -1, 1.502f, 1}, 1, 1.001f, 0},
      {"crossing 0.003 beyond an end", {0, 0, 1, 0}, {0.5f, -1, 1.506f, 1}, 0, 0, 0},
      {"boxes 0.001 apart", {0, 0, 1, 0}, {1.001f, -1, 1.001f, 1}, 0, 0, 0},
      {"boxes apart", {0, 0, 1, 1}, {5, 5, 6, 7}, 0, 0, 0},
      {"lines cross outside", {0, 0, 1, 1}, {0, 1, 0.4f, 0.9f}, 0, 0, 0},
      {"far from the origin", {10000.25f, 20000, 10000.25f, 20001}, {10000, 20000.5f, 10001, 20000.5f},
       1, 10000.25f, 20000.5f},
      {"negative far", {-5000.5f, -7000, -5000.5f, -7002}, {-5001, -7001, -5000, -7001}, 1, -5000.5f, -7001},
  };
  for (const auto& c : cases) {
    for (const bool swapped : {false, true}) {
      const float* p = swapped ? c.b : c.a;
      const float* q = swapped ? c.a : c.b;
      // No row expects -1, so an output that intseg leaves unwritten fails the row.
      int flag = -1;
      float x = -1, y = -1;
      intseg(flag, p[0], p[1], p[2], p[3], q[0], q[1], q[2], q[3], x, y);
      EXPECT_EQ(flag, c.flag) << c.what << (swapped ? " (swapped)" : "");
      // A hit may differ by a few units in the last place, but a miss must write exact zeros.
      if (c.flag == 1) {
        EXPECT_FLOAT_EQ(x, c.x) << c.what;
        EXPECT_FLOAT_EQ(y, c.y) << c.what;
      } else {
        EXPECT_EQ(x, 0.0f) << c.what;
        EXPECT_EQ(y, 0.0f) << c.what;
      }
    }
  }
}

TEST(Intersect, IntsegSharedEndIsTheSecondSegmentsPoint) {
  // The ends agree within 1e-7; the point comes from the segment with the
  // smaller minimum x, whatever the argument order.
  int flag;
  float x, y;
  intseg(flag, 1, 0, 2, 1, 0, 0, 1.00000005f, 0, x, y);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(x, 1.00000005f);
  intseg(flag, 0, 0, 1.00000005f, 0, 1, 0, 2, 1, x, y);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(x, 1.00000005f);
}

TEST(Intersect, ToucsegTable) {
  // In "corner gap" both feet fall outside, so only the end-to-end test can succeed: the gap is
  // sqrt(0.03² + 0.03²) = 0.042, below the tol of 0.05, while its L1 length of 0.06 would not be.
  struct Case {
    const char* what;
    float a[4], b[4], tol;
    int flag;
  } cases[] = {
      {"end near the other's inside", {0, 0, 2, 0}, {1, 0.05f, 1, 2}, 0.1f, 1},
      {"end near but not within tol", {0, 0, 2, 0}, {1, 0.2f, 1, 2}, 0.1f, 0},
      {"L1 distance counts", {0, 0, 2, 0}, {1.0f, 0.06f, 3, 2}, 0.1f, 1},
      {"crossing", {0, 0, 2, 2}, {0, 2, 2, 0}, 0.01f, 1},
      {"ends near, feet outside", {0, 0, 1, 0}, {1.05f, 0, 2, 0}, 0.1f, 1},
      {"ends apart, feet outside", {0, 0, 1, 0}, {1.05f, 0, 2, 0}, 0.01f, 0},
      {"corner gap", {0, 0, 1, 0}, {1.03f, 0.03f, 2, 1}, 0.05f, 1},
      {"far apart", {0, 0, 1, 0}, {5, 5, 6, 6}, 0.5f, 0},
      {"parallel close", {0, 0, 2, 0}, {0, 0.05f, 2, 0.05f}, 0.1f, 1},
      {"parallel apart", {0, 0, 2, 0}, {0, 0.5f, 2, 0.5f}, 0.1f, 0},
  };
  for (const auto& c : cases) {
    for (const bool swapped : {false, true}) {
      const float* p = swapped ? c.b : c.a;
      const float* q = swapped ? c.a : c.b;
      int flag = -1;
      toucseg(p[0], p[1], p[2], p[3], q[0], q[1], q[2], q[3], c.tol, flag);
      EXPECT_EQ(flag, c.flag) << c.what << (swapped ? " (swapped)" : "");
    }
  }
}

std::vector<std::pair<float, float>> band_points(float r, const float s[4], const float t[4]) {
  int n = -1;
  float x[8], y[8];
  raccseg(r, s[0], s[1], s[2], s[3], t[0], t[1], t[2], t[3], n, x, y);
  std::vector<std::pair<float, float>> out;
  for (int i = 0; i < n; ++i) out.emplace_back(x[i], y[i]);
  return out;
}

TEST(Intersect, RaccsegMeetsTheBandOutline) {
  // With r = 1, the line x = 3.5 passes 0.5 from the end (3, 0), which gives y = ±sqrt(1 - 0.25) =
  // ±0.8660254; x = 4.5 is 1.5 away and gives nothing. The line y = 0.5 crosses the band's two
  // ends at x = 3 and -3, then adds -3 ± 0.866 and 3 ± 0.866, six points in all.
  const float t[4] = {-3, 0, 3, 0};
  using P = std::vector<std::pair<float, float>>;
  struct Case {
    const char* what;
    float s[4];
    P expect;
  } cases[] = {
      {"vertical across the sides", {0, -5, 0, 5}, P{{0, 1}, {0, -1}}},
      {"vertical by a round end", {3.5f, -5, 3.5f, 5}, P{{3.5f, 0.8660254f}, {3.5f, -0.8660254f}}},
      {"vertical just outside", {4.5f, -5, 4.5f, 5}, P{}},
      {"horizontal inside the band", {-5, 0.5f, 5, 0.5f},
       P{{3.0f, 0.5f}, {-3.0f, 0.5f}, {-2.1339746f, 0.5f}, {-3.8660254f, 0.5f},
         {3.8660254f, 0.5f}, {2.1339746f, 0.5f}}},
      {"oblique", {0, -5, 1, 5}, P{}},
      {"above the band", {0.5f, 2, 0.5f, 3}, P{}},
  };
  for (const auto& c : cases) {
    const P got = band_points(1.0f, c.s, t);
    // A wrong count has to end the test here, because the loop below indexes both lists by the
    // same i.
    ASSERT_EQ(got.size(), c.expect.size()) << c.what;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].first, c.expect[i].first, 1e-5f) << c.what << " " << i;
      EXPECT_NEAR(got[i].second, c.expect[i].second, 1e-5f) << c.what << " " << i;
    }
  }
  // The round end is output even where it lies outside S.
  const float s[4] = {3.5f, 5, 3.5f, 6};
  // The two points have y = ±0.866, far below S, which starts at y = 5; a caller that needs points
  // on S must check them itself.
  EXPECT_EQ(band_points(1.0f, s, t).size(), 2u);
}

}  // namespace
}  // namespace kvl::machining
