/*
 * Writes small work files, loads them back and checks the cleaned contours, the stock samples and
 * the outcome of each load; a second group checks rings against contours held in memory. The
 * file-based tests go through the fixture's job, which puts the bytes under $TMP before the loader
 * opens them, so each write must come before its load. The ring checks call ctpferme twice, once
 * on plain arrays and once through a ChainIndex built from the same arrays, and expect equal
 * answers.
 */
#include "programs/contprep/ctpbrut.h"

#include <gtest/gtest.h>

#include <random>

#include "programs/contprep/test_job.h"

namespace kvl::contprep {
namespace {

using workfiles::Outcome;

Record r(float x, float y, float w) { return {x, y, w}; }

class RingReaderTest : public ContprepTest {
 protected:
  // Zone (1, 1) lands in pm1.1, the name loaded here. The outcome is checked with EXPECT because
  // gtest's ASSERT macros need a function returning void; after a failed load the caller still
  // gets c back.
  RingContours read(const std::vector<Record>& records) {
    job.zone(1, 1, records);
    RingContours c;
    const Outcome o = load_ring_contours("$TMP/pm1.1", c);
    EXPECT_TRUE(o.is_done()) << o.failure;
    return c;
  }
  static std::vector<std::vector<float>> rows(const RingContours& c) {
    std::vector<std::vector<float>> out;
    for (int i = 0; i < c.count(); ++i)
      out.push_back({c.x[static_cast<std::size_t>(i)], c.y[static_cast<std::size_t>(i)], c.w[static_cast<std::size_t>(i)]});
    return out;
  }
};

TEST_F(RingReaderTest, StraightPointsAndLoopsAreCleanedOnTheFly) {
  struct Case {
    const char* name;
    std::vector<Record> records;
    std::vector<std::vector<float>> kept;
  };
  // The two clean-ups treat w differently. A straight middle point leaves with its w, so (10, 0)
  // keeps its own 3. In the loop case the segment (10, 1)-(5, -1) crosses the first one at (7.5,
  // 0): (5, -1) overwrites the coordinates of (10, 1) but takes over that record's 3 instead of
  // its own 4. The turn that stays is 2.1 in 1000, or 0.0021, just over the limit.
  const std::vector<Case> cases = {
      {"three collinear points lose the middle one",
       {brk(7), r(0, 0, 1), r(5, 0, 2), r(10, 0, 3), r(10, 10, 4)},
       {{99999, 99999, 7}, {0, 0, 1}, {10, 0, 3}, {10, 10, 4}}},
      {"a point where the contour doubles straight back goes too",
       {r(0, 0, 1), r(10, 0, 2), r(5, 0, 3)},
       {{0, 0, 1}, {5, 0, 3}}},
      {"a small loop: the last but one takes the last point's place and keeps its w",
       {r(0, 0, 1), r(10, 0, 2), r(10, 1, 3), r(5, -1, 4)},
       {{0, 0, 1}, {10, 0, 2}, {5, -1, 3}}},
      {"a break between keeps both tests off",
       {r(0, 0, 1), r(5, 0, 2), brk(3), r(10, 0, 4), r(15, 0, 5)},
       {{0, 0, 1}, {5, 0, 2}, {99999, 99999, 3}, {10, 0, 4}, {15, 0, 5}}},
      {"a turn of 0.002 or more stays",
       {r(0, 0, 1), r(1000, 0, 2), r(2000, 2.1f, 3)},
       {{0, 0, 1}, {1000, 0, 2}, {2000, 2.1f, 3}}},
      {"w of 99999 becomes 99998, on breaks and points",
       {brk(99999), r(1, 1, 99999), r(2, 5, 0)},
       {{99999, 99999, 99998}, {1, 1, 99998}, {2, 5, 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(rows(read(c.records)), c.kept) << c.name;
}

TEST_F(RingReaderTest, TheBoxHoldsEveryPointReadEvenThoseCleanedAway) {
  // The step back from 20 to 10 removes (20, 0), yet max_x must remain 20. The break must not
  // count, or its 99999 would become the maximum.
  const RingContours c = read({brk(), r(0, 0, 0), r(20, 0, 0), r(10, 0, 0), r(10, -3, 0)});
  EXPECT_EQ(c.min_x, 0.0f);
  EXPECT_EQ(c.max_x, 20.0f);
  EXPECT_EQ(c.min_y, -3.0f);
  EXPECT_EQ(c.max_y, 0.0f);
  // With breaks alone the start values stay, leaving an inverted box whose minimum exceeds its
  // maximum.
  const RingContours none = read({brk(), brk()});
  EXPECT_EQ(none.min_x, 10000000.0f);
  EXPECT_EQ(none.max_y, -10000000.0f);
}

TEST_F(RingReaderTest, TheLimitCountsTheRecordsHeldAfterTheCleanUp) {
  std::vector<Record> zigzag;  // no three in a row straight, no loop
  for (int i = 0; i < 10000; ++i) zigzag.push_back({static_cast<float>(i), static_cast<float>(i % 2), 0.0f});
  std::vector<Record> straight_end = zigzag;
  // The last two points are (9998, 0) and (9999, 1), so (10000, 2) replaces the latter and the
  // count stays 10000. Ending on (10000, 0) instead turns back down, which keeps record 10001; a
  // break counts as a record too.
  straight_end.push_back({10000.0f, 2.0f, 0.0f});  // straight on from the last two: cleaned
  std::vector<Record> one_more = zigzag;
  one_more.push_back({10000.0f, 0.0f, 0.0f});
  std::vector<Record> break_more = zigzag;
  break_more.push_back(brk());

  // One object serves the four loads, so a load must replace the earlier contents: appending would
  // pass the limit at the second one.
  RingContours c;
  job.zone(1, 1, zigzag);
  EXPECT_TRUE(load_ring_contours("$TMP/pm1.1", c).is_done());
  job.zone(1, 1, straight_end);
  EXPECT_TRUE(load_ring_contours("$TMP/pm1.1", c).is_done());
  EXPECT_EQ(c.count(), 10000);
  job.zone(1, 1, one_more);
  EXPECT_EQ(load_ring_contours("$TMP/pm1.1", c).failure, kTooManyRecords);
  job.zone(1, 1, break_more);
  EXPECT_EQ(load_ring_contours("$TMP/pm1.1", c).failure, kTooManyRecords);
}

TEST_F(RingReaderTest, ABrokenFileIsAFailure) {
  // Record 2 has two words where a contour record needs three. A file that does not exist is
  // reported as absent, not as a failure.
  job.put_tmp("pm1.1", testing::framed_file({{0, 0, 0}, {1, 1}}));
  RingContours c;
  EXPECT_EQ(load_ring_contours("$TMP/pm1.1", c).failure, "pm1.1: record 2 cannot be read");
  EXPECT_EQ(load_ring_contours("$TMP/pm1.2", c).kind, Outcome::absent);
}

class StockReaderTest : public ContprepTest {};

TEST_F(StockReaderTest, EveryOtherSampleOfEachProfileSkippingFarSections) {
  // Counting starts anew in each profile: five samples give the 1st, 3rd and 5th, two give the
  // 1st. The section value is repeated in x for every sample kept.
  job.stock({{5.0f, {{1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}}},
             {95000.0f, {{1, 99}, {2, 99}}},
             {6.0f, {{7, 11}, {8, 12}}},
             {7.0f, {}}});
  StockSamples s;
  ASSERT_TRUE(load_stock(s).is_done());
  EXPECT_EQ(s.x, (std::vector<float>{5, 5, 5, 6}));
  EXPECT_EQ(s.y, (std::vector<float>{1, 3, 5, 7}));
  EXPECT_EQ(s.z, (std::vector<float>{10, 30, 50, 11}));
  EXPECT_TRUE(s.on());
}

TEST_F(StockReaderTest, NoSampleSwitchesTheTestOff) {
  StockSamples s;
  EXPECT_EQ(load_stock(s).kind, Outcome::absent);
  // Unlike the absent file above, these load as done and merely yield no sample: an empty file, a
  // first record with nothing after it, and a lone section at 95000.
  for (const std::string& bytes : {std::string(), testing::framed_file({{0.0f, 0}}),
                                   testing::ContprepJob::stock_bytes({{95000.0f, {{1, 1}}}})}) {
    job.put_tmp("brut.usi", bytes);
    ASSERT_TRUE(load_stock(s).is_done());
    EXPECT_FALSE(s.on());
  }
}

TEST_F(StockReaderTest, AProfileCutAtARecordEndsTheSamples) {
  // No end record after the last samples: the end of the file ends them.
  job.put_records("brut.usi", {{0.0f, 0}, {3.0f}, {1.0f, 2.0f}, {4.0f, 5.0f}, {6.0f, 7.0f}});
  StockSamples s;
  ASSERT_TRUE(load_stock(s).is_done());
  EXPECT_EQ(s.y, (std::vector<float>{1, 6}));
}

TEST_F(StockReaderTest, ABrokenFileIsAFailureNamingTheRecord) {
  // A cut inside a record is a failure, whereas a cut between records simply ends the samples.
  const std::vector<std::pair<std::string, const char*>> cases = {
      {testing::framed_file({{0.0f}}), "brut.usi: record 1 cannot be read"},
      {testing::framed_file({{0.0f, 0}, {3.0f}, {1.0f}}), "brut.usi: record 3 cannot be read"},
      {testing::framed_file({{0.0f, 0}, {3.0f}, {1.0f, 2.0f}}).substr(0, 25), "brut.usi: record 3 cannot be read"},
      {"\x4c\x82", "brut.usi: record 1 cannot be read"},
  };
  for (const auto& [bytes, text] : cases) {
    job.put_tmp("brut.usi", bytes);
    StockSamples s;
    EXPECT_EQ(load_stock(s).failure, text);
    EXPECT_FALSE(s.on());
  }
}

TEST_F(StockReaderTest, AtMost500000SamplesTheRestIsNotRead) {
  testing::StockProfile p{1.0f, {}};
  // Of these 1000002 samples every other one would give 500001, one more than the limit. The last
  // one kept has index 999998, whose y is 999998 % 50000 = 49998.
  for (int i = 0; i < 2 * kMaxStockSamples + 2; ++i) p.samples.emplace_back(static_cast<float>(i % 50000), 1.0f);
  std::string bytes = testing::ContprepJob::stock_bytes({p});
  bytes.resize(bytes.size() - 1);
  bytes += "\x07";  // a broken end that is never read
  job.put_tmp("brut.usi", bytes);
  StockSamples s;
  const Outcome o = load_stock(s);
  ASSERT_TRUE(o.is_done()) << o.failure;
  EXPECT_EQ(s.x.size(), static_cast<std::size_t>(kMaxStockSamples));
  EXPECT_EQ(s.y.back(), static_cast<float>((2 * kMaxStockSamples - 2) % 50000));
}

TEST(RingCheck, TheSecondMidpointOutsideTheContoursRejectsTheRing) {
  const std::vector<float> fx = {99999, 0, 10, 10, 0, 0}, fy = {99999, 0, 0, 10, 10, 0};
  struct Case {
    const char* name;
    std::vector<float> x, y;
    int result;
  };
  // The square spans 0 to 10. In the second case only (12, 5) lies outside, which is tolerated;
  // the third adds (12, 8.5) and is rejected. In the pen-up case, midpoints taken with 99999 would
  // fall outside and wrongly reject the ring.
  const std::vector<Case> cases = {
      {"inside", {1, 9, 9, 1, 1}, {1, 1, 9, 9, 1}, 0},
      {"one midpoint outside", {1, 12, 12, 1}, {1, 2, 8, 9}, 0},
      {"two midpoints outside", {1, 12, 12, 12, 1}, {1, 2, 8, 9, 9}, 1},
      {"pen-up points make no midpoint", {1, 12, 99999, 12, 12}, {1, 2, 99999, 8, 9}, 0},
      {"a midpoint beside the box is outside", {-1, -1, -1}, {1, 2, 3}, 1},
  };
  machining::ChainIndex index;
  index.build(static_cast<int>(fx.size()), fx.data(), fy.data());
  for (const Case& c : cases) {
    // Starting from -1, which is no valid answer, shows that each call really sets its result.
    int result = -1, indexed = -1;
    const int n = static_cast<int>(c.x.size());
    ctpferme(static_cast<int>(fx.size()), fx.data(), fy.data(), n, c.x.data(), c.y.data(), result);
    ctpferme(index, n, c.x.data(), c.y.data(), indexed);
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(indexed, c.result) << c.name << " (indexed)";
  }
}

TEST(RingCheck, TheIndexedCheckAnswersAsThePlainOne) {
  // The fixed seed repeats the same engine output on every run, though the distributions may map
  // it differently in another standard library.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coord(-20.0f, 20.0f);
  std::uniform_int_distribution<int> grid(-10, 10);
  int rejected = 0;
  for (int round = 0; round < 300; ++round) {
    // Contours: a few random polygons between breaks, on a grid half the
    // time so that midpoints fall on vertices and edges.
    std::vector<float> x, y;
    const bool on_grid = round % 2 == 0;
    // Even rounds are the grid ones, so those get 1 or 3 contours and the others 2 or 4.
    for (int k = 0; k < 1 + round % 4; ++k) {
      x.push_back(99999.0f);
      y.push_back(99999.0f);
      const int m = 3 + round % 7;
      for (int i = 0; i <= m; ++i) {
        const float px = on_grid ? static_cast<float>(grid(rng)) : coord(rng);
        const float py = on_grid ? static_cast<float>(grid(rng)) : coord(rng);
        // The last pass closes the polygon by repeating its first vertex, m places back from the
        // end: with m = 3 in the first contour, size is 4 and x[1] is copied. The px and py drawn
        // for that pass are discarded.
        x.push_back(i == m ? x[x.size() - static_cast<std::size_t>(m)] : px);
        y.push_back(i == m ? y[y.size() - static_cast<std::size_t>(m)] : py);
      }
    }
    // The ring: near the contours' own points (on them, on the grid).
    std::vector<float> rx, ry;
    std::uniform_int_distribution<std::size_t> pick(0, x.size() - 1);
    std::uniform_real_distribution<float> jitter(-1.5f, 1.5f);
    const std::size_t length = 3 + static_cast<std::size_t>(round % 5);
    while (rx.size() < length) {
      const std::size_t i = pick(rng);
      // Real coordinates stay within 20 of zero, so this passes over break markers only.
      if (x[i] > 90000.0f) continue;
      rx.push_back(on_grid ? x[i] : x[i] + jitter(rng));
      ry.push_back(on_grid ? y[i] : y[i] + jitter(rng));
    }
    machining::ChainIndex index;
    index.build(static_cast<int>(x.size()), x.data(), y.data());
    int plain = -1, indexed = -1;
    const int n = static_cast<int>(rx.size());
    ctpferme(static_cast<int>(x.size()), x.data(), y.data(), n, rx.data(), ry.data(), plain);
    ctpferme(index, n, rx.data(), ry.data(), indexed);
    ASSERT_EQ(indexed, plain) << "round " << round;
    rejected += plain;
  }
  // Agreement says little if nearly every ring gets the same answer, so both answers must occur in
  // more than 30 of the 300 rounds.
  EXPECT_GT(rejected, 30);
  EXPECT_LT(rejected, 270);
}

}  // namespace
}  // namespace kvl::contprep
