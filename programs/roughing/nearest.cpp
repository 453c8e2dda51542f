/*
 * Measures a point against the segments of a run: segment_foot gives the foot and distance for one
 * segment, and nearest_on_run keeps the best.
 */
#include "programs/roughing/nearest.h"

#include "machining/geometry/geometry.h"

namespace kvl::levrough {

bool segment_foot(float px, float py, float ax, float ay, float bx, float by, float& fx, float& fy, float& d) {
  const float a[3] = {ax, ay, 0.0f}, b[3] = {bx, by, 0.0f};
  int within = 0;
  float fz = 0.0f;
  machining::projseg(within, px, py, 0.0f, a, b, fx, fy, fz);
  if (within != 1) fx = ax, fy = ay;
  d = plane_distance(px, py, fx, fy);
  return within == 1;
}

bool nearest_on_run(float px, float py, const float* x, const float* y, int first, int last, RunFoot& best) {
  bool replaced = false;
  // Segment i joins x[i - 1] and x[i]; best carries over, so successive runs can share one search.
  for (int i = first; i < last; ++i) {
    float fx, fy, d;
    const bool inside = segment_foot(px, py, x[i - 1], y[i - 1], x[i], y[i], fx, fy, d);
    if (d <= best.d) {
      best = {d, fx, fy, i, inside};
      replaced = true;
    }
  }
  return replaced;
}

}  // namespace kvl::levrough
