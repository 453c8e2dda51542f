/*
 * Compares the insertion and Shell sorts with std::sort or with written-out results, and checks
 * that companion arrays move with their keys. Larger Shell sorts run through run_bounded, so an
 * endless or quadratic sort shows up as a timeout instead of blocking the test program. Those
 * bodies check their arrays inside the child and report only an exit code, 0 for success, since
 * the child's changes do not reach the parent's vectors.
 */
#include "machining/geometry/sorting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "machining/geometry/test_helpers.h"

namespace kvl::machining {
namespace {

// Deterministic values with many repeats, so that ties occur.
std::vector<float> scrambled(int n) {
  std::vector<float> v(static_cast<std::size_t>(n));
  unsigned s = 12345u;
  for (auto& x : v) {
    // Unsigned arithmetic wraps by definition, so the sequence is repeatable. The values are whole
    // numbers from -500 to 499, exact in float, and any n above 1000 must contain ties.
    s = s * 1103515245u + 12345u;
    x = static_cast<float>((s >> 8) % 1000u) - 500.0f;
  }
  return v;
}

TEST(Sorting, InsertionSortsAscend) {
  const std::vector<std::vector<float>> cases = {
      {}, {3.0f}, {2.0f, 1.0f}, {1.0f, 2.0f}, {3.0f, -1.0f, 2.0f, -1.0f, 0.0f},
      {5.0f, 4.0f, 3.0f, 2.0f, 1.0f}, scrambled(200)};
  for (const auto& input : cases) {
    std::vector<float> a = input, expect = input;
    std::sort(expect.begin(), expect.end());
    trireel(static_cast<int>(a.size()), a.data());
    EXPECT_EQ(a, expect);
  }
}

TEST(Sorting, NonPositiveCountsLeaveTheArray) {
  // Descending on purpose: a sort that touched the pair would change it.
  std::vector<float> a = {3.0f, 1.0f};
  for (int n : {0, -1}) {
    trireel(n, a.data());
    trishel(n, a.data());
    EXPECT_EQ(a, (std::vector<float>{3.0f, 1.0f}));
  }
}

TEST(Sorting, TririndIsStableAndCarriesTheIndices) {
  std::vector<float> a = {2.0f, 1.0f, 2.0f, 1.0f, 0.0f, 2.0f};
  // The companions are one-based starting positions, so the expected 5 comes first because the
  // smallest key, 0, stood fifth.
  std::vector<int> k = {1, 2, 3, 4, 5, 6};
  trirind(6, a.data(), k.data());
  EXPECT_EQ(a, (std::vector<float>{0.0f, 1.0f, 1.0f, 2.0f, 2.0f, 2.0f}));
  EXPECT_EQ(k, (std::vector<int>{5, 2, 4, 1, 3, 6}));  // equal keys keep their order
}

TEST(Sorting, ShellSortsAscendAtSmallAndLargeCounts) {
  // 32767 and 65535 are counts whose pass count would end on a gap of 0.
  for (int n : {1, 2, 3, 7, 100, 32767, 65535}) {
    std::vector<float> a = scrambled(n), expect = a;
    std::sort(expect.begin(), expect.end());
    // For 32767 the pass count is 15, but the gaps run 16383, 8191, ... and are already 1 at pass
    // 14; pass 15 would have gap 0 and must end the sort.
    const testing::ChildResult r = test::run_bounded(
        [&] {
          trishel(n, a.data());
          return a == expect ? 0 : 3;
        });
    EXPECT_FALSE(r.timed_out) << n;
    EXPECT_EQ(r.exit_code, 0) << n;
  }
}

TEST(Sorting, TrishelOnTwoElementsSortsInOnePass) {
  // The pass count for 2 is int(1.4427 * 0.6931 + 0.00001) = 1, with gap 1; a count of 1 gives no
  // pass at all.
  std::vector<float> a = {2.0f, 1.0f};
  trishel(2, a.data());
  EXPECT_EQ(a, (std::vector<float>{1.0f, 2.0f}));
  a = {7.0f};
  trishel(1, a.data());
  EXPECT_EQ(a, (std::vector<float>{7.0f}));
}

TEST(Sorting, ShellSortsRunsOfEqualKeysInLinearishTime) {
  // Exchanging equal keys would step every tie back to the start of its run:
  // minutes for 65535 equal keys, where distinct keys take milliseconds.
  const int n = 65535;
  const testing::ChildResult r = test::run_bounded(
      [&] {
        std::vector<float> a(n, 3.0f), b(n), c(n, -1.0f);
        // Distinct companions reveal an exchange of equal keys, which the keys alone could not
        // show.
        for (int i = 0; i < n; ++i) b[i] = static_cast<float>(i);
        trishe2(n, a.data(), b.data());
        trishel(n, c.data());
        for (int i = 0; i < n; ++i) {
          if (a[i] != 3.0f || c[i] != -1.0f) return 3;
          if (b[i] != static_cast<float>(i)) return 4;  // nothing to exchange
        }
        return 0;
      },
      5);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0);
}

TEST(Sorting, Trishe2CarriesItsCompanion) {
  // Equal keys stay where they are; greater ones are exchanged.
  std::vector<float> a = {1.0f, 1.0f}, b = {10.0f, 20.0f};
  trishe2(2, a.data(), b.data());
  EXPECT_EQ(b, (std::vector<float>{10.0f, 20.0f}));
  a = {2.0f, 1.0f};
  trishe2(2, a.data(), b.data());
  EXPECT_EQ(a, (std::vector<float>{1.0f, 2.0f}));
  EXPECT_EQ(b, (std::vector<float>{20.0f, 10.0f}));

  const int n = 32767;
  std::vector<float> keys = scrambled(n);
  a = keys;
  b.resize(n);
  for (int i = 0; i < n; ++i) b[i] = static_cast<float>(i);
  const testing::ChildResult r = test::run_bounded(
      [&] {
        trishe2(n, a.data(), b.data());
        if (!std::is_sorted(a.begin(), a.end())) return 3;
        // Each b[i] names the starting index of the key now at i. If no index repeats and each one
        // leads back to its key in the untouched copy, b is a full permutation that matches a;
        // ties may come out in any order, as the sort is not stable.
        std::vector<char> seen(n, 0);
        for (int i = 0; i < n; ++i) {
          const int j = static_cast<int>(b[i]);
          if (seen[j] || keys[j] != a[i]) return 4;
          seen[j] = 1;
        }
        return 0;
      });
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0);
}

}  // namespace
}  // namespace kvl::machining
