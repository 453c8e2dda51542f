#include "programs/contchain/chaining.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "machining/geometry/geometry.h"

namespace kvl::contchain {
namespace {

// A level of straight pieces: each from (x0, y0) to (x1, y1) in `n` points.
struct Seg {
  float x0, y0, x1, y1;
  int n;
  int direction;
};

LevelPieces level_of(const std::vector<Seg>& segs) {
  LevelPieces level;
  int index = 1;
  for (const Seg& s : segs) {
    Piece p;
    p.first = index;
    p.last = index + s.n - 1;
    p.direction = s.direction;
    p.offset = static_cast<int>(level.points.size());
    for (int i = 0; i < s.n; ++i) {
      const float t = s.n > 1 ? static_cast<float>(i) / static_cast<float>(s.n - 1) : 0.0f;
      level.points.push_back({s.x0 + t * (s.x1 - s.x0), s.y0 + t * (s.y1 - s.y0), 0.0f});
    }
    index += s.n;
    level.pieces.push_back(p);
  }
  return level;
}

TEST(ContchainStart, StartRules) {
  struct Case {
    const char* name;
    std::vector<Seg> segs;
    float x, y;
  };
  const Case cases[] = {
      {"longest forward piece, the later among equals", {{0, 0, 9, 0, 5, 1}, {20, 0, 29, 0, 5, 1}, {40, 0, 41, 0, 2, 1}}, 20, 0},
      {"forward length 3 is not enough: the backward piece's last point",
       {{0, 0, 3, 0, 4, 1}, {50, 5, 52, 5, 2, -1}},
       52,
       5},
      {"nothing long enough", {{0, 0, 3, 0, 4, 1}, {50, 5, 50, 5, 1, -1}}, kNoPoint, kNoPoint},
      {"no piece", {}, kNoPoint, kNoPoint},
  };
  for (const Case& c : cases) {
    const LevelPieces level = level_of(c.segs);
    float x = 0, y = 0;
    start_point(level, x, y);
    EXPECT_EQ(x, c.x) << c.name;
    EXPECT_EQ(y, c.y) << c.name;
  }
}

// The search as the rule states it, over the unused pieces in table order.
int literal_search(const LevelPieces& level, const std::vector<int>& unused, float x, float y) {
  float best = 999999.0f;
  int chosen = -1;
  for (int k = 0; k < static_cast<int>(unused.size()); ++k) {
    const Piece& p = level.pieces[static_cast<std::size_t>(unused[static_cast<std::size_t>(k)])];
    float d1 = 0, d2 = 0;
    const float zero = 0.0f;
    machining::dist3(x, y, zero, level.first_point(p).x, level.first_point(p).y, zero, d1);
    machining::dist3(x, y, zero, level.last_point(p).x, level.last_point(p).y, zero, d2);
    const float m = std::min(d1, d2);
    if (m == best && chosen >= 0 &&
        level.pieces[static_cast<std::size_t>(unused[static_cast<std::size_t>(chosen)])].length() >= p.length())
      continue;
    best = std::min(best, m);
    if (m == best) chosen = k;
  }
  return best > 999990.0f ? -1 : chosen;
}

TEST(ContchainSearch, SameChoicesAsTheLiteralRuleOnRandomTablesWithTies) {
  std::mt19937 rng(12345);
  // Coordinates on a coarse grid so that equal distances and lengths come up.
  std::uniform_int_distribution<int> coord(0, 6), len(1, 4), dir(0, 1);
  for (int round = 0; round < 300; ++round) {
    std::vector<Seg> segs;
    const int n = 1 + round % 12;
    for (int i = 0; i < n; ++i)
      segs.push_back({float(coord(rng)), float(coord(rng)), float(coord(rng)), float(coord(rng)), len(rng) + 1,
                      dir(rng) ? 1 : -1});
    const LevelPieces level = level_of(segs);
    std::vector<int> unused;
    for (int i = 0; i < n; ++i)
      if (i % 3 != 1 || round % 2) unused.push_back(i);
    const float x = float(coord(rng)), y = float(coord(rng));
    EXPECT_EQ(nearest_piece(level, unused, x, y), literal_search(level, unused, x, y)) << round;
  }
}

TEST(ContchainSearch, FarPiecesEndTheChain) {
  const LevelPieces level = level_of({{0, 0, 1, 0, 2, 1}, {2000000, 0, 2000001, 0, 2, 1}});
  Chain chain;
  EXPECT_EQ(chain_level(level, 5.0f, chain), -1);
  // No start point (the piece is too short): a break for the jump from
  // (-99999, -99999), the first piece and the final break; the far one is
  // left out.
  EXPECT_EQ(chain.size(), 4);
  EXPECT_EQ(chain.x.back(), kBreakValue);
}

TEST(ContchainChain, CapacityIsCheckedBeforeAnyPointPassesIt) {
  // Two pieces of 50000 points each: the later one starts the chain, the
  // earlier one, 50009 away, needs a break and passes the capacity.
  const LevelPieces level = level_of({{0, 0, 49999, 0, 50000, 1}, {50009, 0, 100008, 0, 50000, 1}});
  Chain chain;
  EXPECT_EQ(chain_level(level, 5.0f, chain), 0);
  EXPECT_EQ(chain.size(), 50000);
  // 50000 and 49999 points 10 apart without a break, and the final break:
  // exactly the capacity.
  const LevelPieces fits = level_of({{0, 0, 49999, 0, 50000, 1}, {50009, 0, 100007, 0, 49999, 1}});
  EXPECT_EQ(chain_level(fits, 20.0f, chain), -1);
  EXPECT_EQ(chain.size(), kChainCapacity);
}

}  // namespace
}  // namespace kvl::contchain
