/*
 * Checks the allocator's counters, quota, misuse reports and behaviour when memory runs out. Most
 * tests replace the message slots with a capture and steer the heap, the free-memory figure or the
 * variant through platform hooks, which the fixture resets afterwards. The allocator's state is
 * process-wide, so tests compare counters with values read at their start and free the blocks they
 * obtain. The last test exhausts a child's address space for real and judges it by exit code and
 * stderr.
 */
#include "support/core/malloc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "platform/heap.h"
#include "platform/process.h"
#include "platform/variant.h"
#include "testing/capture.h"
#include "testing/exhaustion.h"
#include "testing/child.h"

namespace kvl::support {
namespace {

class MallocTest : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::set_heap_fault({});
    platform::reset_process_seams();
    platform::set_variant(platform::Variant::standard);
    // This is the quota the allocator starts with; a small one left behind would refuse later
    // data-base requests above 1024 bytes.
    quota_set(1048576);
  }
  // Fatal messages are recorded and the handler returns, so the misuse tests can also check the
  // value each call gives after its report.
  kvl::testing::MessageCapture capture{/*fatal_throws=*/false};
};

TEST_F(MallocTest, CountersFollowAllocationsOfBothKinds) {
  const auto db0 = memory_in_use(), total0 = memory_total();
  void* a = Kmalloc(100);
  void* b = Kmallocp(200);
  ASSERT_TRUE(a && b);
  // Only the Kmallocp block counts as data-base memory, while the total holds both: 100 + 200 =
  // 300.
  EXPECT_EQ(memory_in_use() - db0, 200);
  EXPECT_EQ(memory_total() - total0, 300);
  a = Krealloc(a, 150);
  b = Kreallocp(b, 50);
  ASSERT_TRUE(a && b);
  // After the resizes the data-base block has 50 bytes and the ordinary one 150, so the total is
  // 200.
  EXPECT_EQ(memory_in_use() - db0, 50);
  EXPECT_EQ(memory_total() - total0, 200);
  EXPECT_EQ(Kfree(a), 0);
  EXPECT_EQ(Kfree(b), 0);
  EXPECT_EQ(memory_in_use(), db0);
  EXPECT_EQ(memory_total(), total0);
  EXPECT_EQ(Kfree(nullptr), 0);
  EXPECT_TRUE(capture.fatals.empty());

  char report[128];
  platform::ProcessSeams seams;
  seams.free_memory = [] { return std::uint64_t{777}; };
  platform::set_process_seams(seams);
  memory_report(report, sizeof report);
  EXPECT_EQ(std::string(report), "data base memory : " + std::to_string(db0) + "/" + std::to_string(total0) +
                                     ", rest : 777");
}

TEST_F(MallocTest, ReallocKeepsContents) {
  auto* p = static_cast<char*>(Kmallocp(16));
  std::memcpy(p, "0123456789abcdef", 16);
  // The new size is 1000 bytes, which is below the quota threshold, so only the heap decides
  // whether the growth succeeds.
  p = static_cast<char*>(Kreallocp(p, 100000 / 100));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::memcmp(p, "0123456789abcdef", 16), 0);
  Kfree(p);
}

TEST_F(MallocTest, MisuseIsReportedThroughTheFatalHandler) {
  struct Case {
    const char* name;
    void (*run)();
    // SERIAL stands for a number known only at run time. Two rows expect two messages, because the
    // allocator makes a second report when the first one returns.
    std::vector<std::string> fatals;
  } cases[] = {
      {"double free", [] { void* p = Kmalloc(8); Kfree(p); EXPECT_EQ(Kfree(p), -1); },
       {"Trying to free previously freed memory"}},
      {"foreign free", [] { static int x[8]; EXPECT_EQ(Kfree(&x[4]), -1); },
       {"Trying to free not allocated or corrupted memory"}},
      {"reallocp of ordinary", [] { void* p = Kmalloc(8); EXPECT_EQ(Kreallocp(p, 16), nullptr); Kfree(p); },
       {"Trying to reallocp temporary allocated memory#SERIAL",
        "Trying to reallocp not allocated or corrupted memory #SERIAL"}},
      {"reallocp of freed", [] { void* p = Kmallocp(8); Kfree(p); EXPECT_EQ(Kreallocp(p, 16), nullptr); },
       {"Trying to reallocp previously freed memory #SERIAL"}},
      {"realloc of data-base", [] { void* p = Kmallocp(8); EXPECT_EQ(Krealloc(p, 16), nullptr); Kfree(p); },
       {"Trying to realloc (tmp) permanently allocated memory",
        "Trying to realloc (tmp) not allocated or corrupted memory"}},
      {"realloc of freed", [] { void* p = Kmalloc(8); Kfree(p); EXPECT_EQ(Krealloc(p, 16), nullptr); },
       {"Trying to realloc previously freed memory"}},
      {"realloc of foreign", [] { static int y[4]; EXPECT_EQ(Krealloc(&y[2], 16), nullptr); },
       {"Trying to realloc (tmp) not allocated or corrupted memory"}},
  };
  for (const auto& c : cases) {
    capture.fatals.clear();
    // The serial of the next block is the one the messages name.
    void* probe = Kmalloc(1);
    // The 16-byte header holds size, tag, serial and padding, so the serial lies 8 bytes before
    // the caller's block. Each successful allocation raises the serial by one, hence + 1 for the
    // block the case allocates. It must be read before the probe is freed.
    const auto next = std::to_string(*reinterpret_cast<std::uint32_t*>(static_cast<char*>(probe) - 8) + 1);
    Kfree(probe);
    c.run();
    std::vector<std::string> want;
    for (std::string w : c.fatals) {
      if (auto pos = w.find("SERIAL"); pos != std::string::npos) w.replace(pos, 6, next);
      want.push_back(w);
    }
    EXPECT_EQ(capture.fatals, want) << c.name;
  }
}

TEST_F(MallocTest, QuotaRefusesLargeDataBaseRequestsSilently) {
  const auto in_use = memory_in_use();
  quota_set(in_use + 2048);
  // 1024 is the largest size that skips the quota check, yet its bytes still count as in use for
  // later requests.
  void* small = Kmallocp(1024);  // never refused by the quota
  ASSERT_NE(small, nullptr);
  // in_use + 1024 + 1025 reaches the quota: refused without a message.
  EXPECT_EQ(Kmallocp(1025), nullptr);
  EXPECT_TRUE(capture.errors.empty());
  // The sum must stay strictly below the quota: 1024 + 1025 = 2049 against 2050 fits and leaves 1
  // byte, while 2048 above was too small.
  quota_set(in_use + 1024 + 1026);
  void* fits = Kmallocp(1025);
  EXPECT_NE(fits, nullptr);
  EXPECT_EQ(quota_left(), 1);
  // Growth beyond the quota is refused; the block stays valid.
  EXPECT_EQ(Kreallocp(fits, 4096), nullptr);
  // Growing from 1025 to 4096 needed 3071 more bytes, so Kreallocp returned before touching the
  // block or its live entry.
  EXPECT_EQ(Kfree(fits), 0);
  EXPECT_EQ(Kfree(small), 0);
}

TEST_F(MallocTest, QuotaOfZeroIsSeventyPercentOfFreeMemory) {
  platform::ProcessSeams seams;
  seams.free_memory = [] { return std::uint64_t{1000003}; };
  platform::set_process_seams(seams);
  quota_set(0);
  // Computed in two parts: 1000003 / 10 * 7 = 700000, and the remainder 3 * 7 / 10 adds 2.
  EXPECT_EQ(quota_get(), 700002);
}

TEST_F(MallocTest, OutOfMemoryTexts) {
  platform::set_heap_fault([](std::size_t size) { return size > 1000; });
  EXPECT_EQ(Kmalloc(5000), nullptr);
  // 1010 skips the quota check, so the refusal comes from the heap and is reported; a quota
  // refusal would be silent.
  EXPECT_EQ(Kmallocp(1010), nullptr);
  void* p = Kmallocp(100);
  std::memset(p, 'x', 100);
  EXPECT_EQ(Kreallocp(p, 1010), nullptr);
  void* q = Kmalloc(10);
  EXPECT_EQ(Krealloc(q, 2000), nullptr);
  EXPECT_EQ(capture.errors, (std::vector<std::string>{
                                "Kmalloc(5000) : No more memory !", "Kmallocp: No more memory !",
                                "Kreallocp: unable to increase size from 100 to 1010.",
                                "Krealloc: unable to increase size from 10 to 2000."}));
  // The old blocks are still valid.
  EXPECT_EQ(static_cast<char*>(p)[99], 'x');
  // A result of 0 shows that the failed resize put the block's entry back in the live table under
  // its old address.
  EXPECT_EQ(Kfree(p), 0);
  EXPECT_EQ(Kfree(q), 0);
  platform::set_variant(platform::Variant::contchain);
  capture.errors.clear();
  EXPECT_EQ(Kmalloc(5000), nullptr);
  EXPECT_EQ(capture.errors, std::vector<std::string>{"Kmalloc: No more memory !"});
}

TEST_F(MallocTest, HugeSizesFailInsteadOfWrapping) {
  // Adding the 16-byte header to this size would wrap round to 8, so allocate refuses it before
  // asking the heap.
  EXPECT_EQ(Kmalloc(static_cast<std::size_t>(-8)), nullptr);
  // Here the quota check already refuses, so allocate is not reached.
  EXPECT_EQ(Kmallocp(static_cast<std::size_t>(-8)), nullptr);
  EXPECT_TRUE(capture.fatals.empty());
}

// Blocks kept chained through their own first bytes, so that keeping them
// needs no memory besides theirs.
struct BlockChain {
  void* head = nullptr;
  std::size_t count = 0;
  // The block must have room for a pointer; the smallest size the exhaustion test asks for is 8
  // bytes.
  void keep(void* p) {
    *static_cast<void**>(p) = head;
    head = p;
    ++count;
  }
  void release() {
    while (head != nullptr) {
      // The link lies inside the block itself, so it has to be read before Kfree gives the block
      // back.
      void* next = *static_cast<void**>(head);
      EXPECT_EQ(Kfree(head), 0);
      head = next;
    }
  }
};

// Every line of the text is one of the allocator's out-of-memory reports.
bool only_out_of_memory_reports(const std::string& text, std::size_t& lines) {
  // Counts the lines accepted before the first unknown one. Empty text passes with 0 lines, so the
  // caller checks the count as well; a last line without a line feed fails.
  lines = 0;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t end = text.find('\n', from);
    if (end == std::string::npos) return false;
    const std::string line = text.substr(from, end - from);
    const bool known = (line.rfind("Kmalloc(", 0) == 0 && line.ends_with(") : No more memory !")) ||
                       line == "Kmallocp: No more memory !" || line.rfind("Krealloc: unable to increase size", 0) == 0 ||
                       line.rfind("Kreallocp: unable to increase size", 0) == 0;
    if (!known) return false;
    ++lines;
    from = end + 1;
  }
  return true;
}

// With the heap really exhausted (the address space of a child bounded), the
// allocator's own bookkeeping and the default error routine fail too: every
// call must still end in its out-of-memory result, never in an exception.
TEST(MallocExhaustion, RealExhaustionGivesNoneAndTheReportNeverAnException) {
  if (!testing::exhaustion_available()) GTEST_SKIP() << "no address-space limit under AddressSanitizer";
  struct Case {
    const char* name;
    void* (*alloc)(std::size_t);
    void* (*realloc)(void*, std::size_t);
  } cases[] = {{"ordinary", Kmalloc, Krealloc}, {"data base", Kmallocp, Kreallocp}};
  for (const Case& c : cases) {
    testing::ChildOptions options;
    const testing::ChildResult r = testing::run_in_child(
        [&] {
          // The default routines write to stderr without allocating, so reports still get out when
          // the heap is exhausted, and the parent can read them.
          error_handler = default_error_handler;
          fatal_handler = default_fatal_handler;
          set_quiet(0);
          set_trace(0);
          // With the highest quota, large data-base requests are refused by the heap with a
          // report, not silently by the quota.
          quota_set(std::numeric_limits<std::int64_t>::max());
          const std::int64_t total = memory_total();
          void* kept = c.alloc(64);
          std::memset(kept, 'k', 64);
          BlockChain chain;
          void* grown = kept;
          void* shrunk = nullptr;
          {
            // The limit lasts only for this inner scope, so the checks after it have memory to
            // work with again.
            testing::AddressSpaceLimit limit(std::size_t{96} << 20);
            if (!limit.active()) return 3;
            // Small blocks first, so that the live table grows to millions of
            // entries and its bucket array needs more room than is left while
            // small blocks still come; then going on after refusals, since the
            // block, the table's entry and the buckets run out at different
            // moments.
            for (const std::size_t size : {std::size_t{8}, std::size_t{4096}, std::size_t{512},
                                           std::size_t{64}, std::size_t{8}}) {
              // Refusals are counted in total, not in a row: successes in between do not reset the
              // count, and each size ends after 32.
              for (int refused = 0; refused < 32;) {
                void* p = c.alloc(size);
                if (p == nullptr)
                  ++refused;
                else
                  chain.keep(p);
              }
            }
            grown = c.realloc(kept, std::size_t{64} << 20);
            // Shrinking may succeed or fail here, and both are accepted. The old block is still
            // valid because the growth before it is expected to fail.
            shrunk = c.realloc(kept, 16);
          }
          EXPECT_EQ(grown, nullptr);
          if (shrunk != nullptr) kept = shrunk;
          // Only 16 bytes are compared, since a successful shrink keeps no more of the original
          // 64.
          EXPECT_EQ(std::memcmp(kept, "kkkkkkkkkkkkkkkk", 16), 0);
          EXPECT_GT(chain.count, 1000u);
          chain.release();
          EXPECT_EQ(Kfree(kept), 0);
          // Holds only if refused requests were never counted and every block obtained was freed.
          EXPECT_EQ(memory_total(), total);
          // Failed expectations in the child reach the parent only through this exit code.
          return ::testing::Test::HasFailure() ? 1 : 0;
        },
        options);
    EXPECT_EQ(r.exit_code, 0) << c.name << "\n" << r.out << r.err.substr(0, 2000);
    std::size_t reports = 0;
    EXPECT_TRUE(only_out_of_memory_reports(r.err, reports)) << c.name << "\n" << r.err.substr(0, 2000);
    // Five sizes with 32 refusals each give at least 160 reports; the failed resizes add to that.
    EXPECT_GE(reports, 5u * 32u) << c.name;
  }
}

}  // namespace
}  // namespace kvl::support
