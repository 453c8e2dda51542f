// The choice among the user plunge points of the contour set of one level
// and zone.
//
// Stage 1 (not in mode 205, first pass only): the user points outside
// contour 1 (ptdans mode 1), i.e. an open pocket entered from the side,
// from which the straight way to the nearest point of contour 1 stays at or
// below level Z + 0.3 over the part (profile step max(2, 0.002 x distance));
// the nearest wins (later wins ties) with kind 2: chosen, but no plunge
// point is needed.
// Stage 2, one user point per pass: the first untried point inside contour
// 1 (none: index 0); rejected when it lies inside a closed island (in mode
// 205 only islands with stock contact count), when the part model gives no
// height there (flag 1) or stands more than 0.5 above the level, or when
// the way to the nearest point of the last polygon examined (the last
// island, else contour 1; profile step 1) rises above level Z + 0.3;
// otherwise it is chosen with kind 1. A profile with no point counts as
// blocked (10000000).
//
// Contour 1 of more than 5000 points stops the run with "id(1)>5000", an
// island of more than 5000 points with "nn>5000".
#pragma once

namespace kvl::levrough {

inline constexpr int kPlungeNone = 0;
inline constexpr int kPlungeEntry = 1;     // chosen as the entry point
inline constexpr int kPlungeNoEntry = 2;   // chosen, not to be used as entry

// closed and stock_kind are per contour (from 1); user points from 1.
void choixper(const int& mode205, const int& npts, const float* x, const float* y, const int& ncont, const int* end,
              const int* closed, const int* stock_kind, const float& zlevel, const int& nuser, const float* ux,
              const float* uy, int& index, int& kind);

}  // namespace kvl::levrough
