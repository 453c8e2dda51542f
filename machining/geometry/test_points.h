// A point list for tests and benchmarks: parallel x, y, z arrays.
#pragma once

#include <vector>

#include "machining/geometry/geometry.h"

namespace kvl::machining::test {

struct PointList {
  std::vector<float> x, y, z;
  void add(float px, float py, float pz = 0.0f) {
    x.push_back(px);
    y.push_back(py);
    z.push_back(pz);
  }
  void separator() { add(kNoPoint, kNoPoint, kNoPoint); }
  int n() const { return static_cast<int>(x.size()); }
};

}  // namespace kvl::machining::test
