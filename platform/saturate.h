// Float-to-int conversions that saturate at the int range (NaN gives 0):
// the one place where values from files or callers become integers, so that
// no conversion is undefined behaviour.
#pragma once

#include <climits>
#include <cmath>

namespace kvl::platform {

// int(v) truncated toward zero, clamped to the int range.
inline int saturating_int(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0f) return INT_MAX;
  if (v <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(v);
}

// The nearest int (halves away from zero), clamped to the int range.
inline int saturating_nearest(float v) {
  if (std::isnan(v)) return 0;
  return saturating_int(std::round(v));
}

}  // namespace kvl::platform
