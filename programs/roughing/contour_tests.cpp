/*
 * Measures a run of contour points in two ways: by its bounding box, and by the interior point
 * farthest from the edges. Both functions confirm the measure by a second loop over the points,
 * which stops at the first one too far from the centre found.
 */
#include "programs/roughing/contour_tests.h"

#include <algorithm>

#include "machining/geometry/geometry.h"
#include "machining/geometry/inside.h"

namespace kvl::levrough {

namespace {

constexpr float kBoxStart = 1.0e6f;
constexpr float kFarFromCentre = 0.9f;  // boitctr: points beyond 0.9 h
constexpr int kSmallMaxPoints = 100;    // petitctr
constexpr float kNotSmall = 1.0e7f;

}  // namespace

void boitctr(const int& npts, const float* x, const float* y, const int& first, const int& last, const float& h,
             int& result, float& size, float& cx, float& cy) {
  (void)npts;
  const int i0 = first, i1 = last;
  const float limit = h;
  float xmin = kBoxStart, xmax = -kBoxStart, ymin = kBoxStart, ymax = -kBoxStart;
  for (int i = i0; i <= i1; ++i) {
    xmin = std::min(xmin, x[i - 1]);
    xmax = std::max(xmax, x[i - 1]);
    ymin = std::min(ymin, y[i - 1]);
    ymax = std::max(ymax, y[i - 1]);
  }
  const float ex = xmax - xmin, ey = ymax - ymin;
  const float mx = (xmin + xmax) / 2.0f, my = (ymin + ymax) / 2.0f;
  // An empty run keeps the start values: both extents are -2e6, so r is 1, the size is -2e6 and
  // the centre (0, 0).
  int r = ex < 2.0f * limit && ey < 2.0f * limit ? 1 : 0;
  for (int i = i0; i <= i1; ++i) {
    float d;
    machining::dist3(x[i - 1], y[i - 1], 0.0f, mx, my, 0.0f, d);
    if (d > kFarFromCentre * limit) {
      r = -1;
      break;
    }
  }
  result = r;
  size = std::max(ex, ey);
  cx = mx;
  cy = my;
}

void petitctr(const int& npts, const float* x, const float* y, const int& first, const int& last, const float& d,
              float& cx, float& cy, float& size) {
  (void)npts;
  const int n = std::max(last - first + 1, 0);
  const float half = d / 2.0f;
  if (n > kSmallMaxPoints) {
    cx = 0.0f, cy = 0.0f, size = kNotSmall;
    return;
  }
  // Fixed arrays: the return above for more than kSmallMaxPoints keeps the copy within them.
  float xs[kSmallMaxPoints], ys[kSmallMaxPoints];
  for (int i = 0; i < n; ++i) xs[i] = x[first - 1 + i], ys[i] = y[first - 1 + i];
  float px = 0.0f, py = 0.0f, dist = 0.0f;
  machining::ptcont(n, xs, ys, px, py, dist);
  float s = dist;
  // A distance of zero or less is passed on as the size, without the point test.
  if (dist > 0.0f && dist < half) {
    for (int i = 0; i < n; ++i) {
      float r;
      machining::dist3(xs[i], ys[i], 0.0f, px, py, 0.0f, r);
      if (r > half) {
        s = kNotSmall;
        break;
      }
    }
  }
  // The centre found is returned even when the size has become kNotSmall.
  cx = px, cy = py, size = s;
}

}  // namespace kvl::levrough
