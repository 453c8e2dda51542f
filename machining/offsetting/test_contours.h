// Contours for the offsetting tests and benchmarks: builders of real-looking
// shapes, the offset call and the properties a correct offset has.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "machining/geometry/geometry.h"
#include "machining/geometry/inside.h"
#include "machining/offsetting/offset.h"

namespace kvl::machining::test {

struct Contours {
  std::vector<float> x, y;

  void add(float px, float py) { x.push_back(px), y.push_back(py); }
  void separator() { add(kNoPoint, kNoPoint); }
  int n() const { return static_cast<int>(x.size()); }

  // Closed polygon from (px, py) pairs, then a separator.
  void polygon(const std::vector<std::pair<float, float>>& pts) {
    for (const auto& [px, py] : pts) add(px, py);
    add(pts.front().first, pts.front().second);
    separator();
  }
  // Rectangle, counter-clockwise (an outer boundary) unless clockwise.
  void rectangle(float x0, float y0, float w, float h, bool clockwise = false) {
    if (!clockwise) {
      polygon({{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}});
    } else {
      polygon({{x0, y0}, {x0, y0 + h}, {x0 + w, y0 + h}, {x0 + w, y0}});
    }
  }
  // Circle of n points, clockwise (an island) unless counter-clockwise.
  void circle(float cx, float cy, float r, int n, bool clockwise = true) {
    std::vector<std::pair<float, float>> pts;
    for (int i = 0; i < n; ++i) {
      const double a = 2.0 * M_PI * i / n * (clockwise ? -1.0 : 1.0);
      pts.emplace_back(static_cast<float>(cx + r * std::cos(a)),
                       static_cast<float>(cy + r * std::sin(a)));
    }
    polygon(pts);
  }
  // Closed counter-clockwise contour of n points at radius rad(angle).
  template <typename Radius>
  void radial(float cx, float cy, int n, Radius rad) {
    std::vector<std::pair<float, float>> pts;
    for (int i = 0; i < n; ++i) {
      const double a = 2.0 * M_PI * i / n, r = rad(a, i);
      pts.emplace_back(static_cast<float>(cx + r * std::cos(a)),
                       static_cast<float>(cy + r * std::sin(a)));
    }
    polygon(pts);
  }
  // Star of n points with `lobes` lobes between radii 0.6 r and r.
  void star(float cx, float cy, float r, int lobes, int n) {
    radial(cx, cy, n, [&](double a, int) { return r * (0.8 + 0.2 * std::cos(lobes * a)); });
  }
  // Spiky star of n points (n even) between radii r1 and r2.
  void spikes(float cx, float cy, float r1, float r2, int n) {
    radial(cx, cy, n, [&](double, int i) { return i % 2 == 0 ? r2 : r1; });
  }
};

// The pocket of the benchmark: a 200 x 100 boundary with 20 round islands of
// 360 points each, 5 columns by 4 rows, moved by (ox, oy).
inline Contours pocket_with_islands(float ox = 0, float oy = 0) {
  Contours c;
  c.rectangle(ox, oy, 200, 100);
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 4; ++j) {
      // Islands of a row close enough that their offsets by 5 merge in pairs.
      const float cx = ox + 24.0f + 38.0f * static_cast<float>(i) + (i % 2 == 0 ? 4.0f : -4.0f);
      c.circle(cx, oy + 14.0f + 24.0f * static_cast<float>(j), 6.0f, 360);
    }
  }
  return c;
}

using Contour = std::vector<std::pair<float, float>>;

// A result split into its contours at the separators (a result without a
// separator is one contour).
inline std::vector<Contour> split_contours(int n, const std::vector<float>& x,
                                           const std::vector<float>& y) {
  std::vector<Contour> out(1);
  for (int i = 0; i < n; ++i) {
    if (x[static_cast<std::size_t>(i)] >= kAbsent) {
      out.emplace_back();
    } else {
      out.back().emplace_back(x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)]);
    }
  }
  if (out.back().empty()) out.pop_back();
  return out;
}

// ptdans(0) of P against one contour.
inline int inside(const Contour& c, float px, float py) {
  std::vector<float> x, y;
  for (const auto& [cx, cy] : c) x.push_back(cx), y.push_back(cy);
  int f = 0;
  ptdans(0, px, py, f, static_cast<int>(x.size()), x.data(), y.data());
  return f;
}

// cur11s's result.
struct Offset {
  int nout = -1, ierr = -1;
  std::vector<float> x, y;
  std::vector<Contour> contours() const { return split_contours(nout, x, y); }
};

inline Offset offset(const Contours& in, float d) {
  Offset o;
  o.x.assign(kOffsetCapacity, 0.0f);
  o.y.assign(kOffsetCapacity, 0.0f);
  cur11s(d, in.n(), in.x.data(), in.y.data(), o.nout, o.x.data(), o.y.data(), o.ierr);
  return o;
}

// Distance from P to segment i of the input, in double.
inline double segment_distance(const Contours& in, int i, double px, double py) {
  const double ax = in.x[i], ay = in.y[i], dx = in.x[i + 1] - ax, dy = in.y[i + 1] - ay;
  const double l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Distance from P to the input's segments, in double.
inline double distance_to(const Contours& in, double px, double py) {
  double best = 1e300;
  for (int i = 0; i + 1 < in.n(); ++i) {
    if (in.x[i] >= kAbsent || in.x[i + 1] >= kAbsent) continue;
    best = std::min(best, segment_distance(in, i, px, py));
  }
  return best;
}

// The input's segments in a grid of cells of side `reach`: distances up to
// reach without a scan of every segment.
class Nearby {
 public:
  Nearby(const Contours& in, double reach) : in_(in), cell_(reach) {
    for (int i = 0; i + 1 < in.n(); ++i) {
      if (in.x[i] >= kAbsent || in.x[i + 1] >= kAbsent) continue;
      const long x0 = key(std::min(in.x[i], in.x[i + 1])), x1 = key(std::max(in.x[i], in.x[i + 1]));
      const long y0 = key(std::min(in.y[i], in.y[i + 1])), y1 = key(std::max(in.y[i], in.y[i + 1]));
      for (long cx = x0; cx <= x1; ++cx) {
        for (long cy = y0; cy <= y1; ++cy) cells_[{cx, cy}].push_back(i);
      }
    }
  }
  // The distance from P to the input, or `reach` when it is farther.
  double distance(double px, double py) const {
    double best = cell_;
    const long kx = key(px), ky = key(py);
    for (long cx = kx - 1; cx <= kx + 1; ++cx) {
      for (long cy = ky - 1; cy <= ky + 1; ++cy) {
        const auto it = cells_.find({cx, cy});
        if (it == cells_.end()) continue;
        for (const int i : it->second) best = std::min(best, segment_distance(in_, i, px, py));
      }
    }
    return best;
  }

 private:
  long key(double v) const { return static_cast<long>(std::floor(v / cell_)); }
  const Contours& in_;
  double cell_;
  std::map<std::pair<long, long>, std::vector<int>> cells_;
};

// Smallest distance from the input of the offset's points, and with
// `midpoints` of the midpoints of its segments too (an arc chord's deepest
// point); `reach` when everything is farther.
inline double closest_approach(const Contours& in, const Offset& o, double reach,
                               bool midpoints = false) {
  const Nearby near(in, reach);
  double best = reach;
  for (const auto& c : o.contours()) {
    for (std::size_t i = 0; i < c.size(); ++i) {
      best = std::min(best, near.distance(c[i].first, c[i].second));
      if (midpoints && i + 1 < c.size()) {
        best = std::min(best, near.distance((c[i].first + static_cast<double>(c[i + 1].first)) / 2,
                                            (c[i].second + static_cast<double>(c[i + 1].second)) / 2));
      }
    }
  }
  return best;
}

inline bool all_closed(const Offset& o) {
  for (const auto& c : o.contours()) {
    if (c.size() < 2 || c.front() != c.back()) return false;
  }
  return true;
}

}  // namespace kvl::machining::test
