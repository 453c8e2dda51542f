/*
 * Checks the small geometric helpers of srfeval with single calls and hand-made numbers. Most
 * cases sit just on either side of a threshold, which fixes where a helper stops computing and
 * returns its special value instead. The matrices used here share one layout of twelve floats, so
 * apply, the axis frames and the product and transform tests can be read together. The calls need
 * no pool blocks, tables or files, and the tests do not depend on one another.
 */
#include "programs/flatlevel/surface/srfeval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kvl::flatlevel::surface {
namespace {

// p() is often called on a temporary. The pointer is valid until the end of the full expression,
// which covers the helper call but not a pointer stored for later.
struct V {
  float x, y, z;
  const float* p() const { return &x; }
};

// The matrix of the typed blocks applied to a point.
V apply(const float* m, V p) {
  // The first three floats are the image of the x axis, then come those of y and z, and the last
  // three are the translation.
  return {m[0] * p.x + m[3] * p.y + m[6] * p.z + m[9], m[1] * p.x + m[4] * p.y + m[7] * p.z + m[10],
          m[2] * p.x + m[5] * p.y + m[8] * p.z + m[11]};
}

TEST(SegmentDistance, FootInsideOutsideAndShortSegments) {
  struct Case {
    const char* name;
    V m, a, b;
    float expected;
  };
  // At a squared length of up to 0.0001 the distance to the first point is taken, without looking
  // for a foot. So (0.02, 3, 4) gives sqrt(0.0004 + 25) for the shorter segment but lies outside
  // the slightly longer one.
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
  // b lies 5 above a, at right angles to d, hence the expected local point (5, 0, 0).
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
  // Checked before the accepted call below, which fills the matrix: a refusal has to leave the
  // output as it was.
  EXPECT_EQ(to_axis[0], 0.0f);
  EXPECT_TRUE(axis_frames(a.p(), d.p(), V{2.0e-6f, 0, 7}.p(), to_axis, from_axis));
}

}  // namespace
}  // namespace kvl::flatlevel::surface

namespace kvl::flatlevel::surface {
namespace {

TEST(ThreePointRadius, ThresholdsAndAQuarterCircle) {
  const float r = 7.0f;
  const float s = std::sqrt(0.5f);
  EXPECT_NEAR(three_point_radius(V{r, 0, 0}.p(), V{r * s, r * s, 0}.p(), V{0, r, 0}.p()), r, 1e-4f);
  // Half chord below 0.002, sagitta below 0.0001.
  EXPECT_EQ(three_point_radius(V{0, 0, 0}.p(), V{0.001f, 1, 0}.p(), V{0.0039f, 0, 0}.p()), kNoRadius);
  // The half chord is 0.00205 here, against 0.00195 in the line before, so only this one passes
  // the limit of 0.002.
  EXPECT_NE(three_point_radius(V{0, 0, 0}.p(), V{0.002f, 1, 0}.p(), V{0.0041f, 0, 0}.p()), kNoRadius);
  EXPECT_EQ(three_point_radius(V{0, 0, 0}.p(), V{1, 0.00009f, 0}.p(), V{2, 0, 0}.p()), kNoRadius);
  // With half chord 1 and sagitta 0.0002 the radius is (1 + 0.0002²) / (2 * 0.0002), about 2500.
  EXPECT_NEAR(three_point_radius(V{0, 0, 0}.p(), V{1, 0.0002f, 0}.p(), V{2, 0, 0}.p()), 2500.0f, 1.0f);
}

TEST(PlaneHelpers, NormalsAndTheirThresholds) {
  float n[3];
  EXPECT_EQ(plane_of_points(V{0, 0, 0}.p(), V{1, 0, 0}.p(), V{0, 1, 0}.p(), n), 1);
  EXPECT_EQ(n[2], 1.0f);
  // The cross product points down to (0, 0, -1). The normal is turned over and the result -1
  // records that.
  EXPECT_EQ(plane_of_points(V{0, 0, 0}.p(), V{0, 1, 0}.p(), V{1, 0, 0}.p(), n), -1);  // turned up
  EXPECT_EQ(n[2], 1.0f);
  EXPECT_EQ(plane_of_points(V{0, 0, 0}.p(), V{0.019f, 0, 0}.p(), V{0, 1, 0}.p(), n), 0);  // short edge
  EXPECT_EQ(plane_of_points(V{0, 0, 0}.p(), V{1, 0, 0}.p(), V{2, 0, 0}.p(), n), 0);       // no normal
  // A vertical plane has a normal, but not an upward one.
  EXPECT_EQ(plane_of_points(V{0, 0, 0}.p(), V{1, 0, 0}.p(), V{0, 0, 1}.p(), n), 1);
  EXPECT_EQ(plane_of_points_upward(V{0, 0, 0}.p(), V{1, 0, 0}.p(), V{0, 0, 1}.p(), n), 0);
  float offset = 0;
  // The given normal has length 2 and is brought to unit length first. That makes the offset -5
  // and not -10.
  EXPECT_TRUE(plane_through_point(V{0, 0, 5}.p(), V{0, 0, 2}.p(), n, offset));
  EXPECT_EQ(offset, -5.0f);
  EXPECT_FALSE(plane_through_point(V{0, 0, 5}.p(), V{0, 0, 0}.p(), n, offset));
}

TEST(PlaneHelpers, CircleThroughThreePoints) {
  float c[2] = {0, 0};
  EXPECT_NEAR(circle_in_plane(V{5, 0, 0}.p(), V{0, 5, 0}.p(), V{-5, 0, 0}.p(), c), 5.0f, 1e-5f);
  EXPECT_NEAR(c[0], 0.0f, 1e-5f);
  EXPECT_NEAR(c[1], 0.0f, 1e-5f);
  // Two values stand for no usable circle: 9999900 where points lie too close together, as here,
  // and 9999999 where they are spaced well enough but almost in line.
  EXPECT_EQ(circle_in_plane(V{0, 0, 0}.p(), V{0.019f, 0, 0}.p(), V{1, 1, 0}.p(), c), 9999900.0f);
  EXPECT_EQ(circle_in_plane(V{0, 0, 0}.p(), V{1, 0, 0}.p(), V{1.39f, 0, 0}.p(), c), 9999900.0f);
  EXPECT_EQ(circle_in_plane(V{0, 0, 0}.p(), V{1, 0, 0}.p(), V{2, 0.00001f, 0}.p(), c), 9999999.0f);
  float y = -1;
  int flag = 0;
  // x = 0.5 is a quarter of the way from 0 to 2, so y is a quarter of 4. The fourth argument is
  // the smallest span in x that is accepted.
  interpolate_on_segment(V{0, 0, 0}.p(), V{2, 4, 0}.p(), 0.5f, 1.0f, y, flag);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(y, 1.0f);
  interpolate_on_segment(V{0, 0, 0}.p(), V{2, 4, 0}.p(), 2.5f, 1.0f, y, flag);
  EXPECT_EQ(flag, 0);
  interpolate_on_segment(V{0, 0, 0}.p(), V{0.5f, 4, 0}.p(), 0.25f, 1.0f, y, flag);
  EXPECT_EQ(flag, 0);  // span below the minimum
  interpolate_on_segment(V{1, 0, 0}.p(), V{1, 4, 0}.p(), 1.0f, 0.0f, y, flag);
  EXPECT_EQ(flag, 0);  // no division by a zero span
}

TEST(Matrices, ProductTransformAndRotation) {
  const float shift[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3};
  const float turn[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0};  // 90 degrees about z
  float both[12];
  // The order shows in the result: (1, 0, 0) shifts to (2, 2, 3) and turns to (-2, 2, 3). Turning
  // first would give (1, 3, 3).
  matrix_product(shift, turn, both);  // shift first, then turn
  float p[3] = {1, 0, 0};
  matrix_transform(both, p);
  EXPECT_EQ(std::vector<float>(p, p + 3), (std::vector<float>{-2, 2, 3}));
  float c[3];
  cross_product(V{1, 0, 0}.p(), V{0, 1, 0}.p(), c);
  EXPECT_EQ(c[2], 1.0f);
  EXPECT_FLOAT_EQ(line_distance(V{3, 4, 9}.p(), V{0, 0, 1}.p(), V{0, 0, 1}.p()), 5.0f);
  EXPECT_EQ(distance3_squared(V{1, 2, 3}.p(), V{1, 2, 5}.p()), 4.0f);
}

}  // namespace
}  // namespace kvl::flatlevel::surface
