#include "programs/contprep/ctpinter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "programs/contprep/test_job.h"

namespace kvl::contprep {
namespace {

// pl.tmp's records: the marker and the points, both with third word 0.
Record mark() { return {99999.0f, 99999.0f, 0.0f}; }
Record p(float x, float y) { return {x, y, 0.0f}; }

// The square from (x, y) of the side as pl.tmp points.
std::vector<Record> sq(float x, float y, float side) { return square(x, y, side, 0.0f); }

class BridgeTest : public ContprepTest {
 protected:
  // The store read from a zone file made of the contours.
  ContourStore store_of(const std::vector<std::vector<Record>>& contours) {
    std::vector<Record> records;
    for (const auto& c : contours) {
      records.push_back(brk());
      records.insert(records.end(), c.begin(), c.end());
    }
    job.zone(1, 1, records);
    ContourStore store;
    EXPECT_TRUE(load_contours("$TMP/pm1.1", store).is_done());
    return store;
  }
  int bridge(const ContourStore& store, float d, PairScan scan = PairScan::near_boxes) {
    int merged = -1;
    ctpinter(store, d, merged, scan);
    EXPECT_FALSE(job.has_tmp("inter.tmp")) << "the feet are deleted";
    return merged;
  }
  std::string polylines() const { return job.get_tmp("pl.tmp"); }
};

TEST_F(BridgeTest, OneContourComesOutUnchangedBetweenTheMarkers) {
  const ContourStore store = store_of({sq(0, 0, 10)});
  EXPECT_EQ(bridge(store, 1.0f), 0);
  expect_records(polylines(), join({{mark()}, sq(0, 0, 10), {mark()}}), "pl.tmp");
}

TEST_F(BridgeTest, ContoursFartherApartThanTwiceTheDistanceStayApart) {
  // 2.5 apart with d = 1.2: just beyond 2 d.
  const ContourStore store = store_of({sq(0, 0, 10), sq(12.5f, 0, 10)});
  for (const PairScan scan : {PairScan::all, PairScan::near_boxes}) {
    EXPECT_EQ(bridge(store, 1.2f, scan), 0);
    expect_records(polylines(), join({{mark()}, sq(0, 0, 10), {mark()}, sq(12.5f, 0, 10), {mark()}}), "pl.tmp");
  }
}

TEST_F(BridgeTest, AFootInsideASegmentOfTheEarlierContourIsTheBridge) {
  // The small square stands 1 above the top edge (10, 10)-(0, 10). Its
  // points (4, 11), (6, 11) and again (4, 11) are all 1 from the edge: the
  // last of them wins, and the bridge leaves from the foot (4, 10).
  const ContourStore store = store_of({sq(0, 0, 10), sq(4, 11, 2)});
  EXPECT_EQ(bridge(store, 1.0f), 1);
  expect_records(polylines(),
                 {mark(), p(0, 0), p(10, 0), p(10, 10), p(4, 10), p(4, 11), p(4, 11), p(6, 11), p(6, 13), p(4, 13),
                  p(4, 11), p(4, 10), p(0, 10), p(0, 0), mark()},
                 "pl.tmp");
}

TEST_F(BridgeTest, WithoutAFootTheBridgeLeavesFromTheSegmentStartWhichComesTwice) {
  // The small square sits off the corner (10, 10): its corner (11, 11) is
  // nearest to the segment start (10, 10), with no foot on any segment.
  const ContourStore store = store_of({sq(0, 0, 10), sq(11, 11, 2)});
  EXPECT_EQ(bridge(store, 1.0f), 1);
  expect_records(polylines(),
                 {mark(), p(0, 0), p(10, 0), p(10, 10), p(11, 11), p(11, 11), p(13, 11), p(13, 13), p(11, 13),
                  p(11, 11), p(10, 10), p(0, 10), p(0, 0), mark()},
                 "pl.tmp");
}

TEST_F(BridgeTest, EachContourTakesOnePartnerPerCallTheLastAmongEqualDistances) {
  // Contours 2 (right) and 3 (above) both lie 1 from contour 1: the first
  // call merges 1 with 3, the later of the two, and leaves 2 alone; the
  // second call merges the result with 2; the third merges nothing.
  ContourStore store = store_of({sq(0, 0, 10), sq(11, 2, 2), sq(4, 11, 2)});
  EXPECT_EQ(bridge(store, 1.0f), 1);
  const std::vector<Record> first = {p(0, 0),  p(10, 0), p(10, 10), p(4, 10), p(4, 11), p(4, 11), p(6, 11),
                                     p(6, 13), p(4, 13), p(4, 11),  p(4, 10), p(0, 10), p(0, 0)};
  expect_records(polylines(), join({{mark()}, first, {mark()}, sq(11, 2, 2), {mark()}}), "first call");

  ASSERT_TRUE(load_contours("$TMP/pl.tmp", store).is_done());
  ASSERT_EQ(store.count(), 2);
  EXPECT_EQ(bridge(store, 1.0f), 1);
  std::vector<Record> second = {mark(), p(0, 0), p(10, 0), p(10, 2), p(11, 2)};
  second.insert(second.end(), {p(11, 2), p(13, 2), p(13, 4), p(11, 4), p(11, 2), p(10, 2)});
  second.insert(second.end(), first.begin() + 2, first.end());
  second.push_back(mark());
  expect_records(polylines(), second, "second call");

  ASSERT_TRUE(load_contours("$TMP/pl.tmp", store).is_done());
  ASSERT_EQ(store.count(), 1);
  EXPECT_EQ(bridge(store, 1.0f), 0);
}

TEST_F(BridgeTest, APartnerMustComeWithinTwiceTheDistanceBoundsIncluded) {
  // 2 apart: merged with d = 1 (2 d = 2), not with d = 0.999; a distance of
  // 0 or less merges only touching contours.
  const ContourStore store = store_of({sq(0, 0, 10), sq(12, 0, 10)});
  EXPECT_EQ(bridge(store, 1.0f), 1);
  EXPECT_EQ(bridge(store, 0.999f), 0);
  EXPECT_EQ(bridge(store, 0.0f), 0);
  EXPECT_EQ(bridge(store, -5.0f), 0);
  const ContourStore touching = store_of({sq(0, 0, 10), sq(10, 0, 10)});
  EXPECT_EQ(bridge(touching, 0.0f), 1);
}

TEST_F(BridgeTest, AContourOfOnePointIsNeverTheStartOfABridgeButCanBeAPartner) {
  // Contour 1 takes the point 4, 1 to its right. Contour 2 is one point
  // with no segment, so its pair with contour 3, 1 away, has no approach
  // and is never merged, whatever the distance.
  const ContourStore store = store_of({sq(0, 0, 10), {p(30, 5)}, {p(31, 5)}, {p(11, 5)}});
  ASSERT_EQ(store.count(), 4);
  EXPECT_EQ(bridge(store, 1000000.0f), 1);
  expect_records(polylines(),
                 {mark(), p(0, 0), p(10, 0), p(10, 5), p(11, 5), p(11, 5), p(10, 5), p(10, 10), p(0, 10), p(0, 0),
                  mark(), p(30, 5), mark(), p(31, 5), mark()},
                 "pl.tmp");
}

// Random layouts: circles of 12 to 40 points (or up to 160), near and far,
// some far from the origin.
std::vector<std::vector<Record>> random_layout(std::mt19937& rng, float origin, int most_points = 40) {
  std::uniform_real_distribution<float> pos(0.0f, 60.0f), radius(0.5f, 4.0f);
  std::uniform_int_distribution<int> points(12, most_points), count(2, 14);
  std::vector<std::vector<Record>> contours;
  const int n = count(rng);
  for (int k = 0; k < n; ++k) {
    const float cx = origin + pos(rng), cy = origin + pos(rng), r = radius(rng);
    const int m = points(rng);
    std::vector<Record> c;
    for (int i = 0; i <= m; ++i) {
      const double a = 2.0 * 3.14159265358979 * (i % m) / m;
      c.push_back(p(cx + r * static_cast<float>(std::cos(a)), cy + r * static_cast<float>(std::sin(a))));
    }
    contours.push_back(c);
  }
  return contours;
}

// Squares on a grid of whole numbers, each edge cut into unit steps, 1 to 3
// apart: many exactly equal distances.
std::vector<std::vector<Record>> grid_layout(std::mt19937& rng) {
  std::uniform_int_distribution<int> side(2, 6), gap(1, 3), count(2, 5);
  std::vector<std::vector<Record>> contours;
  const int rows = count(rng), cols = count(rng);
  int y = 0;
  for (int r = 0; r < rows; ++r) {
    int x = 0, tallest = 0;
    for (int c = 0; c < cols; ++c) {
      const int a = side(rng);
      std::vector<Record> sq;
      for (int t = 0; t < a; ++t) sq.push_back(p(float(x + t), float(y)));
      for (int t = 0; t < a; ++t) sq.push_back(p(float(x + a), float(y + t)));
      for (int t = 0; t < a; ++t) sq.push_back(p(float(x + a - t), float(y + a)));
      for (int t = 0; t <= a; ++t) sq.push_back(p(float(x), float(y + a - t)));
      contours.push_back(sq);
      x += a + gap(rng);
      tallest = std::max(tallest, a);
    }
    y += tallest + gap(rng);
  }
  return contours;
}

TEST_F(BridgeTest, SkippingFarBoxesGivesTheSamePolylinesAsScanningEveryPair) {
  std::mt19937 rng(20240607);
  int merging = 0;
  for (int round = 0; round < 90; ++round) {
    const float origin = round % 3 == 0 ? 0.0f : (round % 3 == 1 ? -3000.0f : 50000.0f);
    const ContourStore store =
        store_of(round >= 60 ? grid_layout(rng) : random_layout(rng, origin, round % 2 == 0 ? 40 : 160));
    const float d = round >= 60 ? 0.5f * static_cast<float>(1 + round % 3)
                                : std::uniform_real_distribution<float>(0.2f, 3.0f)(rng);
    ContourStore all = store, near = store;
    for (int call = 0; call < 20; ++call) {
      const int merged_all = bridge(all, d, PairScan::all);
      const std::string reference = polylines();
      const int merged_near = bridge(near, d, PairScan::near_boxes);
      ASSERT_EQ(polylines(), reference) << "round " << round << " call " << call;
      ASSERT_EQ(merged_near, merged_all);
      if (merged_all == 0) break;
      merging += call == 0 ? 1 : 0;
      ASSERT_TRUE(load_contours("$TMP/pl.tmp", all).is_done());
      near = all;
    }
  }
  EXPECT_GT(merging, 40) << "layouts that merge";
}

class FootLookupTest : public ContprepTest {};

TEST_F(FootLookupTest, FindsPairsAheadAndBehindAndTellsAMissingOne) {
  job.put_records("inter.tmp", {{1, 2, 0.5f, 1.5f}, {1, 4, 2.5f, 3.5f}, {3, 4, 4.5f, 5.5f}});
  FootLookup lookup;
  float x = 0.0f, y = 0.0f;
  ASSERT_TRUE(lookup.find(1, 4, x, y));
  EXPECT_EQ(x, 2.5f);
  EXPECT_EQ(y, 3.5f);
  ASSERT_TRUE(lookup.find(3, 4, x, y));
  EXPECT_EQ(x, 4.5f);
  ASSERT_TRUE(lookup.find(1, 2, x, y)) << "behind the last search";
  EXPECT_EQ(y, 1.5f);
  ASSERT_TRUE(lookup.find(1, 2, x, y)) << "the same pair again";
  EXPECT_FALSE(lookup.find(2, 3, x, y));
  ASSERT_TRUE(lookup.find(3, 4, x, y)) << "after a miss";
  lookup.close();

  job.put_tmp("inter.tmp", testing::framed_file({{1, 2, 0.5f, 1.5f}}).substr(0, 10));
  EXPECT_FALSE(lookup.find(1, 2, x, y)) << "a damaged file";
  job.put_tmp("inter.tmp", testing::framed_file({{1, 2, 0.5f}}));
  EXPECT_FALSE(lookup.find(1, 2, x, y)) << "a record too short";
}

}  // namespace
}  // namespace kvl::contprep
