/*
 * Puts a window's bounds in order, classes points against them and cuts segments down to the
 * window. The 2D clip asks outcode about both ends, moves one end onto one bound and asks again
 * until it can accept or reject. The 3D clip runs that on x and y, then works out z from the
 * segment as given.
 */
#include "zmap/wclip.h"

#include <cmath>

namespace kvl::zmap {

namespace {

constexpr int kMaxMoves = 8;  // each end once per bound: every pass sets a new bit

bool finite4(float a, float b, float c, float d) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// The coordinate at `bound` along the segment from (u1, v1) to (u2, v2),
// interpolated on the other axis; v1 where the segment does not move in u.
float across(float u1, float v1, float u2, float v2, float bound) {
  const float du = u2 - u1;
  if (du == 0.0f) return v1;
  return v1 + (v2 - v1) * (bound - u1) / du;
}

}  // namespace

void ClipWindow::set(float x1, float y1, float x2, float y2) {
  _xmin = x1 < x2 ? x1 : x2;
  _xmax = x1 < x2 ? x2 : x1;
  _ymin = y1 < y2 ? y1 : y2;
  _ymax = y1 < y2 ? y2 : y1;
  _wxmin = _xmin - kClipWiden;
  _wxmax = _xmax + kClipWiden;
  _wymin = _ymin - kClipWiden;
  _wymax = _ymax + kClipWiden;
}

unsigned ClipWindow::outcode(float x, float y) const {
  unsigned code = 0;
  // NaN fails all four comparisons and gets code 0, which reads as inside, so clip has to reject
  // such ends before asking.
  if (x <= _wxmin) code |= kLeft;
  if (x >= _wxmax) code |= kRight;
  if (y <= _wymin) code |= kBelow;
  if (y >= _wymax) code |= kAbove;
  return code;
}

bool ClipWindow::clip(float& x1, float& y1, float& x2, float& y2) const {
  if (!finite4(x1, y1, x2, y2)) return false;
  unsigned moved1 = 0, moved2 = 0;
  for (int pass = 0; pass < kMaxMoves; ++pass) {
    const unsigned c1 = outcode(x1, y1) & ~moved1;
    const unsigned c2 = outcode(x2, y2) & ~moved2;
    if ((c1 | c2) == 0) return true;
    // A shared bit can appear after a move: in a 0..10 window, (-4, 8) to (2, 14) starts as left
    // and above, the first end moves to (0, 12), and then both are above. The caller's coordinates
    // stay partly moved on this return.
    if ((c1 & c2) != 0) return false;
    const bool first = c1 != 0;
    const unsigned code = first ? c1 : c2;
    float x = 0.0f, y = 0.0f;
    unsigned bit = 0;
    if ((code & kLeft) != 0) {
      bit = kLeft;
      x = _xmin;
      y = across(x1, y1, x2, y2, _xmin);
    } else if ((code & kRight) != 0) {
      bit = kRight;
      x = _xmax;
      y = across(x1, y1, x2, y2, _xmax);
    } else if ((code & kBelow) != 0) {
      bit = kBelow;
      y = _ymin;
      x = across(y1, x1, y2, x2, _ymin);
    } else {
      bit = kAbove;
      y = _ymax;
      x = across(y1, x1, y2, x2, _ymax);
    }
    if (first) {
      x1 = x;
      y1 = y;
      moved1 |= bit;
    } else {
      x2 = x;
      y2 = y;
      moved2 |= bit;
    }
  }
  return true;
}

bool ClipWindow::clip(Point& a, Point& b) const {
  if (!std::isfinite(a.z) || !std::isfinite(b.z)) return false;
  const Point a0 = a, b0 = b;
  if (!clip(a.x, a.y, b.x, b.y)) return false;
  const float dx = b0.x - a0.x;
  const float dy = b0.y - a0.y;
  if (std::fabs(dx) > kClipFlat) {
    // From (-10, 5, 0) to (10, 5, 20) in a 0..10 window, a.x is now 0 and a.z = 0 + 20 * 10 / 20 =
    // 10.
    a.z = a0.z + (b0.z - a0.z) * (a.x - a0.x) / dx;
    b.z = a0.z + (b0.z - a0.z) * (b.x - a0.x) / dx;
  } else if (std::fabs(dy) > kClipFlat) {
    a.z = a0.z + (b0.z - a0.z) * (a.y - a0.y) / dy;
    b.z = a0.z + (b0.z - a0.z) * (b.y - a0.y) / dy;
  } else {
    a = a0;
    b = b0;
  }
  return true;
}

}  // namespace kvl::zmap
