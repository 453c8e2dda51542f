// Readable point lists for the flat pass's tests: {x, y} pairs, B for a
// break.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "programs/flatlevel/flatpass/area.h"
#include "programs/flatlevel/flatpass/pointlist.h"

namespace kvl::flatlevel::test {

inline constexpr float B = kBreak;

struct XY {
  float x, y;
  friend bool operator==(const XY&, const XY&) = default;
};
inline std::ostream& operator<<(std::ostream& os, const XY& p) { return os << "(" << p.x << ", " << p.y << ")"; }

inline PointList list(std::initializer_list<XY> points) {
  PointList l;
  for (const XY& p : points) l.add(p.x, p.y);
  return l;
}

inline std::vector<XY> points(const PointList& l) {
  std::vector<XY> out;
  for (int i = 0; i < l.size(); ++i) out.push_back({l.px(i), l.py(i)});
  return out;
}

// A closed axis-parallel rectangle, counter-clockwise (ccw) or clockwise.
inline std::vector<XY> rect(float x0, float y0, float x1, float y1, bool ccw = true) {
  if (ccw) return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
}

// Loops joined into one list: a break, each loop and a break after it.
inline PointList loops(std::initializer_list<std::vector<XY>> ls) {
  PointList l;
  l.add_break();
  for (const auto& loop : ls) {
    for (const XY& p : loop) l.add(p.x, p.y);
    l.add_break();
  }
  return l;
}

// The pass-file records of the loops (breaks (99999, 99999, 99999)).
inline std::vector<Record3> records(const PointList& l, float z) {
  std::vector<Record3> out;
  for (int i = 0; i < l.size(); ++i)
    out.push_back(l.is_point(i) ? Record3{l.px(i), l.py(i), z} : Record3{B, B, B});
  return out;
}

}  // namespace kvl::flatlevel::test
