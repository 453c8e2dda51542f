// A part model for tests and benchmarks of the roughing, put behind the
// part-model seam: boxes standing on nothing, each with its top Z. The tool
// height at a point is the highest top (plus the extra allowance) of the
// boxes whose XY rectangle holds the point (edges included), -99999 outside
// them all. A profile samples the segment from its first end to its second
// in equal steps at most `step` apart (a step of 0 is taken as 1 and
// written back, as the library does); the highest height along a segment
// takes missing heights as the default height. Calls are counted.
//
// Header only: the user links kvl_roughing.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "programs/roughing/part_queries.h"

namespace kvl::testing {

struct PartBox {
  float xmin, xmax, ymin, ymax, top;
};

class BoxPartModel {
 public:
  explicit BoxPartModel(std::vector<PartBox> boxes = {}) : boxes(std::move(boxes)) {
    levrough::PartQueries q;
    q.zpoint = [this](float x, float y, float e, float& z, int& flag) {
      ++zpoint_calls;
      if (overflow) {
        flag = 1;
        return;
      }
      z = height(x, y, e);
      flag = 0;
    };
    q.projsegb = [this](float x1, float y1, float x2, float y2, float e, float& step, std::vector<float>& xyz) {
      ++projsegb_calls;
      profile(x1, y1, x2, y2, e, step, xyz);
    };
    q.projpts = [this](float x1, float y1, float x2, float y2, float& zmax, float zdef, float e, float& step) {
      ++projpts_calls;
      std::vector<float> xyz;
      profile(x1, y1, x2, y2, e, step, xyz);
      zmax = xyz.empty() ? zdef : -999999.0f;
      for (std::size_t i = 2; i < xyz.size(); i += 3) zmax = std::max(zmax, xyz[i] < -90000.0f ? zdef : xyz[i]);
    };
    levrough::set_part_queries(std::move(q));
  }
  ~BoxPartModel() { levrough::reset_part_queries(); }
  BoxPartModel(const BoxPartModel&) = delete;
  BoxPartModel& operator=(const BoxPartModel&) = delete;

  float height(float x, float y, float e = 0.0f) const {
    float z = levrough::kNoHeight;
    for (const PartBox& b : boxes)
      if (b.xmin <= x && x <= b.xmax && b.ymin <= y && y <= b.ymax) z = std::max(z, b.top + e);
    return z;
  }

  std::vector<PartBox> boxes;
  bool overflow = false;  // zpoint reports an overflow, profiles have no points
  int zpoint_calls = 0, projsegb_calls = 0, projpts_calls = 0;

 private:
  static constexpr float kShort = 0.01f;
  static constexpr int kMaxSteps = 100000;

  void profile(float x1, float y1, float x2, float y2, float e, float& step, std::vector<float>& xyz) const {
    xyz.clear();
    if (step == 0.0f) step = 1.0f;
    if (overflow) return;
    const float len = std::hypot(x2 - x1, y2 - y1);
    int m = 1;
    if (len >= kShort && step > 0.0f) m = static_cast<int>(std::min(len / step, static_cast<float>(kMaxSteps))) + 1;
    for (int j = 0; j <= m; ++j) {
      const float t = static_cast<float>(j) / static_cast<float>(m);
      const float x = x1 + t * (x2 - x1), y = y1 + t * (y2 - y1);
      xyz.insert(xyz.end(), {x, y, height(x, y, e)});
    }
  }
};

}  // namespace kvl::testing
