// levpocket's residual-visit table of an entry pass: where the pass in
// $TMP/first.tmp comes near the residual zones of the contour file (the
// shared state's zones), so that the cutting of the pass can go round to
// them.
//
// The level polygon of the pass: the records cut at the level (z below
// -99990), with the record just before the first of them put in front; a
// 2001st point stops the run with "n > 2000 in subroutine usipt". The
// polygon then runs from the first collected point that lies within 0.1
// in x and in y of the last collected point (the last itself left out of
// that search) to the last point, which closes it; when no point meets the
// test, it is the whole collection closed by its first point repeated.
// For an entry pass of ecrfirst (plunge point, foot, the lap, the foot)
// this drops the plunge point and keeps the lap from foot to foot; for a
// ramp (its last ramp point at the level, the lap, that point again) it
// keeps the whole lap.
//
// First pass: each free zone inside the polygon (ptdans mode 0) whose
// nearest point over the polygon's segments (foot within a segment, else
// the segment's first point; later wins ties) is nearer than step + 0.5
// gets an entry: the vertex (that segment's first point), the nearest
// point and the zone's number; the zone is reserved for the visit. Only
// when the first pass added nothing, a second pass does the same for the
// free zones outside the polygon (ptdans mode 1). An empty table when
// there is no residual zone or no $TMP/first.tmp.
#pragma once

#include "programs/roughing/detours.h"

namespace kvl::levpocket {

inline constexpr int kPassMaxPoints = 2000;  // points of the level polygon

void usipt(const float& step, levrough::VisitTable& table);

}  // namespace kvl::levpocket
