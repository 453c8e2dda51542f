/*
 * Checks the matrix routines against results worked out by hand and against each other: a product
 * with the inverse must give the identity, and angles read from a matrix must be those it was
 * built from. Small builders return matrices by value, so a test can change its own copy freely.
 * In-place calls are compared exactly with separate-output calls, since both run the same
 * arithmetic, whereas values that went through sines or cosines get a tolerance.
 */
#include "support/frames/matrix.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

namespace kvl::support {
namespace {

using Mat = std::array<float, 16>;

constexpr double kPi = std::numbers::pi;

Mat identity() {
  Mat m;
  mat_identity(m.data());
  return m;
}

// Starts from the identity because mat_rotate_xyz multiplies onto what the matrix holds; the
// result is Rx Ry Rz alone.
Mat rotation(double ax, double ay, double az) {
  Mat m = identity();
  mat_rotate_xyz(m.data(), ax, ay, az);
  return m;
}

// Overwrites the translation row and leaves the 3x3 block, so the shift acts after the block and
// is not turned by it.
Mat with_translation(Mat m, float tx, float ty, float tz) {
  m[12] = tx;
  m[13] = ty;
  m[14] = tz;
  return m;
}

// Compares as many elements as want lists, so got must hold at least that many. A tol of 0 asks
// for exact equality.
void expect_near(const float* got, std::initializer_list<float> want, float tol, const char* what) {
  int k = 0;
  for (float w : want) {
    EXPECT_NEAR(got[k], w, tol) << what << " element " << k;
    ++k;
  }
}

// With a = 1e-3 the bound is 1e-9: a difference of 9e-10 passes and 2e-9 fails. In the last pair
// the difference 1.0000005e-6 exceeds the bound 1e-6 set by a = 1, but not the bound of about
// 1.000001e-6 set by the larger operand.
TEST(RealEqual, RelativeAboveToleranceAbsoluteBelow) {
  struct Case {
    double a, b;
    int want;
  } cases[] = {
      {0, 5e-7, 1},          {0, 2e-6, 0},         {5e-7, 0, 1},
      {1000, 1000.0009, 1},  {1000, 1000.002, 0},  {-1000, -1000.0009, 1},
      {1e-3, 1.0000009e-3, 1}, {1e-3, 1.000002e-3, 0},
      // Not symmetric: the size of a sets the tolerance.
      {1.0, 1.0 + 1.0000005e-6, 0}, {1.0 + 1.0000005e-6, 1.0, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(real_equal(c.a, c.b), c.want) << c.a << " vs " << c.b;
}

TEST(MatEqual, NeedsBothOperandsAndEveryElement) {
  Mat a = identity(), b = identity();
  EXPECT_EQ(mat_equal(a.data(), b.data()), 1);
  EXPECT_EQ(mat_equal(a.data(), nullptr), 0);
  EXPECT_EQ(mat_equal(nullptr, b.data()), 0);
  b[15] = 1.0000005f;
  EXPECT_EQ(mat_equal(a.data(), b.data()), 1);
  // The matching element of a is 0, so the absolute bound of 1e-6 applies and 3e-6 is too far.
  b[14] = 3e-6f;
  EXPECT_EQ(mat_equal(a.data(), b.data()), 0);
}

TEST(BoxEqual, AbsoluteToleranceOnEachElement) {
  float a[6] = {0, 1, 2, 3, 4, 5}, b[6] = {0, 1, 2, 3, 4, 5};
  EXPECT_EQ(box6_equal(a, b), 1);
  // The next float above 5 is about 4.8e-7 away, still inside the bound of 1e-6.
  b[5] = 5.0000005f;
  EXPECT_EQ(box6_equal(a, b), 1);
  b[5] = 5.00001f;
  EXPECT_EQ(box6_equal(a, b), 0);
  EXPECT_EQ(box4_equal(a, b), 1);  // only the first four count
  b[3] = 3.01f;
  EXPECT_EQ(box4_equal(a, b), 0);
  EXPECT_EQ(box4_equal(a, nullptr), 0);
}

TEST(MatMult, RowVectorOrderAndAliasing) {
  // Rotation then translation: a point goes through a first.
  const Mat a = rotation(0, 0, kPi / 2);
  // The turn takes (1, 0, 0) to (0, 1, 0) and the shift then gives (10, 1, 0). In the other order
  // the point would end at (0, 11, 0).
  const Mat b = with_translation(identity(), 10, 0, 0);
  Mat ab;
  mat_mult(a.data(), b.data(), ab.data());
  const float p[3] = {1, 0, 0};
  float q[3];
  mat_apply_point(p, ab.data(), q);
  expect_near(q, {10, 1, 0}, 1e-6f, "a then b");

  Mat into_a = a, into_b = b;
  mat_mult(into_a.data(), b.data(), into_a.data());
  mat_mult(a.data(), into_b.data(), into_b.data());
  EXPECT_EQ(into_a, ab);
  EXPECT_EQ(into_b, ab);
  Mat square = a, expect;
  mat_mult(a.data(), a.data(), expect.data());
  // Both operands and the output are one array here, the strictest case for the local buffer in
  // mat_mult.
  mat_mult(square.data(), square.data(), square.data());
  EXPECT_EQ(square, expect);
}

TEST(MatMult, SumsInDoublePrecision) {
  // 1e8 + 1 - 1e8 is 0 in float arithmetic but 1 in double.
  Mat a{}, b{};
  // Row 0 of a meets three ones in column 0 of b. Floats near 1e8 are 8 apart, so a float sum
  // would lose the 1.
  a[0] = 1e8f;
  a[1] = 1.0f;
  a[2] = -1e8f;
  b[0] = b[4] = b[8] = 1.0f;
  Mat out;
  mat_mult(a.data(), b.data(), out.data());
  EXPECT_EQ(out[0], 1.0f);
}

TEST(MatInverse, TimesTheOriginalIsTheIdentity) {
  Mat scaled = identity();
  scaled[0] = 2;
  scaled[5] = 0.5f;
  scaled[10] = 25.4f;
  Mat sheared = identity();
  sheared[4] = 0.3f;
  sheared[9] = -1.5f;
  // In each case the last column is 0, 0, 0, 1, which mat_inverse needs because it divides by the
  // determinant of the 3x3 block. Together they cover turns, a scale with determinant 25.4 and a
  // shear.
  const Mat cases[] = {
      with_translation(rotation(0.3, -0.7, 1.9), 10, -20, 5.5f),
      with_translation(rotation(kPi / 2, 0, kPi), 0, 100, 0),
      with_translation(scaled, 1, 2, 3),
      with_translation(sheared, -4, 0, 7),
  };
  const Mat id = identity();
  for (const auto& m : cases) {
    Mat inv, prod, in_place = m;
    mat_inverse(m.data(), inv.data());
    mat_mult(m.data(), inv.data(), prod.data());
    // Translations reach 100, where neighbouring floats are about 7.6e-6 apart, so the bound is
    // wider than for plain rotations.
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(prod[k], id[k], 2e-5f) << "m inv, element " << k;
    mat_mult(inv.data(), m.data(), prod.data());
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(prod[k], id[k], 2e-5f) << "inv m, element " << k;
    mat_inverse(in_place.data(), in_place.data());
    EXPECT_EQ(in_place, inv);
  }
}

TEST(MatInverse, SingularBlockGivesNonFiniteElements) {
  Mat m = identity();
  m[10] = 0;  // z collapses
  Mat inv;
  mat_inverse(m.data(), inv.data());
  bool non_finite = false;
  // The determinant is 0, so a zero cofactor gives NaN and the cofactor 1 at (2, 2) gives
  // infinity; isfinite rejects both.
  for (float v : inv) non_finite |= !std::isfinite(v);
  EXPECT_TRUE(non_finite);
}

TEST(MatRotate, AxesTurnPositivelyInXThenYThenZOrder) {
  struct Case {
    double ax, ay, az;
    float in[3];
    std::initializer_list<float> want;
  } cases[] = {
      {kPi / 2, 0, 0, {0, 1, 0}, {0, 0, 1}},
      {0, kPi / 2, 0, {0, 0, 1}, {1, 0, 0}},
      {0, 0, kPi / 2, {1, 0, 0}, {0, 1, 0}},
      // X first: y goes to z, which the Z turn leaves alone.
      {kPi / 2, 0, kPi / 2, {0, 1, 0}, {0, 0, 1}},
      // Z last: x stays under X, then goes to y.
      {kPi / 2, 0, kPi / 2, {1, 0, 0}, {0, 1, 0}},
  };
  for (const auto& c : cases) {
    const Mat m = rotation(c.ax, c.ay, c.az);
    float out[3];
    mat_apply_vector(c.in, m.data(), out);
    expect_near(out, c.want, 1e-6f, "rotated");
  }
  // The turn multiplies onto what m already holds.
  Mat m = with_translation(identity(), 5, 0, 0);
  // The new turn acts after the shift, so the origin goes to (5, 0, 0) and then to (0, 5, 0).
  // Multiplied on the other side, it would stay at (5, 0, 0).
  mat_rotate_xyz(m.data(), 0, 0, kPi / 2);
  const float origin[3] = {0, 0, 0};
  float out[3];
  mat_apply_point(origin, m.data(), out);
  expect_near(out, {0, 5, 0}, 1e-5f, "translation turned");
}

TEST(MatAngles, FlagOneInvertsRotateFlagZeroReadsTheTranspose) {
  // Each y angle lies between -pi/2 and pi/2, the range mat_angles returns. The x angles reach
  // both divisions: 1.2 and 2.0 use the sine, -2.6 and 3.0 the cosine, and pi/4 sits at the bound.
  const double triples[][3] = {
      {0, 0, 0},       {0.1, 0.2, 0.3},   {-0.5, 0.4, 2.5}, {1.2, -0.3, -2.9},
      {2.0, 0.7, 0.1}, {-2.6, -1.1, 1.0}, {kPi / 4, 0.2, -0.2}, {3.0, 0.0, 0.5},
  };
  for (const auto& t : triples) {
    const Mat m = rotation(t[0], t[1], t[2]);
    double ax, ay, az;
    mat_angles(m.data(), &ax, &ay, &az, 1);
    EXPECT_NEAR(ax, t[0], 1e-5) << t[0] << " " << t[1] << " " << t[2];
    EXPECT_NEAR(ay, t[1], 1e-5) << t[0] << " " << t[1] << " " << t[2];
    EXPECT_NEAR(az, t[2], 1e-5) << t[0] << " " << t[1] << " " << t[2];

    // Transposing a pure rotation inverts it, so flag 0 must return the three angles negated: 0.1,
    // 0.2, 0.3 come back as -0.1, -0.2, -0.3.
    Mat transposed;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) transposed[4 * i + j] = m[4 * j + i];
    mat_angles(transposed.data(), &ax, &ay, &az, 0);
    EXPECT_NEAR(ax, -t[0], 1e-5) << "transposed";
    EXPECT_NEAR(ay, -t[1], 1e-5) << "transposed";
    EXPECT_NEAR(az, -t[2], 1e-5) << "transposed";
  }
}

TEST(MatApply, PointTakesTheTranslationVectorDoesNot) {
  const Mat m = with_translation(rotation(0, 0, kPi / 2), 10, 20, 30);
  float p[3] = {1, 2, 3}, out[3];
  mat_apply_point(p, m.data(), out);
  // The quarter turn maps (x, y) to (-y, x), so (1, 2, 3) becomes (-2, 1, 3); adding (10, 20, 30)
  // gives (8, 21, 33).
  expect_near(out, {8, 21, 33}, 1e-5f, "point");
  mat_apply_vector(p, m.data(), out);
  expect_near(out, {-2, 1, 3}, 1e-6f, "vector");
  mat_apply_point(p, m.data(), p);  // in place
  expect_near(p, {8, 21, 33}, 1e-5f, "point in place");
}

TEST(Vec, AddAndSubtract) {
  float a[3] = {1, 2, 3};
  const float b[3] = {0.5f, -2, 10};
  vec_add(a, b);
  // Exact comparison works because these values and their sums have exact float forms.
  expect_near(a, {1.5f, 0, 13}, 0, "add");
  vec_sub(a, b);
  expect_near(a, {1, 2, 3}, 0, "sub");
}

// The half turn about y negates x and z, so the range 1 to 2 becomes -2 to -1: the bounds must
// change places to stay in minimum, maximum order.
TEST(BoxTransform, BoundsTheTurnedBox) {
  struct Case {
    Mat m;
    float box[6];
    float want[6];
  } cases[] = {
      {rotation(0, 0, kPi / 2), {0, 2, 0, 1, 0, 3}, {-1, 0, 0, 2, 0, 3}},
      {with_translation(identity(), 1, -1, 5), {0, 2, 0, 1, 0, 3}, {1, 3, -1, 0, 5, 8}},
      {rotation(0, kPi, 0), {1, 2, 3, 4, 5, 6}, {-2, -1, 3, 4, -6, -5}},
  };
  for (const auto& c : cases) {
    float out[6];
    box_transform(c.box, c.m.data(), out);
    EXPECT_EQ(box6_equal(out, c.want), 1)
        << out[0] << " " << out[1] << " " << out[2] << " " << out[3] << " " << out[4] << " " << out[5];
  }
}

}  // namespace
}  // namespace kvl::support
