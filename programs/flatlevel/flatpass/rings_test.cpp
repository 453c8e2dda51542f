#include "programs/flatlevel/flatpass/rings.h"

#include <gtest/gtest.h>

#include <cmath>

#include "programs/flatlevel/flatpass/heights.h"
#include "programs/flatlevel/flatpass/test_lists.h"
#include "testing/flat_heights.h"
#include "testing/run_stop.h"

namespace kvl::flatlevel {
namespace {

using test::B;
using test::loops;
using test::rect;
using test::XY;

// The box of the points of the list.
struct Extent {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};
Extent extent(const PointList& l) {
  Extent e;
  for (int i = 0; i < l.size(); ++i) {
    if (!l.is_point(i)) continue;
    e.x0 = std::min(e.x0, l.px(i)), e.x1 = std::max(e.x1, l.px(i));
    e.y0 = std::min(e.y0, l.py(i)), e.y1 = std::max(e.y1, l.py(i));
  }
  return e;
}

TEST(Decbcl, ASquareOffsetInwardAndAHoleOutward) {
  PointList out;
  int status = -1;
  decbcl(false, 1.0f, loops({rect(0, 0, 10, 10)}), out, status);
  ASSERT_EQ(status, kDecbclOk);
  const Extent e = extent(out);
  EXPECT_NEAR(e.x0, 1, 1e-4f);
  EXPECT_NEAR(e.x1, 9, 1e-4f);
  EXPECT_NEAR(e.y0, 1, 1e-4f);
  EXPECT_NEAR(e.y1, 9, 1e-4f);
  EXPECT_EQ(out.px(out.size() - 1), B);

  // With a clockwise hole 4..6: the hole grows to 3..7.
  decbcl(false, 1.0f, loops({rect(0, 0, 20, 20), rect(4, 4, 6, 6, false)}), out, status);
  ASSERT_EQ(status, kDecbclOk);
  const std::vector<LoopRange> ls = loops_of(out);
  ASSERT_EQ(ls.size(), 2u);
  PointList hole;
  cpbcl(out, ls[1], hole);
  const Extent h = extent(hole);
  EXPECT_NEAR(h.x0, 3, 1e-3f);
  EXPECT_NEAR(h.x1, 7, 1e-3f);
}

TEST(Decbcl, GapsAndVanishingLoops) {
  struct Case {
    const char* what;
    std::vector<XY> loop;
    float d;
    int status;
    bool empty;
  };
  const Case cases[] = {
      {"open by 0.1: closed", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0.1f}}, 1.0f, kDecbclOk, false},
      {"open by 0.2: fails", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0.2f}}, 1.0f, kDecbclFailed, true},
      {"offset past its middle: empty", rect(0, 0, 10, 10), 6.0f, kDecbclOk, true},
  };
  for (const Case& c : cases) {
    PointList out;
    int status = -1;
    decbcl(false, c.d, loops({c.loop}), out, status);
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(out.points() == 0, c.empty) << c.what;
  }
}

TEST(Decbcl, MergeModeKeepsTheOuterLoopAndDropsIslandsWithinTwiceTheDistance) {
  // An island 1.5 from the outer loop (within d .. 2 d for d = 1) is
  // dropped; one 5 away is offset outward.
  const PointList in = loops({rect(0, 0, 30, 30), rect(1.5f, 10, 4, 14, false), rect(12, 12, 16, 16, false)});
  PointList out;
  int status = -1;
  decbcl(true, 1.0f, in, out, status);
  ASSERT_EQ(status, kDecbclOk);
  const std::vector<LoopRange> ls = loops_of(out);
  ASSERT_EQ(ls.size(), 2u) << ::testing::PrintToString(test::points(out));
  PointList first, second;
  cpbcl(out, ls[0], first);
  cpbcl(out, ls[1], second);
  const Extent a = extent(first), b = extent(second);
  EXPECT_EQ(a.x0, 0.0f);  // copied unchanged
  EXPECT_EQ(a.x1, 30.0f);
  EXPECT_NEAR(b.x0, 11, 1e-3f);
  EXPECT_NEAR(b.x1, 17, 1e-3f);
}

// The pieces of a gathered table, as point lists.
std::vector<std::vector<XY>> piece_points(const OffsetPieces& p) {
  std::vector<std::vector<XY>> out;
  for (int k = 0; k < static_cast<int>(p.ends.size()); ++k) {
    out.emplace_back();
    for (int i = p.start(k); i < p.ends[static_cast<std::size_t>(k)]; ++i)
      out.back().push_back({p.x[static_cast<std::size_t>(i)], p.y[static_cast<std::size_t>(i)]});
  }
  return out;
}

TEST(Decbcl, ConsecutiveOffsetPiecesAreCutWhereTheirEndsCross) {
  // The first piece ends on y = 10 going left, from (10, 10); the second
  // starts on x = 5 going down: they cross at (5, 10). P is that crossing.
  const std::vector<XY> first = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const std::vector<XY> second = {{5, 12}, {5, 6}, {8, 6}, {8, 12}};
  const XY P = {5, 10};
  struct Case {
    const char* what;
    std::vector<std::vector<XY>> offsets;  // decalcon's contours, in order
    bool copy_first;                       // the first contour is the merge mode's copy
    std::vector<std::vector<XY>> pieces;
  };
  const Case cases[] = {
      {"crossing ends: both cut there",
       {first, second},
       false,
       {{{0, 0}, {10, 0}, {10, 10}, P}, {P, {5, 6}, {8, 6}, {8, 12}}}},
      {"crossing 0.0005 from the first's last point: kept",
       {{{0, 0}, {10, 0}, {10, 10}, {5.0005f, 10}}, second},
       false,
       {{{0, 0}, {10, 0}, {10, 10}, {5.0005f, 10}}, second}},
      {"crossing 0.0005 from the second's first point: kept",
       {first, {{5, 10.0005f}, {5, 6}, {8, 6}, {8, 12}}},
       false,
       {first, {{5, 10.0005f}, {5, 6}, {8, 6}, {8, 12}}}},
      {"crossing 0.01 from the second's first point: cut",
       {first, {{5, 10.01f}, {5, 6}, {8, 6}, {8, 12}}},
       false,
       {{{0, 0}, {10, 0}, {10, 10}, P}, {P, {5, 6}, {8, 6}, {8, 12}}}},
      {"first piece of 3 points: kept", {{{10, 0}, {10, 10}, {0, 10}}, second}, false, {{{10, 0}, {10, 10}, {0, 10}}, second}},
      {"second piece of 3 points: kept", {first, {{5, 12}, {5, 6}, {8, 6}}}, false, {first, {{5, 12}, {5, 6}, {8, 6}}}},
      {"ends apart: kept",
       {first, {{5, 20}, {5, 14}, {8, 14}, {8, 20}}},
       false,
       {first, {{5, 20}, {5, 14}, {8, 14}, {8, 20}}}},
      {"the copy is never cut", {first, second}, true, {first, second}},
      {"a piece's own closing loop is not cut",
       {{{2, 0}, {10, 0}, {10, 10}, {5, 10}, {5, -2}, {2, 0}}},
       false,
       {{{2, 0}, {10, 0}, {10, 10}, {5, 10}, {5, -2}, {2, 0}}}},
  };
  for (const Case& c : cases) {
    OffsetPieces p;
    std::size_t k = 0;
    if (c.copy_first) {
      p.copy = 0;
      for (const XY& q : c.offsets[0]) p.x.push_back(q.x), p.y.push_back(q.y);
      p.ends.push_back(p.points());
      k = 1;
    }
    // decalcon's output of the rest: each contour followed by a break.
    std::vector<float> xo, yo;
    for (; k < c.offsets.size(); ++k) {
      for (const XY& q : c.offsets[k]) xo.push_back(q.x), yo.push_back(q.y);
      xo.push_back(B), yo.push_back(B);
    }
    ASSERT_TRUE(add_offset_pieces(static_cast<int>(xo.size()), xo.data(), yo.data(), p)) << c.what;
    EXPECT_EQ(piece_points(p), c.pieces) << c.what;
  }
}

TEST(Decbcl, ASecondFailureStopsTheRun) {
  const testing::TraceJob job;
  const PointList open = loops({{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 1}}});
  testing::expect_run_stop(
      job, [&] {
        PointList out;
        decbcl_or_stop(false, 1.0f, open, out);
      },
      "decbcl failed !");
}

TEST(Trbcl, SunkenIslandsGoLastWithTheirOwnRing) {
  // A flat face at 5 with a pocket (an island whose inside is lower) and a
  // boss (an island standing higher).
  // The field takes the highest region at a place, so the face is made of
  // regions round the pocket, which holds no part.
  testing::FlatHeights field;
  field.rectangle(0, 0, 40, 20, 5.0f);
  field.rectangle(0, 30, 40, 40, 5.0f);
  field.rectangle(0, 20, 20, 30, 5.0f);
  field.rectangle(30, 20, 40, 30, 5.0f);
  field.rectangle(5, 5, 8, 8, 9.0f);
  HeightsScope scope(field);
  const PointList in =
      loops({rect(0, 0, 40, 40), rect(20, 20, 30, 30, false), rect(5, 5, 8, 8, false)});
  PointList out;
  int outer = 0, outer_end = 0, count = 0;
  trbcl(in, 5.0f, 2.0f, out, outer, outer_end, count);
  EXPECT_EQ(outer, 2);
  EXPECT_EQ(count, out.size());
  const std::vector<LoopRange> ls = loops_of(out);
  ASSERT_EQ(ls.size(), 4u) << ::testing::PrintToString(test::points(out));
  EXPECT_EQ(outer_end, ls[1].last + 2);
  // The outer loop and the boss first; then the pocket as it turns
  // (clockwise) and its ring, offset by o to the left of that turning: round
  // the pocket on the face, 2 from its edge.
  EXPECT_EQ(extent([&] { PointList l; cpbcl(out, ls[1], l); return l; }()).x0, 5.0f);
  PointList pocket, ring;
  cpbcl(out, ls[2], pocket);
  cpbcl(out, ls[3], ring);
  EXPECT_EQ(extent(pocket).x0, 20.0f);
  EXPECT_NEAR(extent(ring).x0, 18.0f, 1e-3f);
  EXPECT_NEAR(extent(ring).x1, 32.0f, 1e-3f);
}

}  // namespace
}  // namespace kvl::flatlevel
