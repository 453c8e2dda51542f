/*
 * Holds the zone boxes in parallel arrays and picks the next zone by height, overlap and distance.
 * The two zone searches only read the table: the caller stores zonebloq's answers in blocker and
 * sets done, and zoneproche goes by those entries alone.
 */
#include "programs/levrough/zonemerge/zones.h"

#include <cmath>
#include <cstddef>

#include "machining/geometry/geometry.h"

namespace kvl::levrough {

namespace {

constexpr float kLevelTolerance = 0.01f;
constexpr float kFarthestZone = 1e10f;

std::size_t at(int k) { return static_cast<std::size_t>(k); }

}  // namespace

void ZoneTable::set(int last_group, const float* gxmin, const float* gxmax, const float* gymin, const float* gymax,
                    const float* gztop) {
  last = last_group;
  // A last_group of -1 gives n = 0, an empty table.
  const std::size_t n = last_group >= 0 ? at(last_group) + 1 : 0;
  xmin.assign(gxmin, gxmin + n);
  xmax.assign(gxmax, gxmax + n);
  ymin.assign(gymin, gymin + n);
  ymax.assign(gymax, gymax + n);
  ztop.assign(gztop, gztop + n);
  done.assign(n, 0);
  blocker.assign(n, kBlockerUnknown);
}

int numniv(const float& height, const int& nlevels, const float* zlevels) {
  for (int l = 1; l <= nlevels; ++l)
    if (std::abs(zlevels[at(l - 1)] - height) < kLevelTolerance) return l;
  return 0;
}

int zonebloq(const int& k, const ZoneTable& zones) {
  const std::size_t z = at(k);
  for (int j = 0; j <= zones.last; ++j) {
    const std::size_t o = at(j);
    // Finished zones no longer block, so a stored blocker becomes out of date once that zone is
    // done.
    if (j == k || zones.done[o] != 0) continue;
    if (!(zones.ztop[o] > zones.ztop[z])) continue;
    if (zones.xmin[o] <= zones.xmax[z] && zones.xmax[o] >= zones.xmin[z] && zones.ymin[o] <= zones.ymax[z] &&
        zones.ymax[o] >= zones.ymin[z])
      return j;
  }
  return kNoZone;
}

int zoneproche(const float& cx, const float& cy, const ZoneTable& zones) {
  int best = kNoZone;
  float dmin = kFarthestZone;
  for (int j = 0; j <= zones.last; ++j) {
    const std::size_t o = at(j);
    // This also passes over kBlockerUnknown, so a zone needs its zonebloq result stored before it
    // can be chosen.
    if (zones.done[o] != 0 || zones.blocker[o] != kNoZone) continue;
    const float mx = (zones.xmin[o] + zones.xmax[o]) / 2.0f;
    const float my = (zones.ymin[o] + zones.ymax[o]) / 2.0f;
    float d = 0.0f;
    machining::dist3(cx, cy, 0.0f, mx, my, 0.0f, d);
    if (d <= dmin) {
      dmin = d;
      best = j;
    }
  }
  return best;
}

}  // namespace kvl::levrough
