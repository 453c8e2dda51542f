/*
 * Runs one table of floats through both conversions, so that truncation and rounding are compared
 * on the same inputs.
 */
#include "platform/saturate.h"

#include <gtest/gtest.h>

#include <limits>

namespace kvl::platform {
namespace {

TEST(Saturate, ConversionsClampInsteadOfOverflowing) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // 2147483520 is 2^31 - 128, the largest float below 2^31: it must convert exactly, while larger
  // values clamp to INT_MAX.
  struct Case {
    float v;
    int truncated, nearest;
  } cases[] = {
      {0.0f, 0, 0},          {2.5f, 2, 3},          {-2.5f, -2, -3},     {-0.4f, 0, 0},
      {3e9f, INT_MAX, INT_MAX}, {-3e9f, INT_MIN, INT_MIN}, {inf, INT_MAX, INT_MAX},
      {-inf, INT_MIN, INT_MIN}, {nan, 0, 0},         {2147483520.0f, 2147483520, 2147483520},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(saturating_int(c.v), c.truncated) << c.v;
    EXPECT_EQ(saturating_nearest(c.v), c.nearest) << c.v;
  }
}

}  // namespace
}  // namespace kvl::platform
