/*
 * Checks the derivation rules at their limits, first through the single functions and then through
 * derive_values on a whole parameter table. The table tests print the failing input, and the later
 * tests build their input with parameters(), where unnamed parameters are 0.
 */
#include "programs/levrough/run_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace kvl::levrough {
namespace {

TEST(RunValues, EntryAngle) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float p42, angle;
  } cases[] = {
      {0.0f, 90.0f}, {0.04f, 90.0f}, {-5.0f, 90.0f}, {nan, 90.0f}, {0.05f, 0.05f}, {30.0f, 30.0f},
      {45.0f, 45.0f}, {60.0f, 45.0f}, {89.9f, 45.0f}, {90.0f, 90.0f}, {120.0f, 90.0f},
  };
  // Exact comparison works here because the function returns either its input or one of its
  // constants. The 0.05 row shows that the lower limit itself is kept.
  for (const auto& c : cases) EXPECT_EQ(entry_angle(c.p42), c.angle) << c.p42;
}

TEST(RunValues, StepWidth) {
  const struct {
    float a4, outer, step;
  } cases[] = {
      {7.2f, 6.3f, 7.2f},     // as given
      {0.0f, 6.3f, 6.3f},     // not positive: the outer radius
      {-1.0f, 6.3f, 6.3f},
      {20.0f, 6.3f, 1.9f * 6.3f},  // at most 1.9 outer radii
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(step_width(c.a4, c.outer), c.step) << c.a4;
}

TEST(RunValues, ModeAndZoneDecision) {
  EXPECT_TRUE(is_mode205(205.0f));
  EXPECT_TRUE(is_mode205(205.009f));
  EXPECT_FALSE(is_mode205(205.02f));
  EXPECT_FALSE(is_mode205(0.0f));
  // The first row is on with the raise exactly at its limit of 0.2. Each row that expects false
  // differs from it in one field, so each condition is seen to switch the mode off alone.
  const struct {
    float p46, p27;
    bool mode205;
    float p56;
    bool zone;
  } cases[] = {
      {1, 3, false, 0.2f, true},   {0, 3, false, 5.0f, true},  {2, 3, false, 0.2f, false},
      {1, 0, false, 0.2f, false},  {1, 3, true, 0.2f, false},  {1, 3, false, 0.19f, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(zone_mode_on(c.p46, c.p27, c.mode205, c.p56), c.zone) << c.p46 << " " << c.p27 << " " << c.p56;
}

// The returned pointer refers to one static table that the next call clears and refills. Results
// already derived are unaffected, since RunValues holds plain copies. Keys are parameter numbers
// from 1 to kParameters; 0 would write before the table.
float* parameters(std::map<int, float> values) {
  static float rdata[kParameters];
  std::fill(rdata, rdata + kParameters, 0.0f);
  for (const auto& [k, v] : values) rdata[k - 1] = v;
  return rdata;
}

TEST(RunValues, DerivedFromTheParameters) {
  RunValues v = derive_values(parameters({{2, 3.7f}, {3, 1}, {4, 6}, {10, 0.3f}, {18, 1}, {20, 3}, {34, -2.5f},
                                          {42, 3}, {56, 0.5f}, {58, 4}, {59, 1}, {7, 2.5f}}));
  EXPECT_EQ(v.tool, 3);
  EXPECT_FLOAT_EQ(v.tool_radius, 1.3f);
  EXPECT_FLOAT_EQ(v.outer_radius, 6.3f);
  EXPECT_FLOAT_EQ(v.box_difference, 5.0f);
  EXPECT_FLOAT_EQ(v.small_difference, 5.0f);
  EXPECT_FLOAT_EQ(v.clearance_bare, 2.0f);  // 2 x parameter 3 above parameter 18
  EXPECT_FLOAT_EQ(v.small, 0.5f);           // half parameter 59
  // Parameter 34 is -2.5: its sign is dropped first, then its fraction, which leaves 2 for
  // reverse.
  EXPECT_EQ(v.traversal, 2);
  EXPECT_EQ(v.angle, 3.0f);
  EXPECT_EQ(v.closing_count, 3);
  EXPECT_FLOAT_EQ(v.limit_step, 2.5f);
  add_safety_height(v, 20.0f);
  EXPECT_FLOAT_EQ(v.clearance, 22.0f);

  // A ball end (parameter 4 of 0): the box copy halved, the small copy not;
  // half parameter 58 when parameter 59 is not positive; the tool radius at
  // least 0.2.
  v = derive_values(parameters({{3, 0.1f}, {58, 4}, {59, -1}}));
  // Parameter 4 is absent and so 0: the difference |0 - 0.1| is 0.1, and its half is 0.05.
  EXPECT_FLOAT_EQ(v.box_difference, 0.05f);
  EXPECT_FLOAT_EQ(v.small_difference, 0.1f);
  EXPECT_FLOAT_EQ(v.small, 2.0f);
  EXPECT_FLOAT_EQ(v.tool_radius, 0.2f);
}

TEST(RunValues, Mode205SetsItsOwnSizes) {
  // Parameters 27, 59 and 7 would give 0, 1.5 and 2.5 without the mode, so the values expected
  // below can come only from its replacements.
  const RunValues v = derive_values(parameters({{3, 1}, {4, 6}, {27, 0}, {28, 205}, {58, 4}, {59, 3}, {7, 2.5f}}));
  EXPECT_TRUE(v.mode205);
  EXPECT_EQ(v.closing_count, 2);
  EXPECT_EQ(v.p27, 3.0f);
  EXPECT_EQ(v.small, 0.01f);
  EXPECT_EQ(v.box_difference, 0.01f);
  EXPECT_EQ(v.p58, 0.01f);
  EXPECT_EQ(v.limit_step, 9999.0f);
  EXPECT_FLOAT_EQ(v.small_difference, 5.0f);
  EXPECT_FALSE(v.zone_mode);
}

}  // namespace
}  // namespace kvl::levrough
