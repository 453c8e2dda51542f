/*
 * Builds small block structures in a fresh pool and checks their sizes, their release, the address
 * and type checks, and the write and read-back through a unit. Most release tests end with
 * pool_is_empty, which fails if a referenced block was left behind. Helpers of TypedBlocks store
 * references as address differences, just as the release code reads them, and BlockFiles adds a
 * job directory and a unit for the file tests. Expected stops run through in_child and are
 * compared by message, often with exact addresses, so the order of allocations within a test
 * matters.
 */
#include "programs/flatlevel/surface/srfblall.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/units.h"
#include "programs/flatlevel/surface/surface_test_files.h"
#include "testing/capture.h"
#include "testing/job_dir.h"

namespace kvl::flatlevel::surface {
namespace {

using test::expect_stop;
using test::in_child;

class TypedBlocks : public test::FreshSurface {
 protected:
  static int make(int type) {
    int a = 0;
    alltyp(type, a);
    return a;
  }
  // A block of the given words (word 1 first) without the size table.
  static int raw(const std::vector<float>& words) {
    // Allocates by word count, so a test can build composites, unknown types or blocks that alltyp
    // would refuse.
    const int a = srfrtab.allocate(static_cast<int>(words.size()));
    for (std::size_t k = 0; k < words.size(); ++k) srfrtab.set_real(a + 1 + static_cast<int>(k), words[k]);
    return a;
  }
  // Stores the target's address minus the block's own: from block 1 to block 9 the word becomes 8.
  static void refer(int from, int word, int to) { set_block_word(from, word, static_cast<float>(to - from)); }
  // An arc with its frame block.
  static int arc_with_frame() {
    const int a = make(kArc);
    refer(a, 8, make(kFrame));
    return a;
  }
  // A composite block of n components, allocated before them as the reader
  // does (references to pool components are positive).
  static int composite(int n) {
    // Sets only the type and the count; the triples are for fill_composite, whose parts must match
    // n.
    const int c = srfrtab.allocate(composite_size(n));
    set_block_word(c, 1, kComposite);
    set_block_word(c, 4, static_cast<float>(n));
    return c;
  }
  // Its components: pool blocks, or table curves (types below 0).
  static void fill_composite(int c, const std::vector<int>& parts) {
    // Triple k starts at word 5 + 3k. A part of -9 stands for a table curve and gives reference -9
    // and type 9. Pool parts must be allocated after the composite, or their offset would be
    // negative and the release would take them for table curves. The third word, the parameter,
    // stays unset because the release does not read it.
    for (std::size_t k = 0; k < parts.size(); ++k) {
      const int at = 5 + 3 * static_cast<int>(k);
      if (parts[k] < 0) {
        set_block_word(c, at, static_cast<float>(parts[k]));
        set_block_word(c, at + 1, static_cast<float>(-parts[k]));
      } else {
        refer(c, at, parts[k]);
        set_block_word(c, at + 1, static_cast<float>(btbtyp(parts[k])));
      }
    }
  }
};

TEST_F(TypedBlocks, SizesPerType) {
  struct Case {
    int type;
    int words;
  };
  for (const Case c : {Case{kRevolution, 41}, {kRuled, 10}, {kArc, 8}, {kSegment, 9}, {kFrame, 13}}) {
    SCOPED_TRACE(c.type);
    const int a = make(c.type);
    EXPECT_EQ(srfrtab.block_size(a), c.words);
    EXPECT_EQ(btbtyp(a), c.type);
    // Releasing straight after alltyp works only if the untouched reference words of a new block
    // name no curve or frame.
    libblc(a);
    EXPECT_TRUE(pool_is_empty());
  }
  EXPECT_EQ(composite_size(3), 13);
  // The exact value, 3221225476, is beyond a 32-bit integer, so the saturated one is expected.
  EXPECT_EQ(composite_size(1 << 30), INT32_MAX);
}

TEST_F(TypedBlocks, TypesWithoutAFixedSizeAndAFullPoolStop) {
  for (int type : {kComposite, 12, 0}) {
    SCOPED_TRACE(type);
    expect_stop(in_child([&] { make(type); }),
                {"Fatal error in alltyp : ", "Type " + std::to_string(type) + " has no fixed size"});
  }
  expect_stop(in_child([] {
                (void)srfrtab.allocate(kFreeWords - 40);
                make(kRevolution);
              }),
              {"Not enough memory for type 11 (41)"});
}

TEST_F(TypedBlocks, ReleaseFollowsReferencesAndRestoresThePool) {
  // A ruled surface over an arc (with its frame) and a composite of a
  // segment, a table curve and another arc.
  const int surface = make(kRuled);
  const int first = arc_with_frame();
  const int whole = composite(3);
  const int segment = make(kSegment);
  const int second_arc = arc_with_frame();
  // The release has to pass over the table curve in the middle and still reach the second arc and
  // its frame. In all, seven blocks must go back: the surface, two arcs, two frames, the composite
  // and the segment.
  fill_composite(whole, {segment, -9, second_arc});
  refer(surface, 7, first);
  refer(surface, 8, whole);
  libblc(surface);
  EXPECT_TRUE(pool_is_empty());

  // A surface of revolution over a composite.
  const int revolution = make(kRevolution);
  const int comp = composite(1);
  const int seg = make(kSegment);
  fill_composite(comp, {seg});
  // Word 41 is the last word of the block, so this also covers a reference at the block's very
  // end.
  refer(revolution, 41, comp);
  libblc(revolution);
  EXPECT_TRUE(pool_is_empty());

  // An arc alone takes its frame with it; a free block is left alone.
  const int lone = arc_with_frame();
  libblc(lone);
  EXPECT_TRUE(pool_is_empty());
  const int frame = make(kFrame);
  libblc(frame);
  // The second call meets a block that is already free and must return without a stop and without
  // changing the pool.
  libblc(frame);
  EXPECT_TRUE(pool_is_empty());
}

TEST_F(TypedBlocks, TableCurvesOwnNoBlock) {
  // This segment is referred to by nobody. It must still be in use after both surfaces are gone,
  // which shows that negative references were not followed as offsets.
  const int kept = make(kSegment);
  const int surface = make(kRuled);
  set_block_word(surface, 7, -1.0f);
  set_block_word(surface, 8, -9.0f);
  libblc(surface);
  EXPECT_FALSE(srfrtab.is_free(kept));
  EXPECT_TRUE(srfrtab.is_free(surface));
  const int revolution = make(kRevolution);
  set_block_word(revolution, 41, -12.0f);
  libblc(revolution);
  EXPECT_FALSE(srfrtab.is_free(kept));
  libblc(kept);
  EXPECT_TRUE(pool_is_empty());
}

TEST_F(TypedBlocks, ReleaseStops) {
  struct Case {
    const char* name;
    std::function<void()> body;
    std::vector<std::string> texts;
  };
  const std::vector<Case> cases = {
      {"composite in a composite",
       [] {
         // The outer block takes 3 * 1 + 4 = 7 data words, pool words 2 to 8, so the inner one
         // lands at 9, the address in the expected text.
         const int outer = composite(1);
         const int inner = composite(0);
         fill_composite(outer, {inner});
         libblc(outer);
       },
       {"Fatal error in lbccmp : ", "Composite curve @9 in a composite curve @1"}},
      {"unknown type", [] { libblc(raw({12.0f, 0.0f})); }, {"Fatal error in libblc : ", "type 12 unknown @1"}},
      {"unknown simple curve", [] { lbcsmp(raw({40.0f})); }, {"Unknown simple curve type: 40"}},
      {"reference past the pool",
       [] {
         const int a = make(kArc);
         // The arc is at 1, so the target is 1 + 6000 = 6001, past the last possible block
         // address; referenced_block stops before the pool is touched.
         set_block_word(a, 8, 6000.0f);
         libblc(a);
       },
       {"Fatal error in lbcsmp : ", "Invalid address: 6001"}},
      {"reference to no block",
       [] {
         const int a = make(kArc);
         // The target 1 + 2 = 3 is within the address range, so referenced_block lets it through.
         // No block starts there, and the stop comes from the pool's own release, hence the other
         // routine name.
         set_block_word(a, 8, 2.0f);
         libblc(a);
       },
       {"Fatal error in libpil : ", "Invalid address: 3"}},
      {"release of no block", [] { libblc(4000); }, {"Fatal error in libblc : ", "Invalid address: 4000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected addresses count from 1 in each case, so no body may see the allocations of
    // another.
    expect_stop(in_child(c.body), c.texts);
  }
}

TEST_F(TypedBlocks, TypeChecksAndAddresses) {
  const int a = make(kSegment);
  EXPECT_EQ(btbtyp(a), kSegment);
  chktpb(a, kSegment);
  expect_stop(in_child([&] { chktpb(a, kArc); }), {"Fatal error in chktpb : ", "Bloc type 27 <> 14"});
  // 3.0e9 is above the largest 32-bit integer, 2147483647; the infinity below tests the other end.
  set_block_word(a, 1, 3.0e9f);  // saturated, not undefined
  EXPECT_EQ(btbtyp(a), INT32_MAX);
  set_block_word(a, 1, -std::numeric_limits<float>::infinity());
  EXPECT_EQ(btbtyp(a), INT32_MIN);
  // Two addresses below 1 and two above the last block address. btbtyp must refuse them before
  // reading, since it looks at the word after the address.
  for (int address : {0, -5, kSentinel, 7000}) {
    SCOPED_TRACE(address);
    expect_stop(in_child([&] { btbtyp(address); }),
                {"Fatal error in btbtyp : ", "Invalid address: " + std::to_string(address)});
  }
  // No word past 5000.
  expect_stop(in_child([] { (void)block_word(4990, 41); }), {"Invalid address: 4990"});
}

class BlockFiles : public TypedBlocks {
 protected:
  testing::JobDir dir;
  // Declared after dir, because members are initialised in order of declaration and this one calls
  // dir.path.
  std::string file = dir.path("blocks.dat");
  static constexpr int kUnit = 21;
  void open(platform::FileStatus status) {
    platform::OpenOptions o;
    o.status = status;
    ASSERT_EQ(platform::unit_open(kUnit, file, o), platform::kOk);
  }
  void TearDown() override {
    // Tests may leave the unit open, as the read-back test does after its second open; closing it
    // here frees the unit number for the next test.
    if (platform::unit_is_open(kUnit)) (void)platform::unit_close(kUnit);
  }
};

TEST_F(BlockFiles, WriteAndReadBackArcsAndComposites) {
  const int arc = make(kArc);
  const std::vector<float> arc_words = {0.25f, 3.1415927f, 12.5f, -1.0e-7f, 2.0f, 100000.5f, 3.0f};
  // Filling starts at word 2, since alltyp has already put the type into word 1.
  for (std::size_t k = 0; k < arc_words.size(); ++k) set_block_word(arc, 2 + static_cast<int>(k), arc_words[k]);
  // A count of 2 in word 4 gives 10 words: the head, the triple (3, 27, 1.5) and the triple (-9,
  // 9, 2.5). The reference 3 leads to no real component, which does no harm because write_block
  // copies words without following them.
  const int comp = raw({15.0f, 0.0f, 2.5f, 2.0f, 3.0f, 27.0f, 1.5f, -9.0f, 9.0f, 2.5f});
  open(platform::FileStatus::replace);
  EXPECT_EQ(write_block(kUnit, arc), platform::kOk);
  EXPECT_EQ(write_block(kUnit, comp), platform::kOk);
  ASSERT_EQ(platform::unit_close(kUnit), platform::kOk);
  EXPECT_EQ(dir.read("blocks.dat"),
            " 14\r\n"
            " 14.0000000 0.250000000 3.14159274 12.5000000 -1.00000001E-07 2.00000000 100000.500 3.00000000\r\n"
            " 15\r\n"
            " 15.0000000 0.00000000 2.50000000 2.00000000 3.00000000 27.0000000 1.50000000 -9.00000000 9.00000000 "
            "2.50000000\r\n");

  open(platform::FileStatus::old_file);
  // The copies are allocated with the exact sizes, 8 and 3 * 2 + 4 = 10, as libloc refuses a
  // smaller block.
  const int arc_copy = srfrtab.allocate(8);
  const int comp_copy = srfrtab.allocate(10);
  int type = 0;
  // The type record has to be read first: libloc starts at the data record and takes the type as
  // what to expect there.
  ASSERT_EQ(platform::read_list(kUnit, type), platform::kOk);
  libloc(kUnit, arc_copy, type);
  ASSERT_EQ(platform::read_list(kUnit, type), platform::kOk);
  libloc(kUnit, comp_copy, type);
  // Exact equality is right here: nine significant digits are enough to bring back any float
  // unchanged.
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(block_word(arc_copy, k), block_word(arc, k)) << k;
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(block_word(comp_copy, k), block_word(comp, k)) << k;
}

TEST_F(BlockFiles, ReadBackStops) {
  struct Case {
    const char* name;
    const char* file;
    int size;      // of the block read into
    int expected;  // type
    std::string text;
  };
  // Each file holds a data record without a type record, since that is all libloc reads. With type
  // 14 expected, the first case takes 8 of its 10 values and finds 27 in word 1. The second asks
  // for 10 words in a block of 9, the fourth runs out after 4 of 8 values, and the last stops
  // before reading at all.
  const std::vector<Case> cases = {
      {"wrong type", " 27 0 1 0 0 0 1 1 1 0\r\n", 9, kArc, "Expected type 14, read 27"},
      {"block too small", " 15 0 2 2 1 14 1 1 14 2\r\n", 9, kComposite, "Block @1 too small for 10 words"},
      {"no components", " 15 0 2 0\r\n", 9, kComposite, "Composite block @1 with 0 components"},
      {"too few values", " 14 0 1 2\r\n", 8, kArc, "erreur de lecture de 8 reels"},
      {"unknown type", " 12 0\r\n", 8, 12, "type 12 unknown @1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("blocks.dat", c.file);
    expect_stop(in_child([&] {
                  open(platform::FileStatus::old_file);
                  const int a = srfrtab.allocate(c.size);
                  libloc(kUnit, a, c.expected);
                }),
                {"Fatal error in libloc : ", c.text});
  }
}

TEST_F(BlockFiles, FailedWriteIsReported) {
  const int a = make(kSegment);
  platform::WriteFaults faults;
  // The type record " 27" with CRLF takes 5 bytes, so one byte, the leading blank of the data
  // record, still gets into the file.
  faults.byte_budget = 6;  // the type record fits, the data record does not
  faults.name_suffix = "blocks.dat";
  platform::set_write_faults(faults);
  open(platform::FileStatus::replace);
  const int first = write_block(kUnit, a);
  // The budget is used up by now, so this call already fails on its type record, while the first
  // one failed on the data record; both report the same status.
  const int second = write_block(kUnit, a);
  const int closed = platform::unit_close(kUnit);
  platform::clear_write_faults();
  EXPECT_EQ(first, platform::kWriteShort);
  EXPECT_EQ(second, platform::kWriteShort);
  EXPECT_NE(closed, platform::kOk);
  EXPECT_EQ(dir.read("blocks.dat"), " 27\r\n ");
}

}  // namespace
}  // namespace kvl::flatlevel::surface
