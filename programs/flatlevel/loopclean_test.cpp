// The clean-up of a level's loops: thinning, the two clean-up steps and
// netbcl, each on loop lists built from tables.
#include "programs/flatlevel/loopclean.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace kvl::flatlevel {
namespace {

constexpr float B = kBreak;
using Entry = std::pair<float, float>;
using Entries = std::vector<Entry>;

// Entries go in unchecked: a break is just an entry with x = B and its tag as y, so a case can
// also hold unclosed or empty loops.
LoopList list_of(const Entries& entries) {
  LoopList l;
  for (const auto& [x, y] : entries) l.push(x, y);
  return l;
}

Entries entries_of(const LoopList& l) {
  Entries out;
  for (std::size_t i = 0; i < l.size(); ++i) out.emplace_back(l.x[i], l.y[i]);
  return out;
}

struct CleanCase {
  const char* what;
  Entries in;
  Entries out;
};

TEST(LoopClean, TheTwoStepsOnEachLoop) {
  // In the start spike case the tip is the ring's first point, (0, -2), between (0, 1) and (0,
  // 0.0002), so only the seam test after the main walk finds it. The sharp corner has a cross
  // product of 0.2 against a limit near 0.002 and stays; its input is unclosed and comes out
  // closed. In the last case dropping (1, 0) brings (0, 0.0001) next to (0, 0), and it goes as
  // well.
  const std::vector<CleanCase> cases = {
      {"a clean square stays as it is",
       {{B, 7}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {B, B}},
       {{B, 7}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {B, B}}},
      {"a point within 0.001 of the one before goes",
       {{B, 7}, {0, 0}, {1, 0}, {1.0008f, 0}, {1, 1}, {0, 1}, {0, 0}, {B, B}},
       {{B, 7}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {B, B}}},
      {"the last point within 0.001 of the first goes",
       {{B, 7}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0.0005f}, {0, 0}, {B, B}},
       {{B, 7}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {B, B}}},
      {"a spike out and back along a side goes",
       {{B, 7}, {0, 0}, {1, 0}, {3, 0}, {1, 0.0001f}, {1, 1}, {0, 1}, {0, 0}, {B, B}},
       {{B, 7}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {B, B}}},
      {"a spike at the loop's start goes",
       {{B, 7}, {0, -2}, {0, 0.0002f}, {1, 0}, {1, 1}, {0, 1}, {0, -2}, {B, B}},
       {{B, 7}, {0, 0.0002f}, {1, 0}, {1, 1}, {0, 1}, {0, 0.0002f}, {B, B}}},
      {"a sharp corner that is no spike stays",
       {{B, 7}, {0, 0}, {2, 0}, {0, 0.1f}, {B, B}},
       {{B, 7}, {0, 0}, {2, 0}, {0, 0.1f}, {0, 0}, {B, B}}},
      {"a loop narrower than 0.01 goes, with its break",
       {{B, 7}, {0, 0}, {1, 0}, {1, 0.005f}, {0, 0.005f}, {0, 0}, {B, 8}, {0, 0}, {1, 0}, {1, 1}, {0, 0}, {B, B}},
       {{B, 8}, {0, 0}, {1, 0}, {1, 1}, {0, 0}, {B, B}}},
      {"a loop left with two points goes; no loop left: nothing",
       {{B, 7}, {0, 0}, {1, 0}, {0, 0.0001f}, {B, B}},
       {}},
  };
  for (const CleanCase& c : cases) {
    LoopList l = list_of(c.in);
    clean_loops(l);
    // Exact float comparison holds because the clean-up copies coordinates and computes no new
    // ones.
    EXPECT_EQ(entries_of(l), c.out) << c.what;
  }
}

TEST(LoopClean, NetbclDropsNearlyEqualNeighboursAndEmptyLoops) {
  // The break tagged 8 replaces the one tagged 7, and the end break replaces 9, as no point lies
  // between them.
  LoopList l = list_of({{B, 7}, {B, 8}, {0, 0}, {0.000005f, 0}, {1, 0}, {1, 1}, {0, 0}, {B, 9}, {B, B}});
  netbcl(l);
  EXPECT_EQ(entries_of(l), (Entries{{B, 8}, {0, 0}, {1, 0}, {1, 1}, {0, 0}, {B, B}}));
  // Unlike clean_loops, netbcl leaves a lone end break where no loop is left.
  LoopList empty = list_of({{B, 7}, {B, B}});
  netbcl(empty);
  EXPECT_EQ(entries_of(empty), (Entries{{B, B}}));
}

TEST(LoopClean, ThinningDropsStraightRunsAndKeepsLoopsClosed) {
  Entries in = {{B, 7}};
  // Eleven points on one line, of which thinning should keep the two ends; the second loop has no
  // straight run and must come through whole, with its tag.
  for (int i = 0; i <= 10; ++i) in.emplace_back(static_cast<float>(i), 0.0f);
  for (const Entry& e : Entries{{10, 5}, {0, 5}, {0, 0}, {B, 8}, {20, 0}, {21, 0}, {21, 1}, {20, 0}, {B, B}})
    in.push_back(e);
  LoopList l = list_of(in);
  thin_loops(l);
  EXPECT_EQ(entries_of(l),
            (Entries{{B, 7}, {0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}, {B, 8}, {20, 0}, {21, 0}, {21, 1}, {20, 0}, {B, B}}));
}

}  // namespace
}  // namespace kvl::flatlevel
