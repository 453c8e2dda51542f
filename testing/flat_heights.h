// A programmable height field for the flat pass's tests, fuzz targets and
// benchmarks, installed behind the pass's one seam for part heights
// (programs/flatlevel/flatpass/heights.h).
//
// The field is a set of regions, each a polygon with a height: the height
// at a place is the highest region that the tool touches there (the place
// inside the polygon or within `reach` of its edges), else `floor`
// (kNoPart by default: no part under the tool). A flat face is a region at
// its level; a wall is a region standing higher beside it. Rows of samples
// come as the model gives them: m = int(length / step) + 1 equal steps from
// the first end to the second (a step of 0 or below counts as 1), a segment
// shorter than 0.01 as its two ends at the first end's height.
//
// The field counts its queries, so that tests can see how often each
// routine asks.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "programs/flatlevel/flatpass/heights.h"

namespace kvl::testing {

struct HeightRegion {
  std::vector<float> x, y;  // the polygon, not closed
  float z = 0.0f;
};

class FlatHeights final : public flatlevel::PartHeights {
 public:
  std::vector<HeightRegion> regions;
  float floor = flatlevel::kNoPart;
  float reach = 0.0f;
  long long point_calls = 0;
  long long segment_calls = 0;
  long long samples = 0;

  // An axis-parallel rectangle region.
  void rectangle(float x0, float y0, float x1, float y1, float z) {
    regions.push_back({{x0, x1, x1, x0}, {y0, y0, y1, y1}, z});
  }

  float point(float x, float y) override {
    ++point_calls;
    return height(x, y);
  }

  void segment(float x1, float y1, float x2, float y2, float step, std::vector<flatlevel::Sample>& out) override {
    ++segment_calls;
    out.clear();
    const float len = std::hypot(x2 - x1, y2 - y1);
    if (len < 0.01f) {
      const float z = height(x1, y1);
      out.push_back({x1, y1, z});
      out.push_back({x2, y2, z});
      samples += 2;
      return;
    }
    const float st = step > 0.0f ? step : 1.0f;
    const double steps = std::min(static_cast<double>(len) / st, 1.0e6);
    const int m = static_cast<int>(steps) + 1;
    for (int j = 0; j <= m; ++j) {
      const float t = static_cast<float>(j) / static_cast<float>(m);
      const float x = j == m ? x2 : x1 + t * (x2 - x1), y = j == m ? y2 : y1 + t * (y2 - y1);
      out.push_back({x, y, height(x, y)});
    }
    samples += m + 1;
  }

  float height(float x, float y) const {
    float z = floor;
    for (const HeightRegion& r : regions)
      if (r.z > z && touches(r, x, y)) z = r.z;
    return z;
  }

 private:
  bool touches(const HeightRegion& r, float px, float py) const {
    const std::size_t n = r.x.size();
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
      const float xi = r.x[i], yi = r.y[i], xj = r.x[j], yj = r.y[j];
      if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) inside = !inside;
    }
    if (inside) return true;
    if (!(reach > 0.0f)) return false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++)
      if (segment_distance(px, py, r.x[j], r.y[j], r.x[i], r.y[i]) <= reach) return true;
    return false;
  }

  static float segment_distance(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float l2 = dx * dx + dy * dy;
    float t = l2 > 0.0f ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
  }
};

}  // namespace kvl::testing
