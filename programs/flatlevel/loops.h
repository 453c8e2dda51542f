// Loop lists of the level pass: closed (x, y) loops one after another, each
// preceded by a break whose y names the surface it belongs to, the list
// ended by (99999, 99999):
//
//   (99999, s1)  p1 ... pn p1   (99999, s2)  q1 ... qm q1   (99999, 99999)
//
// A loop repeats its first point as its last, so that every edge of it is
// an edge of the list (the inside tests take no closing edge of their own).
// Any x of kBreakX or more is a break.
#pragma once

#include <cstddef>
#include <vector>

namespace kvl::flatlevel {

inline constexpr float kBreak = 99999.0f;   // the coordinates of a break as written
inline constexpr float kBreakX = 99990.0f;  // x from here on: a break

inline bool is_break(float x) { return x >= kBreakX; }

struct LoopList {
  std::vector<float> x;
  std::vector<float> y;

  std::size_t size() const { return x.size(); }
  int count() const { return static_cast<int>(x.size()); }
  bool empty() const { return x.empty(); }
  void clear() {
    x.clear();
    y.clear();
  }
  void push(float px, float py) {
    x.push_back(px);
    y.push_back(py);
  }
  void push_break(float tag) { push(kBreak, tag); }
};

// A 2D box: xmin, xmax, ymin, ymax.
struct Box2 {
  float xmin = 1.0e7f;
  float xmax = -1.0e7f;
  float ymin = 1.0e7f;
  float ymax = -1.0e7f;

  void grow(float px, float py) {
    if (px < xmin) xmin = px;
    if (px > xmax) xmax = px;
    if (py < ymin) ymin = py;
    if (py > ymax) ymax = py;
  }
  bool empty() const { return !(xmin <= xmax && ymin <= ymax); }
  bool holds(float px, float py) const { return px >= xmin && px <= xmax && py >= ymin && py <= ymax; }
};

}  // namespace kvl::flatlevel
