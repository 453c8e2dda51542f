#include "support/core/malloc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/heap.h"
#include "platform/process.h"
#include "platform/variant.h"
#include "testing/capture.h"

namespace kvl::support {
namespace {

class MallocTest : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::set_heap_fault({});
    platform::reset_process_seams();
    platform::set_variant(platform::Variant::standard);
    quota_set(1048576);
  }
  kvl::testing::MessageCapture capture{/*fatal_throws=*/false};
};

TEST_F(MallocTest, CountersFollowAllocationsOfBothKinds) {
  const auto db0 = memory_in_use(), total0 = memory_total();
  void* a = Kmalloc(100);
  void* b = Kmallocp(200);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(memory_in_use() - db0, 200);
  EXPECT_EQ(memory_total() - total0, 300);
  a = Krealloc(a, 150);
  b = Kreallocp(b, 50);
  ASSERT_TRUE(a && b);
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
  p = static_cast<char*>(Kreallocp(p, 100000 / 100));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::memcmp(p, "0123456789abcdef", 16), 0);
  Kfree(p);
}

TEST_F(MallocTest, MisuseIsReportedThroughTheFatalHandler) {
  struct Case {
    const char* name;
    void (*run)();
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
  void* small = Kmallocp(1024);  // never refused by the quota
  ASSERT_NE(small, nullptr);
  // in_use + 1024 + 1025 reaches the quota: refused without a message.
  EXPECT_EQ(Kmallocp(1025), nullptr);
  EXPECT_TRUE(capture.errors.empty());
  quota_set(in_use + 1024 + 1026);
  void* fits = Kmallocp(1025);
  EXPECT_NE(fits, nullptr);
  EXPECT_EQ(quota_left(), 1);
  // Growth beyond the quota is refused; the block stays valid.
  EXPECT_EQ(Kreallocp(fits, 4096), nullptr);
  EXPECT_EQ(Kfree(fits), 0);
  EXPECT_EQ(Kfree(small), 0);
}

TEST_F(MallocTest, QuotaOfZeroIsSeventyPercentOfFreeMemory) {
  platform::ProcessSeams seams;
  seams.free_memory = [] { return std::uint64_t{1000003}; };
  platform::set_process_seams(seams);
  quota_set(0);
  EXPECT_EQ(quota_get(), 700002);
}

TEST_F(MallocTest, OutOfMemoryTexts) {
  platform::set_heap_fault([](std::size_t size) { return size > 1000; });
  EXPECT_EQ(Kmalloc(5000), nullptr);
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
  EXPECT_EQ(Kfree(p), 0);
  EXPECT_EQ(Kfree(q), 0);
  platform::set_variant(platform::Variant::contchain);
  capture.errors.clear();
  EXPECT_EQ(Kmalloc(5000), nullptr);
  EXPECT_EQ(capture.errors, std::vector<std::string>{"Kmalloc: No more memory !"});
}

TEST_F(MallocTest, HugeSizesFailInsteadOfWrapping) {
  EXPECT_EQ(Kmalloc(static_cast<std::size_t>(-8)), nullptr);
  EXPECT_EQ(Kmallocp(static_cast<std::size_t>(-8)), nullptr);
  EXPECT_TRUE(capture.fatals.empty());
}

}  // namespace
}  // namespace kvl::support
