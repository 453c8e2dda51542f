// levpocket's ray entry: a straight entry from the plunge point P into
// contour 1 (the zone's outer contour) along the shortest usable ray.
//
// It fails at once when P is not inside contour 1 or lies inside an island
// (ptdans on contours 1..c). Rays leave P at the angles k x 0.087 rad,
// k = 0, 1, ... while below 2 pi; on each ray C is the nearest crossing
// with contour 1 (taken closed). A ray is usable when no contour 2..c
// crosses it between P and C, and the hop dropped onto the part model from
// C towards P (projsegb, step min(0.3 hop, max(0.002 hop, 2))) has a first
// point not above Z(L) with no point above Z(L) after it: the stretch next
// to C, where the height query reads the wall top, is the only part above
// the level. The shortest usable ray wins, the smaller angle on ties.
//
// $TMP/first.tmp (created anew) then holds C, P, C and the lap of contour 1
// from C round to C, all with z -99999; the lap runs by increasing index
// when the contour's turning sense (senscon at 0.2, negated when ptdouble
// holds), times the sense request, is 1 (a request of 0 counts as 1), else
// by decreasing index. No usable ray: false, and no first.tmp is written.
#pragma once

#include "programs/levpocket/run_state.h"

namespace kvl::levpocket {

inline constexpr float kRayStep = 0.087f;

struct RayEntry {
  float cx = 0.0f, cy = 0.0f;  // the crossing C
  int segment = 0;             // C lies on segment segment, segment + 1 of contour 1 (from 1)
  float length = 0.0f;
};

// The ray search alone (no file): true with the ray found.
bool find_ray(const Store& st, float px, float py, float zlevel, RayEntry& ray);
// The ray entry: the search, then first.tmp.
bool entrayon(const Store& st, const float& px, const float& py, const int& sense, const float& zlevel);

// Point inside contour c alone (ptdans, mode 0, on its points).
bool inside_contour(const Store& st, int c, float px, float py);

// The step of a hop of the given length dropped onto the part model:
// min(0.3 length, max(0.002 length, least)).
float hop_step(float length, float least = 2.0f);

// The heights of the hop from (x1, y1) to (x2, y2) dropped onto the part
// model with the given step: the index (from 0) of the first point not
// above z after which no point lies above z; -1 when there is none.
int landing_index(float x1, float y1, float x2, float y2, float step, float z, float& lx, float& ly);

}  // namespace kvl::levpocket
