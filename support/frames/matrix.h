// 4x4 matrices, points and boxes of the coordinate frames. A matrix is 16
// floats row after row, element (i, j) at index 4i + j. Points and vectors
// are row vectors multiplied on the left (p' = p M); the translation is row 3.
// A box is xmin, xmax, ymin, ymax, zmin, zmax (a 2D box the first four).
// Every routine returns an int (0 unless said otherwise).
#pragma once

namespace kvl::support {

// The tolerance of the comparisons.
inline constexpr double kMatrixTolerance = 1e-6;

// m becomes the identity.
int mat_identity(float* m);
// Copies the 16 elements of src into dst.
int mat_copy(float* dst, const float* src);
// out = a b, summed in double precision; out may be a or b.
int mat_mult(const float* a, const float* b, float* out);
// out = inverse of m by the adjugate, divided by the determinant of m's
// upper-left 3x3 block (the determinant of m when its last column is
// 0, 0, 0, 1). A singular block gives non-finite elements; out may be m.
int mat_inverse(const float* m, float* out);
// m = m Rx(ax) Ry(ay) Rz(az), angles in radians.
int mat_rotate_xyz(float* m, double ax, double ay, double az);
// The rotation angles of m. With flag non-zero they invert mat_rotate_xyz;
// with flag 0 they are read in the transposed convention.
int mat_angles(const float* m, double* ax, double* ay, double* az, int flag);
// 1 when both matrices are given and all elements are equal by real_equal.
int mat_equal(const float* a, const float* b);
// 1 when b equals a within 1e-6 relative to |a|, or, for |a| below 1e-6,
// when |b| is below 1e-6. Not symmetric.
int real_equal(double a, double b);
// 1 when both boxes are given and every element differs by less than 1e-6.
int box4_equal(const float* a, const float* b);
int box6_equal(const float* a, const float* b);
// a = a + b and a = a - b on 3 floats.
int vec_add(float* a, const float* b);
int vec_sub(float* a, const float* b);
// out = p M with the translation; out may be p.
int mat_apply_point(const float* p, const float* m, float* out);
// out = v M without the translation; out may be v.
int mat_apply_vector(const float* v, const float* m, float* out);
// The axis-aligned box around the transformed box; out may be box.
int box_transform(const float* box, const float* m, float* out);

}  // namespace kvl::support
