#include "programs/flatlevel/surface/srfeval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kvl::flatlevel::surface {
namespace {

struct V {
  float x, y, z;
  const float* p() const { return &x; }
};

// The matrix of the typed blocks applied to a point.
V apply(const float* m, V p) {
  return {m[0] * p.x + m[3] * p.y + m[6] * p.z + m[9], m[1] * p.x + m[4] * p.y + m[7] * p.z + m[10],
          m[2] * p.x + m[5] * p.y + m[8] * p.z + m[11]};
}

TEST(SegmentDistance, FootInsideOutsideAndShortSegments) {
  struct Case {
    const char* name;
    V m, a, b;
    float expected;
  };
  const std::vector<Case> cases = {
      {"foot inside", {1, 2, 0}, {0, 0, 0}, {4, 0, 0}, 2.0f},
      {"foot at the end", {4, 0, 3}, {0, 0, 0}, {4, 0, 0}, 3.0f},
      {"foot before the start", {-0.5f, 1, 0}, {0, 0, 0}, {4, 0, 0}, kOutsideSegment},
      {"foot past the end", {4.5f, 1, 0}, {0, 0, 0}, {4, 0, 0}, kOutsideSegment},
      {"squared length 0.0001 counts as a point", {0, 3, 4}, {0, 0, 0}, {0.01f, 0, 0}, 5.0f},
      {"a little longer is a segment", {0, 3, 4}, {0, 0, 0}, {0.0101f, 0, 0}, 5.0f},
      {"a point past a longer one", {0.02f, 3, 4}, {0, 0, 0}, {0.0101f, 0, 0}, kOutsideSegment},
      {"a point past a short one", {0.02f, 3, 4}, {0, 0, 0}, {0.01f, 0, 0}, std::sqrt(0.0004f + 25.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(segment_distance(c.m.p(), c.a.p(), c.b.p()), c.expected);
  }
}

TEST(AxisFrames, ThereAndBackIsTheIdentity) {
  const float s = std::sqrt(0.5f);
  const V a{1, 2, 3}, d{s, s, 0}, b{1, 2, 8};
  float to_axis[12], from_axis[12];
  ASSERT_TRUE(axis_frames(a.p(), d.p(), b.p(), to_axis, from_axis));
  // The reference point lies on the frame's x axis at its distance.
  const V local = apply(to_axis, b);
  EXPECT_NEAR(local.x, 5.0f, 1e-5f);
  EXPECT_NEAR(local.y, 0.0f, 1e-5f);
  EXPECT_NEAR(local.z, 0.0f, 1e-5f);
  for (const V p : {V{0, 0, 0}, V{10, -3, 7}, V{-2.5f, 4, 1}}) {
    const V back = apply(from_axis, apply(to_axis, p));
    EXPECT_NEAR(back.x, p.x, 1e-5f);
    EXPECT_NEAR(back.y, p.y, 1e-5f);
    EXPECT_NEAR(back.z, p.z, 1e-5f);
  }
  // A point of the axis goes to the frame's z axis.
  const V on_axis = apply(to_axis, V{1 + 2 * s, 2 + 2 * s, 3});
  EXPECT_NEAR(on_axis.x, 0.0f, 1e-5f);
  EXPECT_NEAR(on_axis.y, 0.0f, 1e-5f);
}

TEST(AxisFrames, AReferencePointOnTheAxisFixesNoFrame) {
  float to_axis[12] = {}, from_axis[12] = {};
  const V a{0, 0, 0}, d{0, 0, 1};
  EXPECT_FALSE(axis_frames(a.p(), d.p(), V{0, 0, 7}.p(), to_axis, from_axis));
  EXPECT_FALSE(axis_frames(a.p(), d.p(), V{5.0e-7f, 0, 7}.p(), to_axis, from_axis));
  EXPECT_EQ(to_axis[0], 0.0f);
  EXPECT_TRUE(axis_frames(a.p(), d.p(), V{2.0e-6f, 0, 7}.p(), to_axis, from_axis));
}

}  // namespace
}  // namespace kvl::flatlevel::surface
