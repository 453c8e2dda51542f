/*
 * Computes with row-vector 4x4 matrices in float arrays owned by the caller, taking products and
 * minors in double. The inverse is assembled from 3x3 minors and the rotations from single-plane
 * turns; both pass through a local buffer, so a result may replace its own input. No state is kept
 * between calls. Matrix and box comparisons answer 0 for a null pointer, while the other routines
 * need valid ones.
 */
#include "support/frames/matrix.h"

#include <cmath>
#include <cstring>

namespace kvl::support {
namespace {

// The bounds of the two readings of the x angle in mat_angles: near 0 or
// near pi the cosine is large enough to divide by, elsewhere the sine.
constexpr double kQuarterPi = 0.7853981633974483;
constexpr double kThreeQuarterPi = 2.356194490192345;

// Widens to double, so products of elements are not rounded to float before they are summed.
double at(const float* m, int i, int j) { return m[4 * i + j]; }

// Determinant of the 3x3 minor of m without row `row` and column `col`.
double minor3(const float* m, int row, int col) {
  // r and c list the kept indices in ascending order, which fixes the sign of the determinant: row
  // 1 gives r = {0, 2, 3}.
  int r[3], c[3];
  for (int k = 0, n = 0; k < 4; ++k)
    if (k != row) r[n++] = k;
  for (int k = 0, n = 0; k < 4; ++k)
    if (k != col) c[n++] = k;
  const auto e = [&](int i, int j) { return at(m, r[i], c[j]); };
  return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) -
         e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
         e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}

// An identity with the 2x2 rotation block at rows and columns p and q:
// (p, p) = c, (p, q) = s, (q, p) = -s, (q, q) = c.
void plane_rotation(float* r, int p, int q, double angle) {
  mat_identity(r);
  const auto c = static_cast<float>(std::cos(angle));
  const auto s = static_cast<float>(std::sin(angle));
  r[4 * p + p] = c;
  r[4 * p + q] = s;
  r[4 * q + p] = -s;
  r[4 * q + q] = c;
}

int box_equal(const float* a, const float* b, int n) {
  if (a == nullptr || b == nullptr) return 0;
  // Written as a negated "less than" so that a NaN difference counts as unequal.
  for (int k = 0; k < n; ++k)
    if (!(std::fabs(static_cast<double>(a[k]) - b[k]) < kMatrixTolerance)) return 0;
  return 1;
}

}  // namespace

int mat_identity(float* m) {
  for (int k = 0; k < 16; ++k) m[k] = (k % 5 == 0) ? 1.0f : 0.0f;
  return 0;
}

int mat_copy(float* dst, const float* src) {
  std::memmove(dst, src, 16 * sizeof(float));
  return 0;
}

int mat_mult(const float* a, const float* b, float* out) {
  // Holds the product until all sums are done; writing straight to an out that is also a or b
  // would change elements still to be read.
  float work[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += at(a, i, k) * at(b, k, j);
      work[4 * i + j] = static_cast<float>(sum);
    }
  return mat_copy(out, work);
}

int mat_inverse(const float* m, float* out) {
  double adj[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      const double sign = ((i + j) % 2 == 0) ? 1.0 : -1.0;
      // The swapped index puts the cofactor of (i, j) at (j, i), the transpose that the adjugate
      // needs.
      adj[4 * j + i] = sign * minor3(m, i, j);
    }
  // The cofactor of (3, 3). For a diagonal of 2, 0.5, 25.4, 1 it is 25.4; adj[0] = 0.5 * 25.4 =
  // 12.7 then gives 0.5, the inverse of 2.
  const double det = adj[15];
  float work[16];
  for (int k = 0; k < 16; ++k) work[k] = static_cast<float>(adj[k] / det);
  return mat_copy(out, work);
}

int mat_rotate_xyz(float* m, double ax, double ay, double az) {
  float r[16];
  plane_rotation(r, 1, 2, ax);
  mat_mult(m, r, m);
  // The order (2, 0) matters: it puts -sin at (0, 2), the sign mat_angles expects, and turns z
  // towards x for a positive angle.
  plane_rotation(r, 2, 0, ay);
  mat_mult(m, r, m);
  plane_rotation(r, 0, 1, az);
  mat_mult(m, r, m);
  return 0;
}

int mat_angles(const float* m, double* ax, double* ay, double* az, int flag) {
  const auto near_axis = [](double angle) {
    const double a = std::fabs(angle);
    return a <= kQuarterPi || a >= kThreeQuarterPi;
  };
  double x, c;
  if (flag != 0) {
    // Column 2 of Rx Ry Rz is (-sin ay, sin ax cos ay, cos ax cos ay). Dividing out the x angle
    // leaves c = cos ay, not negative, so ay comes back within -pi/2 to pi/2.
    x = std::atan2(at(m, 1, 2), at(m, 2, 2));
    c = near_axis(x) ? at(m, 2, 2) / std::cos(x) : at(m, 1, 2) / std::sin(x);
    *ay = std::atan2(-at(m, 0, 2), c);
    *az = std::atan2(at(m, 0, 1), at(m, 0, 0));
  } else {
    // The same reading with rows and columns exchanged and the sines negated; these angles rebuild
    // m as Rz Ry Rx.
    x = std::atan2(-at(m, 2, 1), at(m, 2, 2));
    c = near_axis(x) ? at(m, 2, 2) / std::cos(x) : -at(m, 2, 1) / std::sin(x);
    *ay = std::atan2(at(m, 2, 0), c);
    *az = std::atan2(-at(m, 1, 0), at(m, 0, 0));
  }
  *ax = x;
  return 0;
}

int real_equal(double a, double b) {
  // For a = 1000 the allowed difference is 0.001. Near 0 a relative bound would shrink to nothing,
  // hence the absolute test.
  const double size = std::fabs(a);
  if (size >= kMatrixTolerance) return std::fabs(a - b) < kMatrixTolerance * size ? 1 : 0;
  return std::fabs(b) < kMatrixTolerance ? 1 : 0;
}

int mat_equal(const float* a, const float* b) {
  if (a == nullptr || b == nullptr) return 0;
  for (int k = 0; k < 16; ++k)
    if (!real_equal(a[k], b[k])) return 0;
  return 1;
}

int box4_equal(const float* a, const float* b) { return box_equal(a, b, 4); }
int box6_equal(const float* a, const float* b) { return box_equal(a, b, 6); }

int vec_add(float* a, const float* b) {
  for (int k = 0; k < 3; ++k) a[k] += b[k];
  return 0;
}

int vec_sub(float* a, const float* b) {
  for (int k = 0; k < 3; ++k) a[k] -= b[k];
  return 0;
}

int mat_apply_point(const float* p, const float* m, float* out) {
  // Read before the first write, which lets out be p.
  const float x = p[0], y = p[1], z = p[2];
  for (int j = 0; j < 3; ++j) out[j] = x * m[j] + y * m[4 + j] + z * m[8 + j] + m[12 + j];
  return 0;
}

int mat_apply_vector(const float* v, const float* m, float* out) {
  const float x = v[0], y = v[1], z = v[2];
  for (int j = 0; j < 3; ++j) out[j] = x * m[j] + y * m[4 + j] + z * m[8 + j];
  return 0;
}

int box_transform(const float* box, const float* m, float* out) {
  const float corner[3] = {box[0], box[2], box[4]};
  const float edges[3][3] = {
      {box[1] - box[0], 0.0f, 0.0f}, {0.0f, box[3] - box[2], 0.0f}, {0.0f, 0.0f, box[5] - box[4]}};
  float origin[3];
  mat_apply_point(corner, m, origin);
  float low[3] = {origin[0], origin[1], origin[2]};
  float high[3] = {origin[0], origin[1], origin[2]};
  // Each edge component stretches one side of the bounds, so the eight corners need not be
  // transformed. A quarter turn about z sends edge (2, 0, 0) to (0, 2, 0), raising high y by 2,
  // and (0, 1, 0) to (-1, 0, 0), lowering low x by 1.
  for (const auto& edge : edges) {
    float e[3];
    mat_apply_vector(edge, m, e);
    for (int axis = 0; axis < 3; ++axis) {
      if (e[axis] < 0.0f)
        low[axis] += e[axis];
      else
        high[axis] += e[axis];
    }
  }
  for (int axis = 0; axis < 3; ++axis) {
    out[2 * axis] = low[axis];
    out[2 * axis + 1] = high[axis];
  }
  return 0;
}

}  // namespace kvl::support
