/*
 * Checks the arena's offsets, growth, trimming and error messages. Heap faults set through the
 * platform layer make chosen allocations fail, and the message capture shows which errors were
 * reported and which calls stayed silent.
 */
#include "support/core/dynamic.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/heap.h"
#include "support/core/malloc.h"
#include "testing/capture.h"

namespace kvl::support {
namespace {

class DynamicTest : public ::testing::Test {
 protected:
  // Clears the fault even when an assertion ends a test early, so that later tests can allocate.
  void TearDown() override { platform::set_heap_fault({}); }
  kvl::testing::MessageCapture capture{false};
};

TEST_F(DynamicTest, OffsetsAreMultiplesOfFourAndSurviveGrowth) {
  DynArena* a = dyn_create(8);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(dyn_alloc(a, 1), 0);
  EXPECT_EQ(a->used, 4);
  const auto s = dyn_strdup(a, "hello arena");
  EXPECT_EQ(s, 4);
  // Each 13 bytes take 16, so the used size goes from 16 to 1616, far past the first 8.
  for (int i = 0; i < 100; ++i) ASSERT_GE(dyn_alloc(a, 13), 0);  // grows many times
  EXPECT_STREQ(dyn_ptr(a, s), "hello arena");
  EXPECT_EQ(a->capacity % 8, 0);
  dyn_trim(a);
  EXPECT_EQ(a->capacity, a->used);
  EXPECT_STREQ(dyn_ptr(a, s), "hello arena");
  dyn_free(a);
  EXPECT_TRUE(capture.errors.empty());
}

TEST_F(DynamicTest, PointerChecks) {
  DynArena* a = dyn_create(16);
  ASSERT_EQ(dyn_alloc(a, 8), 0);
  EXPECT_EQ(dyn_ptr(a, -1), nullptr);
  EXPECT_TRUE(capture.errors.empty());  // negative: silent
  EXPECT_NE(dyn_ptr(a, 7), nullptr);
  EXPECT_EQ(dyn_ptr(a, 8), nullptr);    // exactly the used size
  EXPECT_EQ(capture.errors, std::vector<std::string>{"Dynamic storage: trying to access unallocated memory\n"});
  dyn_free(a);
}

TEST_F(DynamicTest, StepZeroGrowsByWhatIsMissing) {
  DynArena* a = dyn_create(0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(dyn_alloc(a, 10), 0);
  // 10 bytes round up to 12, and with step 0 the capacity grows by just that.
  EXPECT_EQ(a->capacity, 12);
  EXPECT_EQ(dyn_alloc(a, 4), 12);
  dyn_free(a);
}

TEST_F(DynamicTest, FailedGrowthReportsCapacities) {
  DynArena* a = dyn_create(64);
  ASSERT_NE(a, nullptr);
  // Growing from 64 to 128 is refused, while the 60 bytes below fit the present block and need no
  // allocation.
  platform::set_heap_fault([](std::size_t size) { return size > 100; });
  EXPECT_EQ(dyn_alloc(a, 100), -1);
  EXPECT_EQ(capture.errors.back(), "Dynamic storage: no more memory, could not expand from 64 to 128 bytes\n");
  EXPECT_EQ(dyn_alloc(a, 60), 0);  // the arena still works
  platform::set_heap_fault({});
  dyn_free(a);
  platform::set_heap_fault([](std::size_t) { return true; });
  EXPECT_EQ(dyn_create(8), nullptr);
  EXPECT_EQ(capture.errors.back(), "Dynamic storage: no more memory\n");
}

}  // namespace
}  // namespace kvl::support
