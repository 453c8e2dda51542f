// Float-to-int conversion that saturates at the int range (NaN gives 0),
// for counts computed from caller values.
#pragma once

#include <climits>
#include <cmath>

namespace kvl::machining {

// int(v) truncated toward zero, clamped to the int range.
inline int saturating_int(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0f) return INT_MAX;
  if (v <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace kvl::machining
