// Clean-up of a set of offset contours that may cross one another: every
// contour is cut at its crossings with the others, each piece is kept or
// dropped by the contours around it, and the kept pieces are chained into
// closed contours. Conventions as in offset.h.
//
// A piece of a contour of sense 1 (its left side inside, from senscon at
// 0.2) is kept when the net count of contours around it is 0 (sense 1
// counts +1, any other -1); a piece of another sense when the count is 1 or
// more. Pieces chain to the nearest free start within 0.1 (L1 distance)
// until the chain comes back within 0.005 of its first point.
//
// The tables have the capacities of the caller's variant (CleanupLimits);
// anything that would exceed one, like a chain that cannot be continued,
// gives ISTAT 1 with NRES 0, never a write past the end. A contour table
// that is not ascending within NPT also gives ISTAT 1.
#pragma once

namespace kvl::machining {

struct CleanupLimits {
  int output;    // points of XO, YO
  int contours;  // input contours
  int split;     // points of the split list; crossings of one segment
  int pieces;    // sub-pieces
};

// cur11s's clean-up, and flatlevel's (smaller split list and piece table).
inline constexpr CleanupLimits kOffsetCleanup{20000, 500, 50000, 5000};
inline constexpr CleanupLimits kFlatCleanup{20000, 500, 20000, 2000};

// Cleans the NC closed contours of XA, YA (contour k ends at IE(k), counted
// from 1) into XO, YO: closed contours each followed by (kNoPoint,
// kNoPoint), or the input unchanged and without a separator when NC = 1.
// ISTAT 0, or 1 (NRES 0) on a chain that cannot be continued or a capacity.
void nettcon(const int& npt, const int& nc, const float* xa, const float* ya, const int* ie,
             int& nres, float* xo, float* yo, int& istat,
             const CleanupLimits& limits = kOffsetCleanup);

// The n points reordered by increasing distance from (xr, yr); equal
// distances keep their order.
void tridist(const float& xr, const float& yr, const int& n, float* x, float* y);

// Midpoint of a longest segment (r, r+1), i1 <= r < i2 (from 1): walking
// the segments with the running maximum of their L1 lengths, the last one
// whose length comes within 0.01 of that maximum. With no segment
// (i2 <= i1) the point i1 itself.
void milseg(const int& i2, const int& i1, const float* x, const float* y, float& xm, float& ym);

}  // namespace kvl::machining
