#include "machining/geometry/intersect.h"

#include <algorithm>
#include <cmath>

#include "machining/geometry/geometry.h"

namespace kvl::machining {

namespace {

constexpr float kCoincide = 0.0000001f;  // intseg: ends, boxes and parallels
constexpr float kReach = 0.002f;         // intseg: how far beyond its ends a segment reaches

// The one of lo, hi with the larger magnitude (lo on a tie), truncated toward
// zero: a local origin that keeps the crossing's arithmetic small.
float local_origin(float lo, float hi) { return std::trunc(std::abs(hi) > std::abs(lo) ? hi : lo); }

bool within(float v, float a, float b, float widen) {
  return v >= std::min(a, b) - widen && v <= std::max(a, b) + widen;
}

bool same_point(float ax, float ay, float bx, float by) {
  return std::abs(ax - bx) <= kCoincide && std::abs(ay - by) <= kCoincide;
}

}  // namespace

void intseg(int& flag, const float& x1, const float& y1, const float& x2, const float& y2,
            const float& x3, const float& y3, const float& x4, const float& y4, float& xi,
            float& yi) {
  // A is (a1, a2), B is (b1, b2); B is the one with the smaller minimum x.
  float a1x = x1, a1y = y1, a2x = x2, a2y = y2;
  float b1x = x3, b1y = y3, b2x = x4, b2y = y4;
  if (std::min(b1x, b2x) > std::min(a1x, a2x)) {
    std::swap(a1x, b1x), std::swap(a1y, b1y);
    std::swap(a2x, b2x), std::swap(a2y, b2y);
  }
  flag = 0;
  xi = 0.0f;
  yi = 0.0f;

  // Box rejection before any arithmetic.
  if (std::min(b1x, b2x) > std::max(a1x, a2x) + kCoincide ||
      std::max(b1x, b2x) < std::min(a1x, a2x) - kCoincide ||
      std::min(b1y, b2y) > std::max(a1y, a2y) + kCoincide ||
      std::max(b1y, b2y) < std::min(a1y, a2y) - kCoincide) {
    return;
  }

  // A shared end is the crossing, whatever the angle.
  if (same_point(b1x, b1y, a1x, a1y) || same_point(b1x, b1y, a2x, a2y)) {
    flag = 1, xi = b1x, yi = b1y;
    return;
  }
  if (same_point(b2x, b2y, a1x, a1y) || same_point(b2x, b2y, a2x, a2y)) {
    flag = 1, xi = b2x, yi = b2y;
    return;
  }

  const float ox = local_origin(std::min({a1x, a2x, b1x, b2x}), std::max({a1x, a2x, b1x, b2x}));
  const float oy = local_origin(std::min({a1y, a2y, b1y, b2y}), std::max({a1y, a2y, b1y, b2y}));
  const float d1 = b1x - ox, d2 = b2x - ox, d3 = a1x - ox, d4 = a2x - ox;
  const float e1 = b1y - oy, e2 = b2y - oy, e3 = a1y - oy, e4 = a2y - oy;
  const float det = (e2 - e1) * (d3 - d4) - (e4 - e3) * (d1 - d2);
  if (std::abs(det) <= kCoincide) return;  // parallel, collinear included

  const float cross_b = e2 * d1 - e1 * d2;
  const float cross_a = d3 * e4 - d4 * e3;
  const float x = (cross_b * (d3 - d4) - cross_a * (d1 - d2)) / det + ox;
  if (!within(x, a1x, a2x, kReach) || !within(x, b1x, b2x, kReach)) return;
  const float y = ((e4 * d3 - e3 * d4) * (e2 - e1) - cross_b * (e4 - e3)) / det + oy;
  if (!within(y, a1y, a2y, kReach) || !within(y, b1y, b2y, kReach)) return;
  flag = 1;
  xi = x;
  yi = y;
}

void toucseg(const float& x1, const float& y1, const float& x2, const float& y2, const float& x3,
             const float& y3, const float& x4, const float& y4, const float& tol, int& flag) {
  const float ax[2] = {x1, x2}, ay[2] = {y1, y2};
  const float bx[2] = {x3, x4}, by[2] = {y3, y4};
  const float t = tol;
  flag = 0;
  // Boxes of A and B, each widened by tol.
  if (std::min(bx[0], bx[1]) - t > std::max(ax[0], ax[1]) + t ||
      std::max(bx[0], bx[1]) + t < std::min(ax[0], ax[1]) - t ||
      std::min(by[0], by[1]) - t > std::max(ay[0], ay[1]) + t ||
      std::max(by[0], by[1]) + t < std::min(ay[0], ay[1]) - t) {
    return;
  }

  // Each end on the other segment: A's ends on B, then B's ends on A.
  const float a_start[3] = {ax[0], ay[0], 0.0f}, a_end[3] = {ax[1], ay[1], 0.0f};
  const float b_start[3] = {bx[0], by[0], 0.0f}, b_end[3] = {bx[1], by[1], 0.0f};
  bool foot_within = false;
  for (int pass = 0; pass < 2; ++pass) {
    const float* px = pass == 0 ? ax : bx;
    const float* py = pass == 0 ? ay : by;
    const float* s = pass == 0 ? b_start : a_start;
    const float* e = pass == 0 ? b_end : a_end;
    for (int i = 0; i < 2; ++i) {
      int f;
      float fx, fy, fz;
      projseg(f, px[i], py[i], 0.0f, s, e, fx, fy, fz);
      if (f != 1) continue;
      foot_within = true;
      if (std::abs(px[i] - fx) + std::abs(py[i] - fy) < t) {
        flag = 1;
        return;
      }
    }
  }
  if (foot_within) {
    int crossing;
    float xi, yi;
    intseg(crossing, ax[0], ay[0], ax[1], ay[1], bx[0], by[0], bx[1], by[1], xi, yi);
    if (crossing == 1) {
      flag = 1;
      return;
    }
  }
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) {
      float d;
      dist3(ax[i], ay[i], 0.0f, bx[j], by[j], 0.0f, d);
      if (d < t) {
        flag = 1;
        return;
      }
    }
  }
}

void raccseg(const float& r, const float& x1, const float& y1, const float& x2, const float& y2,
             const float& x3, const float& y3, const float& x4, const float& y4, int& n, float* x,
             float* y) {
  const float rad = r, s1x = x1, s1y = y1, s2x = x2, s2y = y2;
  const float t1x = x3, t1y = y3, t2x = x4, t2y = y4;
  n = 0;
  const bool vertical = s1x == s2x;
  const bool horizontal = s1y == s2y;
  if (!vertical && !horizontal) return;

  // The band: the left parallel of T, then the left parallel of T reversed.
  float bx[5], by[5];
  decal2(1, t1x, t1y, t2x, t2y, rad, bx[0], by[0], bx[1], by[1]);
  decal2(1, t2x, t2y, t1x, t1y, rad, bx[2], by[2], bx[3], by[3]);
  bx[4] = bx[0], by[4] = by[0];
  int m = 0;
  if (bx[0] < kAbsent && bx[2] < kAbsent) {  // T too short has no band sides
    for (int i = 0; i < 4; ++i) {
      int f;
      float xi, yi;
      intseg(f, s1x, s1y, s2x, s2y, bx[i], by[i], bx[i + 1], by[i + 1], xi, yi);
      if (f == 1) x[m] = xi, y[m] = yi, ++m;
    }
  }

  // The round ends: the circle of radius r around each end of T on S's line.
  const float ex[2] = {t1x, t2x}, ey[2] = {t1y, t2y};
  for (int i = 0; i < 2; ++i) {
    float d;
    distdr(ex[i], ey[i], 0.0f, s1x, s1y, 0.0f, s2x, s2y, 0.0f, d);
    if (!(d < rad - 0.001f)) continue;
    float o1, o2;
    if (vertical) {
      cerdroit(1, rad, ex[i], ey[i], s1x, o1, o2);
      x[m] = s1x, y[m] = o1, ++m;
      x[m] = s1x, y[m] = o2, ++m;
    } else {
      cerdroit(2, rad, ex[i], ey[i], s1y, o1, o2);
      x[m] = o1, y[m] = s1y, ++m;
      x[m] = o2, y[m] = s1y, ++m;
    }
  }
  n = m;
}

}  // namespace kvl::machining
