// The plain loops of levpocket's contour tests, word for word as the
// system states them, as the reference that the tests and benchmarks hold
// the indexed forms against (contbrut, entv97, toucheb, distpas).
// Conventions as in programs/levpocket/stock_tests.h and contour_tests.h.
//
// Header only: the user links kvl_roughing (or a program library on it).
#pragma once

#include <cmath>

#include "machining/geometry/geometry.h"
#include "programs/roughing/nearest.h"

namespace kvl::testing::literal {

inline float plane(float ax, float ay, float bx, float by) {
  float d = 0.0f;
  machining::dist3(ax, ay, 0.0f, bx, by, 0.0f, d);
  return d;
}

inline float segment_distance(float px, float py, float ax, float ay, float bx, float by) {
  float fx = 0.0f, fy = 0.0f, d = 0.0f;
  levrough::segment_foot(px, py, ax, ay, bx, by, fx, fy, d);
  return d;
}

// end[k - 1] is the 1-based number of contour k's last point: with end = {4, 9}, contour 2 runs
// from 5 to 9.
inline int first_of(const int* end, int k) { return k == 1 ? 1 : end[k - 2] + 1; }

inline int contbrut(int n, const float* X, const float* Y, const float* Z, const float* x, const float* y,
                    const int* end, int k, float h, float r, float mode) {
  // The box test is part of the result, not just a shortcut: for r = 10 it stops at 11 while the
  // distance limit is 15, so a point 12 away along X is rejected.
  const float q = r + 1.0f;
  for (int i = first_of(end, k); i <= end[k - 1]; ++i) {
    bool found = false;
    for (int j = 0; j < n; ++j) {
      if (std::fabs(X[j] - x[i - 1]) <= q && std::fabs(Y[j] - y[i - 1]) <= q &&
          plane(X[j], Y[j], x[i - 1], y[i - 1]) < 1.5f * r) {
        if (mode < 1.2f) return 0;
        // The first near point in table order decides alone; later ones are not looked at for this
        // contour point.
        if (Z[j] > h) return 1;
        found = true;
        break;
      }
    }
    if (!found && mode > 1.2f) return 1;
  }
  return 0;
}

// Walks the first contour only and stops at its first point without a near table point, so near =
// 1 tells only of the points before that one.
inline void entv97(int n, const float* X, const float* Y, const float* x, const float* y, const int* end, float r,
                   int& near, int& far) {
  const float q = r + 1.0f;
  near = far = 0;
  for (int i = 1; i <= end[0]; ++i) {
    bool found = false;
    for (int j = 0; j < n && !found; ++j)
      found = std::fabs(X[j] - x[i - 1]) <= q && std::fabs(Y[j] - y[i - 1]) <= q &&
              plane(X[j], Y[j], x[i - 1], y[i - 1]) < 1.5f * r;
    if (found) {
      near = 1;
    } else {
      far = 1;
      return;
    }
  }
}

inline int toucheb(int n, const float* X, const float* Y, const float* Z, const float* x, const float* y,
                   const int* end, float zlevel, float r) {
  for (int j = 0; j < n; ++j) {
    if (X[j] > 99990.0f || !(Z[j] <= zlevel + 0.4f)) continue;
    for (int i = 1; i < end[0]; ++i) {
      const float d = segment_distance(X[j], Y[j], x[i - 1], y[i - 1], x[i], y[i]);
      // With r = 5 this hits for d below 0.4 or between 4.6 and 5.4; d = 2 is no touch.
      if (std::fabs(d - r) < 0.4f || d < 0.4f) return 1;
    }
  }
  return 0;
}

// Gives 0 when a point of contour c lies at distance p, within 0.1, from a segment of an earlier
// contour, else 1. Ending i before end[k - 1] keeps a segment from joining two contours.
inline int distpas(const float* x, const float* y, const int* end, int c, float p) {
  if (c <= 1) return 1;
  for (int k = 1; k < c; ++k)
    for (int i = first_of(end, k); i < end[k - 1]; ++i)
      for (int q = first_of(end, c); q <= end[c - 1]; ++q) {
        const float d = segment_distance(x[q - 1], y[q - 1], x[i - 1], y[i - 1], x[i], y[i]);
        if (d > p - 0.1f && d < p + 0.1f) return 0;
      }
  return 1;
}

}  // namespace kvl::testing::literal
