// The values levpocket derives once from the tool parameters.
#include "programs/levpocket/run_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kvl::levpocket {
namespace {

TEST(PocketRampAngle, FromParameter42) {
  const struct {
    float p42, angle;
  } cases[] = {{30, 30}, {45, 45}, {60, 45}, {89.9f, 45}, {90, 90}, {120, 90}, {0.05f, 0.05f},
               {0.01f, 90}, {0, 90}, {-10, 90}, {std::numeric_limits<float>::quiet_NaN(), 90}};
  for (const auto& c : cases) EXPECT_EQ(ramp_angle(c.p42), c.angle) << c.p42;
}

TEST(DerivedValues, FromTheToolParameters) {
  float rdata[kParameters] = {};
  const auto set = [&](int n, float v) { rdata[n - 1] = v; };
  set(2, 3.7f), set(3, 1), set(4, 6), set(10, 0.3f), set(11, 0.5f), set(20, 3), set(34, 2), set(58, 8), set(59, 5);
  Values v = derive_values(rdata);
  EXPECT_EQ(v.tool, 3);
  EXPECT_FLOAT_EQ(v.R, 1.3f);
  EXPECT_FLOAT_EQ(v.Rmax, 6.3f);
  EXPECT_EQ(v.W, 5.0f);
  EXPECT_EQ(v.F, 5.0f);
  EXPECT_EQ(v.Fh, 5.0f);
  EXPECT_EQ(v.Fs, 5.0f);
  EXPECT_EQ(v.S, 1.0f);  // max(1, 0.5)
  EXPECT_EQ(v.s, -1);
  EXPECT_EQ(v.D, 8.0f);
  EXPECT_EQ(v.H, 2.5f);  // half of parameter 59
  // A flat end mill (parameter 4 of 0): half the flat width, search 0.2;
  // no parameter 59: H = D / 2; parameter 34 other than 2: sense +1.
  set(4, 0), set(59, 0), set(34, 1), set(11, 4);
  v = derive_values(rdata);
  EXPECT_EQ(v.W, 1.0f);
  EXPECT_EQ(v.F, 1.0f);
  EXPECT_EQ(v.Fh, 0.5f);
  EXPECT_FLOAT_EQ(v.Fs, 0.2f);
  EXPECT_EQ(v.S, 4.0f);
  EXPECT_EQ(v.H, 4.0f);
  EXPECT_EQ(v.s, 1);
  EXPECT_FLOAT_EQ(v.Rmax, 1.3f);  // 0.3 + max(1, 0)
}

}  // namespace
}  // namespace kvl::levpocket
