// The loops of one level: joining curves into rings, duplicates, the order
// of outer loops and holes, the undercut test and its texts.
#include "programs/flatlevel/trsurf.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace kvl::flatlevel {
namespace {

constexpr float B = kBreak;
using Entries = std::vector<std::pair<float, float>>;

Entries entries_of(const LoopList& l) {
  Entries out;
  for (std::size_t i = 0; i < l.size(); ++i) out.emplace_back(l.x[i], l.y[i]);
  return out;
}

std::vector<std::pair<float, float>> points_of(const Ring& r) {
  std::vector<std::pair<float, float>> out;
  for (const Point2& p : r) out.emplace_back(p.x, p.y);
  return out;
}

struct JoinCase {
  const char* what;
  std::vector<Curve> curves;
  std::vector<std::vector<std::pair<float, float>>> rings;
};

TEST(Trsurf, CurvesAreJoinedEndToEndIntoRings) {
  const std::vector<JoinCase> cases = {
      {"a closed curve is one ring without its repeated point",
       {{{0, 0}, {1, 0}, {1, 1}, {0, 0}}},
       {{{0, 0}, {1, 0}, {1, 1}}}},
      {"the nearest end continues the chain, a curve met by its last point taken reversed",
       {{{0, 0}, {2, 0}}, {{0, 2}, {0, 0.03f}}, {{2, 0.02f}, {2, 2}, {0, 2}}},
       {{{0, 0}, {2, 0}, {2, 0.02f}, {2, 2}, {0, 2}, {0, 0.03f}}}},
      {"an end more than 0.05 away does not join; an open chain is closed by its closing segment",
       {{{0, 0}, {2, 0}, {2, 2}}, {{2.06f, 2}, {0, 2}}},
       {{{0, 0}, {2, 0}, {2, 2}}, {{2.06f, 2}, {0, 2}}}},
      {"a chain back within 0.05 of its start ends there",
       {{{0, 0}, {2, 0}, {2, 2}, {0.04f, 0}}, {{0.04f, 0}, {5, 5}}},
       {{{0, 0}, {2, 0}, {2, 2}, {0.04f, 0}}, {{0.04f, 0}, {5, 5}}}},
  };
  for (const JoinCase& c : cases) {
    const std::vector<Ring> rings = join_curves(c.curves);
    std::vector<std::vector<std::pair<float, float>>> got;
    for (const Ring& r : rings) got.push_back(points_of(r));
    EXPECT_EQ(got, c.rings) << c.what;
  }
}

LevelSet set_of(const std::vector<std::pair<float, Curve>>& contours) {
  LevelSet s;
  for (const auto& [entity, curve] : contours) {
    for (const Point2& p : curve) s.x.push_back(p.x), s.y.push_back(p.y);
    s.ends.push_back(s.point_count());
    s.entity.push_back(entity);
  }
  return s;
}

FlatContours no_references() {
  FlatContours m;
  m.references.assign(kReferenceEntities, Reference{});
  return m;
}

TEST(Trsurf, OuterLoopsTurnOneWayHolesTheOtherAndDuplicatesGo) {
  // Entity 10: its outer loop clockwise, a hole anticlockwise; entity 11 the
  // same outer loop again (a duplicate: within 0.01 of it); entity 12 a
  // separate square, given in pieces.
  const LevelSet set = set_of({{10.0f, {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}},
                               {12.0f, {{20, 0}, {25, 0}}},
                               {10.0f, {{2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}}},
                               {11.0f, {{0.005f, 0}, {10, 0}, {10, 10}, {0, 10}, {0.005f, 0}}},
                               {12.004f, {{25, 5}, {20, 5}, {20, 0}}},
                               {12.0f, {{25, 0}, {25, 5}}}});
  LoopList loops;
  trsurf(3, set, 0.0f, no_references(), loops);
  EXPECT_EQ(entries_of(loops), (Entries{{B, 10}, {0, 0},  {10, 0}, {10, 10}, {0, 10}, {0, 0},  {B, 10}, {2, 2},
                                        {2, 4},  {4, 4},  {4, 2},  {2, 2},   {B, 12}, {20, 0}, {25, 0}, {25, 5},
                                        {20, 5}, {20, 0}, {B, B}}));
}

TEST(Trsurf, ANonEmptyResultEndsWithTheEndBreakAnEmptyOneIsEmpty) {
  LoopList loops;
  trsurf(3, LevelSet{}, 0.0f, no_references(), loops);
  EXPECT_TRUE(loops.empty());
}

TEST(Trsurf, UndercutNeedsTheReferenceAndItsFourNeighboursInsideAndOneAbove) {
  LoopList square;
  square.push_break(10);
  for (const auto& [x, y] : Entries{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}) square.push(x, y);
  struct Case {
    float x, y, z;
    int result;
  };
  for (const Case& c : {Case{5, 5, 1.0f, 1}, Case{5, 5, 0.99f, 0}, Case{1.5f, 5, 3, 1}, Case{0.5f, 5, 3, 0},
                        Case{5, 9.5f, 3, 0}, Case{B, 5, 3, 0}}) {
    FlatContours m = no_references();
    m.references[20] = {c.x, c.y, c.z};
    m.referenced = {20};
    m.last_entity = 30;
    EXPECT_EQ(tstcdp(square, 0.0f, m), c.result) << c.x << " " << c.y << " " << c.z;
  }
  // A reference past the walk's last entity is not looked at.
  FlatContours m = no_references();
  m.references[20] = {5, 5, 3};
  m.referenced = {20};
  m.last_entity = 19;
  EXPECT_EQ(tstcdp(square, 0.0f, m), 0);
}

TEST(Trsurf, APendingReferenceIsFoundOnlyWhenAFaceItMayLieInIsTested) {
  // Entity 20's reference is pending: its points, a 4 x 4 square at 3 above
  // the level, centred on (5, 5).
  FlatContours m = no_references();
  ReferenceSource src;
  for (const auto& [x, y] : Entries{{3, 3}, {7, 3}, {7, 7}, {3, 7}, {3, 3}}) {
    src.x.push_back(x), src.y.push_back(y);
    src.box.grow(x, y);
  }
  src.ends = {5};
  m.references[20].z = 3.0f;
  m.references[20].source = 0;
  m.sources.push_back(src);
  m.referenced = {20};
  m.last_entity = 30;
  const auto square = [](float x0, float y0, float side) {
    LoopList l;
    l.push_break(10);
    for (const auto& [x, y] : Entries{{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}, {x0, y0}})
      l.push(x, y);
    return l;
  };
  // A face clear of the source box: no undercut, the point still pending.
  EXPECT_EQ(tstcdp(square(20, 0, 10), 0.0f, m), 0);
  EXPECT_EQ(m.references[20].source, 0);
  // A face under it: the point is found, inside the square, and kept.
  EXPECT_EQ(tstcdp(square(0, 0, 10), 0.0f, m), 1);
  const Reference& r = m.references[20];
  EXPECT_EQ(r.source, -1);
  EXPECT_TRUE(r.x > 3 && r.x < 7 && r.y > 3 && r.y < 7) << r.x << " " << r.y;
  EXPECT_EQ(r.z, 3.0f);
  EXPECT_EQ(tstcdp(square(0, 0, 10), 2.5f, m), 0);  // not 1.0 above this level
}

TEST(Trsurf, TheUndercutTextsAreFortyCharacterRecords) {
  EXPECT_EQ(undercut_texts(12),
            (std::vector<std::string>{"  Undercut surface found #num    12     ", "No toolpath on the surface #num    12   "}));
}

}  // namespace
}  // namespace kvl::flatlevel
