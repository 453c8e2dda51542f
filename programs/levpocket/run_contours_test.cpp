// The reading and classification of one contour file into the store of a
// zone, and the end-index check, on small hand-made files in $TMP.
#include "programs/levpocket/run_contours.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "testing/roughing_job.h"
#include "testing/run_stop.h"

namespace kvl::levpocket {
namespace {

using testing::Record;
using Pt = std::array<float, 3>;

constexpr float kStep = 7.2f;

Record brk(float y, float z = 1.0f) { return {99999.0f, y, z}; }

Record point(float x, float y, float z) { return {x, y, z}; }

// A closed square loop (its first point repeated last).
std::vector<Record> loop(float x, float y, float side, float tag = 1.0f) {
  return {{x, y, tag}, {x + side, y, tag}, {x + side, y + side, tag}, {x, y + side, tag}, {x, y, tag}};
}

struct Loaded {
  workfiles::Outcome outcome;
  Store store;
  ResidualZones zones;
  int mark[kMaxContours + 1] = {};
  std::vector<std::vector<Pt>> contours() const {
    std::vector<std::vector<Pt>> out;
    for (int c = 1; c <= store.ncont; ++c) {
      std::vector<Pt> pts;
      for (int i = store.first(c); i <= store.last(c); ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        pts.push_back({store.x[k], store.y[k], store.z[k]});
      }
      out.push_back(pts);
    }
    return out;
  }
  std::vector<int> flags() const { return {store.flag.begin(), store.flag.begin() + store.ncont}; }
};

// F = Fh = 5 (a flat width of 5), the opt02 step 7.2.
std::unique_ptr<Loaded> load(const std::vector<Record>& file, bool reverse = false, bool consume = false) {
  testing::RoughingJob job;
  job.put_tmp("pm1.1", file);
  auto l = std::make_unique<Loaded>();
  l->outcome = load_contour_file("$TMP/pm1.1", {reverse, 5.0f, 5.0f, kStep}, l->store, l->zones, l->mark, consume);
  EXPECT_EQ(job.has_tmp("pm1.1"), !consume || !l->outcome.is_done());
  return l;
}

std::vector<Record> join(std::initializer_list<std::vector<Record>> parts) {
  std::vector<Record> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(PocketContourFile, RepeatedPointsAreDroppedOnlyWhenXYAndZRepeat) {
  const auto l = load({brk(1), point(0, 0, 1), point(0, 0, 1), point(10, 0, 1), point(10, 0, 2), point(10, 10, 2),
                       point(10, 10, 2), brk(1)});
  ASSERT_TRUE(l->outcome.is_done());
  EXPECT_EQ(l->contours(), (std::vector<std::vector<Pt>>{{{0, 0, 1}, {10, 0, 1}, {10, 0, 2}, {10, 10, 2}}}));
}

TEST(PocketContourFile, ASmallContourClosedByA99999BreakBecomesAResidualZone) {
  // Contour 1 is never tested (the file's first break, after no points,
  // opens nothing, so g = 1 = c); the square of side 2, opened by a break
  // of y 99999 (g stays 1) and closed by (99999, 99999), is: small, and
  // none of its points 7.2 +- 0.1 from contour 1. Its points go, and its number is taken by the next contour,
  // whose flag comes from the break that closed the residual one (y 99999:
  // flag 1, g unchanged).
  // Its point is petitctr's interior point (radius about 1, below F / 2);
  // the square of side 4 after it has corners beyond F / 2 of that point,
  // so its point is its box centre.
  const auto l = load(join({{brk(1)}, loop(0, 0, 100), {brk(99999, 0)}, loop(10, 10, 2), {brk(99999, 0)},
                            loop(30, 10, 4), {brk(99999, 0)}, loop(50, 50, 20), {brk(0)}}));
  ASSERT_TRUE(l->outcome.is_done());
  ASSERT_EQ(l->zones.n, 2);
  EXPECT_NEAR(l->zones.x[0], 11.0f, 0.02f);
  EXPECT_NEAR(l->zones.y[0], 11.0f, 0.02f);
  EXPECT_EQ(l->zones.x[1], 32.0f);
  EXPECT_EQ(l->zones.y[1], 12.0f);
  EXPECT_EQ(l->zones.mark[0], kZoneFree);
  ASSERT_EQ(l->store.ncont, 2);
  EXPECT_EQ(l->store.npts, 10);
  EXPECT_EQ(l->contours()[1][0], (Pt{50, 50, 1}));
  EXPECT_EQ(l->flags(), (std::vector<int>{1, 1}));
  EXPECT_EQ(l->store.groups, 1);
  EXPECT_EQ(l->mark[2], 0);
}

TEST(PocketContourFile, ContoursThatStayContours) {
  const auto file = [](float x, float side, Record opening, Record closing) {
    std::vector<Record> f = join({{brk(1)}, loop(0, 0, 100), {opening}, loop(x, 10, side)});
    if (!closing.empty()) f.push_back(closing);
    return f;
  };
  const struct {
    const char* what;
    std::vector<Record> file;
    int mark2;
  } cases[] = {
      // z 99998 on the closing break keeps it; still small, so marked.
      {"the 99998 break", file(10, 2, brk(99999, 0), brk(99999, 99998)), kSmallContour},
      // A point 7.2 from contour 1 (x 7.2): distpas refuses it.
      {"a point one step from contour 1", file(7.2f, 2, brk(99999, 0), brk(99999, 0)), kSmallContour},
      // Not small (side 12 against 2 Fh = 10): neither residual nor marked.
      {"a contour too big", file(20, 12, brk(99999, 0), brk(99999, 0)), 0},
      // g = 2 after the break of y 5 (in (0, 90000]), so contour 2 is g and
      // is not tested.
      {"the contour numbered g", file(10, 2, brk(5), brk(99999, 0)), 0},
      // The file ends without a break: the end closes it as a y 0 break.
      {"no trailing break", file(10, 2, brk(99999, 0), {}), 0},
  };
  for (const auto& c : cases) {
    const auto l = load(c.file);
    ASSERT_TRUE(l->outcome.is_done()) << c.what;
    EXPECT_EQ(l->zones.n, 0) << c.what;
    EXPECT_EQ(l->store.ncont, 2) << c.what;
    EXPECT_EQ(l->store.npts, 10) << c.what;
    EXPECT_EQ(l->mark[2], c.mark2) << c.what;
  }
}

TEST(PocketContourFile, AtMost99ResidualZonesThenSmallContoursStay) {
  std::vector<Record> f = join({{brk(1)}, loop(0, 0, 1000), {brk(99999, 0)}});
  for (int i = 0; i < 100; ++i) {
    const auto sq = loop(20.0f + 5.0f * static_cast<float>(i), 20.0f, 2.0f);
    f.insert(f.end(), sq.begin(), sq.end());
    f.push_back(brk(99999, 0));
  }
  const auto l = load(f);
  ASSERT_TRUE(l->outcome.is_done());
  EXPECT_EQ(l->zones.n, 99);
  EXPECT_NEAR(l->zones.x[98], 20.0f + 5.0f * 98 + 1.0f, 0.02f);
  ASSERT_EQ(l->store.ncont, 2);
  EXPECT_EQ(l->contours()[1][0], (Pt{20.0f + 5.0f * 99, 20, 1}));
  EXPECT_EQ(l->mark[2], kSmallContour);
}

TEST(PocketContourFile, ReversedInModeTwoWithSenseMinusOne) {
  const auto file = join({{brk(1)}, loop(0, 0, 10), {brk(0)}, loop(2, 2, 3, 1), {brk(0)}});
  const auto l = load(file, true);
  ASSERT_TRUE(l->outcome.is_done());
  EXPECT_EQ(l->contours(), (std::vector<std::vector<Pt>>{{{0, 0, 1}, {0, 10, 1}, {10, 10, 1}, {10, 0, 1}, {0, 0, 1}},
                                                          {{2, 2, 1}, {2, 5, 1}, {5, 5, 1}, {5, 2, 1}, {2, 2, 1}}}));
  EXPECT_EQ(l->flags(), (std::vector<int>{1, 0}));
}

TEST(PocketContourFile, FilesWithoutContours) {
  for (const auto& file : std::vector<std::vector<Record>>{{}, {brk(1), brk(0)}, {brk(99999, 0)}}) {
    const auto l = load(file, false, true);
    ASSERT_TRUE(l->outcome.is_done());
    EXPECT_EQ(l->store.ncont, 0);
    EXPECT_EQ(l->zones.n, 0);
  }
}

TEST(PocketContourFile, AFileThatDoesNotOpenIsAbsent) {
  testing::RoughingJob job;
  Loaded l;
  EXPECT_EQ(load_contour_file("$TMP/pm9.9", {}, l.store, l.zones, l.mark, true).kind, workfiles::Outcome::absent);
}

TEST(PocketContourFile, ZWordsThatNameAContour) {
  EXPECT_EQ(named_contour(0.0f, 3), 0);
  EXPECT_EQ(named_contour(3.0f, 3), 3);
  EXPECT_EQ(named_contour(4.0f, 3), -1);
  EXPECT_EQ(named_contour(-1.0f, 3), -1);
  EXPECT_EQ(named_contour(1.5f, 3), -1);
  EXPECT_EQ(named_contour(-4.2f, 3), -1);  // a level Z as the z word
  EXPECT_EQ(named_contour(1e30f, 3), -1);
}

TEST(Ctlidx, FirstEndAndContourLengthsAreChecked) {
  const struct {
    std::vector<int> end;
    bool fails;
  } cases[] = {
      {{5000}, false}, {{5001}, true}, {{5000, 10000}, false}, {{5000, 10001}, true}, {{10, 5011}, true}, {{}, false},
  };
  for (const auto& c : cases) {
    std::vector<int> end = c.end;
    end.push_back(0);
    EXPECT_EQ(ctlidx_failure(static_cast<int>(c.end.size()), end.data()), c.fails ? "control 5000" : "");
  }
  testing::RoughingJob job;
  const int end[] = {6000};
  testing::expect_run_stop(job.job(), [&] { ctlidx(1, end); }, "control 5000");
}

}  // namespace
}  // namespace kvl::levpocket
