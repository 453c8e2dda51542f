#include "programs/flatlevel/surface/srfeval.h"

#include <cmath>

namespace kvl::flatlevel::surface {

namespace {

float dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

float distance(const float* a, const float* b) {
  const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(dot(d, d));
}

}  // namespace

float segment_distance(const float* m, const float* a, const float* b) {
  const float ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const float length2 = dot(ab, ab);
  if (length2 <= kShortSegment2) return distance(m, a);
  const float am[3] = {m[0] - a[0], m[1] - a[1], m[2] - a[2]};
  const float t = dot(am, ab) / length2;
  if (t < 0.0f || t > 1.0f) return kOutsideSegment;
  const float foot[3] = {a[0] + t * ab[0], a[1] + t * ab[1], a[2] + t * ab[2]};
  return distance(m, foot);
}

bool axis_frames(const float* a, const float* d, const float* b, float* to_axis, float* from_axis) {
  const float ab[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  const float along = dot(d, ab);
  const float f[3] = {a[0] - along * d[0], a[1] - along * d[1], a[2] - along * d[2]};
  const float radius = distance(b, f);
  if (!(radius >= kOnAxis)) return false;
  const float x[3] = {(b[0] - f[0]) / radius, (b[1] - f[1]) / radius, (b[2] - f[2]) / radius};
  const float y[3] = {d[1] * x[2] - d[2] * x[1], d[2] * x[0] - d[0] * x[2], d[0] * x[1] - d[1] * x[0]};
  for (int i = 0; i < 3; ++i) {
    from_axis[i] = x[i];
    from_axis[3 + i] = y[i];
    from_axis[6 + i] = d[i];
    from_axis[9 + i] = f[i];
    // Rows X, Y, d: column i of the transpose holds the i-th coordinates.
    to_axis[3 * i] = x[i];
    to_axis[3 * i + 1] = y[i];
    to_axis[3 * i + 2] = d[i];
  }
  to_axis[9] = -dot(x, f);
  to_axis[10] = -dot(y, f);
  to_axis[11] = -dot(d, f);
  return true;
}

}  // namespace kvl::flatlevel::surface
