// The residual-visit table of an entry pass: where the pass in
// $TMP/first.tmp comes nearest to the residual points that it surrounds.
#pragma once

#include "programs/roughing/detours.h"

namespace kvl::levrough {

inline constexpr int kPassMaxPoints = 4990;

// Builds the table from the pass and the run's residual points (shared
// state). The pass polyline: the records cut at the level (z below
// -99990), preceded by the record just before the first of them; more than
// 4990 points stop the run with "nn > 5000 ". First pass: each free
// residual point inside the polyline (ptdans mode 0) whose nearest point
// over its segments (foot within the segment, else the segment's first
// point; later wins ties) is nearer than step + 0.5 gets an entry (vertex =
// that segment's first point) and is reserved for the visit. Only when the
// first pass added nothing, a second pass does the same for the points
// outside it. An empty table when there are no residual points or no
// $TMP/first.tmp.
void usipt(const float& step, VisitTable& table);

}  // namespace kvl::levrough
