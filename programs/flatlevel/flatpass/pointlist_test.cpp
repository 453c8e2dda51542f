/*
 * Checks the point list helpers on short lists whose indices and distances can be worked out by
 * hand. test::list builds a list from x, y pairs with B as the break value, while test::loops
 * places whole loops between breaks. Results are compared by index, so a change in where breaks
 * are written shows up here. The full-list case goes through expect_run_stop because list_full
 * does not return.
 */
#include "programs/flatlevel/flatpass/pointlist.h"

#include <gtest/gtest.h>

#include "programs/flatlevel/flatpass/test_lists.h"
#include "testing/run_stop.h"

namespace kvl::flatlevel {
namespace {

using test::B;
using test::list;
using test::points;
using test::XY;

TEST(PointList, LoopsAreTheRunsBetweenBreaks) {
  // Index 0 is a break, 1 and 2 form the first loop, 3 and 4 are adjacent breaks that yield no
  // loop, and 5 to 7 form the second.
  const PointList l = list({{B, B}, {0, 0}, {1, 0}, {B, B}, {B, B}, {5, 5}, {95000, 3}, {7, 7}});
  const std::vector<LoopRange> loops = loops_of(l);
  ASSERT_EQ(loops.size(), 2u);  // 95000 is a point: breaks start at 99990
  EXPECT_EQ(loops[0].first, 1);
  EXPECT_EQ(loops[0].last, 2);
  EXPECT_EQ(loops[1].first, 5);
  EXPECT_EQ(loops[1].last, 7);
  EXPECT_EQ(l.points(), 5);
  EXPECT_TRUE(loops_of(list({{B, B}})).empty());
}

TEST(PointList, AFullListStopsTheRunBeforeItsCapacityIsPassed) {
  PointList l;
  for (int i = 0; i < kListCapacity; ++i) ASSERT_TRUE(l.try_add(0, static_cast<float>(i)));
  EXPECT_FALSE(l.try_add(1, 1));
  EXPECT_EQ(l.size(), kListCapacity);
  const testing::TraceJob job;
  // The list is still exactly at capacity after the refused try_add, so this one add() has to stop
  // the run.
  testing::expect_run_stop(job, [&] { l.add(1, 1); }, "nb > 20000 !");
}

TEST(PointList, CpbclCopiesALoopWithABreak) {
  const PointList l = list({{B, B}, {1, 2}, {3, 4}, {B, B}});
  PointList out = list({{9, 9}});
  cpbcl(l, loops_of(l)[0], out);
  EXPECT_EQ(points(out), (std::vector<XY>{{9, 9}, {1, 2}, {3, 4}, {B, B}}));
}

TEST(PointList, DistbclWalksToTwoPointsBeforeTheEndAndStopsBelowTheLimit) {
  // A single segment makes the distance simply the height above y = 0 for points with x in 0..10.
  // The point (-3, 4) has no foot on it and is measured to (0, 0), giving 5.
  const PointList loop = list({{0, 0}, {10, 0}});  // the segment y = 0, x 0..10
  struct Case {
    const char* what;
    PointList pts;
    int first;
    float limit;
    float want;
  };
  // In the limit case the first point, at distance 2, is already below 3, so the walk returns 2
  // and never sees the closer points at 1 and 0.5.
  const Case cases[] = {
      {"nearest walked point", list({{5, 3}, {5, 2}, {5, 9}, {5, 9}}), 0, 0.0f, 2.0f},
      {"the last two points are not walked", list({{5, 3}, {5, 9}, {5, 1}, {5, 1}}), 0, 0.0f, 3.0f},
      {"from the index given", list({{5, 1}, {5, 4}, {5, 6}, {5, 9}, {5, 9}}), 1, 0.0f, 4.0f},
      {"off the segment: its start", list({{-3, 4}, {-3, 4}, {0, 0}, {0, 0}}), 0, 0.0f, 5.0f},
      {"stops below the limit", list({{5, 2}, {5, 1}, {5, 0.5f}, {9, 9}, {9, 9}}), 0, 3.0f, 2.0f},
      {"nothing walked", list({{5, 5}, {5, 5}}), 0, 0.0f, 1.0e7f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(distbcl(c.pts, c.first, loop, c.limit), c.want) << c.what;
}

TEST(PointList, FusbclJoinsThePassFirstLoopAndTheRing) {
  // The first loop runs on past breaks until it holds more than 3 points.
  const PointList pass = list({{B, B}, {1, 1}, {2, 2}, {B, B}, {3, 3}, {4, 4}, {B, B}, {8, 8}, {B, B}});
  // The ring carries no break at its start or end, so the one before (5, 5) and the last one
  // expected come from fusbcl. (8, 8) is dropped because the break before it follows four points.
  const PointList ring = list({{5, 5}, {6, 6}, {B, B}, {7, 7}});
  PointList out;
  fusbcl(pass, ring, out);
  EXPECT_EQ(points(out), (std::vector<XY>{{B, B}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {B, B}, {5, 5}, {6, 6}, {B, B},
                                          {7, 7}, {B, B}}));
}

TEST(PointList, TabbclAndChbclFindTheLoopAndItsSense) {
  // The leading break is index 0 and a rectangle takes five entries with its repeated corner, so
  // the loops lie at 1..5 and 7..11 with a break at 6.
  const PointList l = test::loops({test::rect(0, 0, 10, 10), test::rect(3, 3, 6, 6, false), {}});
  std::vector<LoopEntry> table;
  tabbcl(l, table);
  ASSERT_EQ(table.size(), 2u);  // the empty loop has no entry
  EXPECT_EQ(table[0].first, 1);
  EXPECT_EQ(table[0].last, 5);
  EXPECT_EQ(table[0].sense, 1);
  EXPECT_EQ(table[1].first, 7);
  EXPECT_EQ(table[1].last, 11);
  EXPECT_EQ(table[1].sense, -1);
  struct Case {
    int index, sense, first, last;
  };
  // Index 6 is the break between the loops and 40 lies past the list; both must give the defaults.
  for (const Case& c : {Case{1, 1, 1, 5}, Case{5, 1, 1, 5}, Case{9, -1, 7, 11}, Case{6, 1, -1, -1}, Case{40, 1, -1, -1}}) {
    // Zeros differ from the defaults 1, -1, -1, so a lookup that wrote nothing would be noticed.
    int sense = 0, first = 0, last = 0;
    chbcl(table, c.index, sense, first, last);
    EXPECT_EQ(sense, c.sense) << c.index;
    EXPECT_EQ(first, c.first) << c.index;
    EXPECT_EQ(last, c.last) << c.index;
  }
}

TEST(PointList, CpointAndDimbox) {
  LastPoint last;
  EXPECT_EQ(last.x, 100000.0f);
  cpoint(3, 4, last);
  EXPECT_EQ(last.x, 3.0f);
  EXPECT_EQ(last.y, 4.0f);

  struct Case {
    PointList l;
    float w, h;
  };
  // In the first list x runs from -1 to 4 and y from 2 to 8, hence 5 by 6. In the second, the y of
  // 50 is skipped along with its x of 95000.
  const Case cases[] = {
      {list({{1, 2}, {4, 8}, {B, B}, {-1, 3}}), 5, 6},
      {list({{1, 2}, {95000, 50}, {4, 8}}), 3, 6},  // x of 90000 and above is left out
      {list({{B, B}}), -2.0e7f, -2.0e7f},
  };
  for (const Case& c : cases) {
    float w = 0, h = 0;
    dimbox(c.l, w, h);
    EXPECT_FLOAT_EQ(w, c.w);
    EXPECT_FLOAT_EQ(h, c.h);
  }
}

}  // namespace
}  // namespace kvl::flatlevel
