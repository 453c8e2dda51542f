/*
 * Checks the block pool mostly through its own header dump, so that one text comparison covers
 * addresses, links and state flags together. Most tests build a local pool with fresh() and drive
 * it by allocate, release and merge. Cases that end the run, and the one that uses the library's
 * shared pool, go to a child process, whose exit code and output are then examined.
 */
#include "programs/flatlevel/surface/srfrtab.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/flatlevel/surface/surface_test_files.h"
#include "testing/capture.h"

namespace kvl::flatlevel::surface {
namespace {

using test::expect_stop;
using test::in_child;

// The header lines of a pool's chain, as the "* dbx" dump shows them.
std::string headers(const Srfrtab& pool) {
  testing::ConsoleCapture console;
  pool.dump(platform::ftext("* dbx"));
  return console.out_text;
}

// The pool is returned by value, so each test owns its words and nothing carries over to the next.
Srfrtab fresh() {
  Srfrtab pool;
  pool.set_up();
  return pool;
}

TEST(BlockPool, FreshLayoutAndItsDump) {
  const Srfrtab pool = fresh();
  EXPECT_EQ(pool.real(0), 1.0f);
  EXPECT_EQ(headers(pool),
            " Pile  * dbx  :\n"
            "   1 :     0  5000 \n"
            "5000 :     1     0*\n"
            " Fin de pile\n");
}

TEST(BlockPool, FirstAllocationSetsThePoolUp) {
  // Built without fresh(), so that the set-up must come from allocate itself.
  Srfrtab pool;
  EXPECT_FALSE(pool.is_set_up());
  EXPECT_EQ(pool.allocate(2), 1);
  EXPECT_TRUE(pool.is_set_up());
}

TEST(BlockPool, LargestRequestOnAFreshPool) {
  Srfrtab pool = fresh();
  // The dump taken here shows that a refused request leaves all the headers as they were.
  const std::string before = headers(pool);
  EXPECT_EQ(pool.allocate(kFreeWords + 1), 0);
  EXPECT_EQ(headers(pool), before);
  EXPECT_EQ(pool.allocate(-1), 0);  // a negative request changes nothing
  EXPECT_EQ(headers(pool), before);
  EXPECT_EQ(pool.allocate(kFreeWords), 1);
  EXPECT_EQ(headers(pool),
            " Pile  * dbx  :\n"
            "   1 :     0  5000*\n"
            "5000 :     1     0*\n"
            " Fin de pile\n");
  // Even a request for no data words needs a free block to hold its header, and the only block is
  // now in use.
  EXPECT_EQ(pool.allocate(0), 0);  // nothing free is left
}

TEST(BlockPool, SplitThreshold) {
  struct Case {
    int request;
    int taken;      // data words of the block handed out
    int free_size;  // data words of the free block after it (-1: none)
  };
  // With 4998 words free, a request for 0 still costs a header: the rest starts at 2 and holds
  // 4997 words. A request for 10 puts the rest at 12 with 4987.
  const std::vector<Case> cases = {
      {kFreeWords - 3, kFreeWords, -1},     // a remainder of 3 goes with the block
      {kFreeWords - 4, kFreeWords - 4, 3},  // 4 make a header and 3 data words
      {0, 0, kFreeWords - 1},
      {10, 10, kFreeWords - 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    Srfrtab pool = fresh();
    const int a = pool.allocate(c.request);
    ASSERT_EQ(a, 1);
    EXPECT_FALSE(pool.is_free(a));
    EXPECT_EQ(pool.block_size(a), c.taken);
    int previous, next;
    pool.read_header_abs(a, previous, next);
    if (c.free_size < 0) {
      EXPECT_EQ(next, kSentinel);
    } else {
      EXPECT_TRUE(pool.is_free(next));
      EXPECT_EQ(pool.block_size(next), c.free_size);
      int p2, n2;
      pool.read_header(next, p2, n2);
      EXPECT_EQ(p2, a);
      // The sentinel's back link must follow the split, or the chain would be right forwards and
      // wrong backwards.
      pool.read_header(kSentinel, p2, n2);
      EXPECT_EQ(p2, next);
    }
  }
}

TEST(BlockPool, ReleaseOrdersRestoreTheFreshLayout) {
  const std::string empty = headers(fresh());
  // All six orders of three blocks are tried, so that merging with the next block, with the
  // previous one, with both and with neither all occur.
  const std::vector<std::vector<int>> orders = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (const auto& order : orders) {
    SCOPED_TRACE(::testing::PrintToString(order));
    Srfrtab pool = fresh();
    // A braced list is evaluated from left to right, which fixes the addresses: 1, then 1 + 5 + 1
    // = 7, then 7 + 7 + 1 = 15.
    const int blocks[3] = {pool.allocate(5), pool.allocate(7), pool.allocate(9)};
    EXPECT_EQ(blocks[0], 1);
    EXPECT_EQ(blocks[1], 7);
    EXPECT_EQ(blocks[2], 15);
    for (int k : order) pool.release(blocks[k]);
    EXPECT_EQ(headers(pool), empty);
  }
}

TEST(BlockPool, ReleaseBetweenTwoFreeBlocksLeavesOneAtTheLowerNeighbour) {
  Srfrtab pool = fresh();
  const int a = pool.allocate(5);
  const int b = pool.allocate(5);
  const int c = pool.allocate(5);
  const int d = pool.allocate(5);
  pool.release(a);
  pool.release(c);
  // Block 7 first absorbs 13 and is then absorbed by 1, which leaves 19 - 1 - 1 = 17 data words.
  // Block 19 is in use and keeps the free block at 25 apart.
  pool.release(b);
  EXPECT_EQ(headers(pool),
            " Pile  * dbx  :\n"
            "   1 :     0    19 \n"
            "  19 :     1    25*\n"
            "  25 :    19  5000 \n"
            "5000 :    25     0*\n"
            " Fin de pile\n");
  EXPECT_EQ(d, 19);
  // A released block is refilled first fit.
  EXPECT_EQ(pool.allocate(17), 1);
  // Releasing a free block changes nothing.
  const std::string before = headers(pool);
  pool.release(25);
  EXPECT_EQ(headers(pool), before);
}

TEST(BlockPool, HeaderOperationsKeepOrSetTheStateFlag) {
  Srfrtab pool = fresh();
  // These raw headers need not form a valid chain, because nothing in this test walks it.
  pool.write_header(1, 0, -30);
  EXPECT_FALSE(pool.is_free(1));
  pool.link_header(1, 0, 40);
  int previous, next;
  pool.read_header(1, previous, next);
  EXPECT_EQ(next, -40);  // still in use
  pool.set_state(1, 1);
  pool.read_header(1, previous, next);
  EXPECT_EQ(next, 40);
  // Two negative halves in one word show that each is sign-extended by itself.
  pool.write_header(2, -3, -4000);
  pool.read_header(2, previous, next);
  EXPECT_EQ(previous, -3);
  EXPECT_EQ(next, -4000);
  pool.read_header_abs(2, previous, next);
  EXPECT_EQ(previous, 3);
  EXPECT_EQ(next, 4000);
}

TEST(BlockPool, FullDumpShowsDataWordsByPoolIndex) {
  Srfrtab pool = fresh();
  const int a = pool.allocate(2);
  pool.set_real(a + 1, 14.0f);
  pool.set_real(a + 2, -2.5f);
  const int b = pool.allocate(1);
  // This value fills nine of the ten columns of the data format and shows the rounding to two
  // decimals.
  pool.set_real(b + 1, 123456.789f);
  testing::ConsoleCapture console;
  pool.dump(platform::ftext("dbx"));
  EXPECT_EQ(console.out_text,
            " Pile  dbx  :\n"
            " ************\n"
            "   1 :     0     4*\n"
            "   2 :     14.00\n"
            "   3 :     -2.50\n"
            " ************\n"
            "   4 :     1     6*\n"
            "   5 : 123456.79\n"
            " ************\n"
            "   6 :     4  5000 \n"
            " ************\n"
            "5000 :     6     0*\n"
            " Fin de pile\n");
  // Emptied so that the next comparison sees the block dumps alone; block 6 is free and gives just
  // its header line.
  console.out_text.clear();
  pool.dump_block(a);
  pool.dump_block(6);
  EXPECT_EQ(console.out_text,
            "   1 :     0     4*\n"
            "   2 :     14.00\n"
            "   3 :     -2.50\n"
            "   6 :     4  5000 \n");
}

TEST(BlockPool, EntryPointsWorkOnTheLibrarysPool) {
  const auto r = in_child([] {
    // The shared pool is put back to zeroed words, so that allpil has to set it up.
    srfrtab = Srfrtab{};
    int a = -1;
    allpil(3, a);
    EXPECT_EQ(a, 1);
    libpil(a);
    dump_headers();
  });
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(r.out,
            " Pile  * dbx  :\n"
            "   1 :     0  5000 \n"
            "5000 :     1     0*\n"
            " Fin de pile\n");
}

TEST(BlockPool, ReleaseRefusesWhatIsNoBlock) {
  // 0, -1 and 5001 fail the range test and 5000 is the sentinel. Address 3 is a data word of block
  // 1, which the walk steps over from 1 to 7.
  for (int address : {0, -1, kSentinel, kSentinel + 1, 3}) {
    SCOPED_TRACE(address);
    const auto r = in_child([&] {
      Srfrtab pool = fresh();
      (void)pool.allocate(5);
      pool.release(address);
    });
    expect_stop(r, {"Fatal error in libpil : ", "Invalid address: " + std::to_string(address)});
  }
}

TEST(BlockPool, MergeOfBlocksThatAreNoNeighboursStops) {
  const auto r = in_child([] {
    Srfrtab pool = fresh();
    const int a = pool.allocate(5);
    (void)pool.allocate(5);
    const int c = pool.allocate(5);
    // Block 7 lies between 1 and 13. The message shows the addresses in the order given, not
    // sorted.
    pool.merge(c, a);
  });
  EXPECT_NE(r.exit_code, 0);
  EXPECT_EQ(r.out, " CATBLC - blocs  13 1  non-contiguous\n");
  const auto sentinel = in_child([] {
    Srfrtab pool = fresh();
    // On a fresh pool 1 and 5000 are neighbours, so it is the range test that stops this merge.
    pool.merge(1, kSentinel);
  });
  expect_stop(sentinel, {"Fatal error in catblc : ", "Invalid address: 5000"});
}

}  // namespace
}  // namespace kvl::flatlevel::surface
