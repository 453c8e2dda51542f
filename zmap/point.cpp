/*
 * Normalisation tests for a zero length before dividing; unit works on a copy, leaving its
 * argument unchanged.
 */
#include "zmap/point.h"

#include <cmath>

#include "zmap/fault.h"

namespace kvl::zmap {

void normalise(Point& p) {
  const float norm = length(p);
  if (norm == 0.0f) internal_fault("point", "norm != 0.f");
  p.x /= norm;
  p.y /= norm;
  p.z /= norm;
}

Point unit(const Point& p) {
  Point u = p;
  normalise(u);
  return u;
}

}  // namespace kvl::zmap
