// The clipping window: a rectangle with its bounds put in order and a copy
// widened by kClipWiden on each side. Inside means strictly inside the
// widened bounds; the outcodes test the widened bounds too, and a clipped end
// is moved onto the plain bound it crosses.
//
// Clipping always ends: each end is moved at most once per bound (a moved end
// no longer counts as outside that bound, which matters where the widening
// is lost to float rounding, beyond about 2048 in magnitude), and a segment
// with a coordinate that is not finite is rejected.
#pragma once

#include "zmap/point.h"

namespace kvl::zmap {

inline constexpr float kClipWiden = 0.0001f;
// Below this a coordinate difference does not carry the z interpolation.
inline constexpr float kClipFlat = 0.0001f;

class ClipWindow {
 public:
  enum Outcode : unsigned { kLeft = 1, kRight = 2, kBelow = 4, kAbove = 8 };

  // The window with corners (x1, y1) and (x2, y2) in any order.
  void set(float x1, float y1, float x2, float y2);

  bool contains(float x, float y) const {
    return x > _wxmin && x < _wxmax && y > _wymin && y < _wymax;
  }
  bool outside(float x, float y) const { return !contains(x, y); }
  unsigned outcode(float x, float y) const;

  // 2D clip of the segment (Cohen-Sutherland); false when nothing is left.
  bool clip(float& x1, float& y1, float& x2, float& y2) const;
  // 3D clip: the 2D clip, then z interpolated along x when the segment as
  // given spans more than kClipFlat in x, else along y when it does in y;
  // else the ends are put back as given.
  bool clip(Point& a, Point& b) const;

  float xmin() const { return _xmin; }
  float xmax() const { return _xmax; }
  float ymin() const { return _ymin; }
  float ymax() const { return _ymax; }

 private:
  float _xmin = 0.0f, _xmax = 0.0f, _ymin = 0.0f, _ymax = 0.0f;
  float _wxmin = -kClipWiden, _wxmax = kClipWiden, _wymin = -kClipWiden, _wymax = kClipWiden;
};

}  // namespace kvl::zmap
