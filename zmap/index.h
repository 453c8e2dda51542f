// Float-to-index conversions of the z-map engine. They saturate, so that a
// coordinate far outside the grid, infinite or NaN never makes an undefined
// conversion; callers then restrict the index to the grid.
#pragma once

#include <climits>

namespace kvl::zmap {

// u truncated toward zero; INT_MIN for NaN, saturated beyond the int range.
inline int truncate_index(float u) {
  if (!(u > -2147483648.0f)) return INT_MIN;
  if (u >= 2147483648.0f) return INT_MAX;
  return static_cast<int>(u);
}

// u rounded half away from zero: u + 0.5 truncated for u >= 0, else u - 0.5.
inline int nearest_index(float u) {
  return u >= 0.0f ? truncate_index(u + 0.5f) : truncate_index(u - 0.5f);
}

inline bool in_range(int i, int n) { return i >= 0 && i < n; }

inline int clamp_index(int i, int n) { return i < 0 ? 0 : (i >= n ? n - 1 : i); }

}  // namespace kvl::zmap
