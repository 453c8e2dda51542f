// Size tests of a run of contour points (indices from 1 into x and y).
#pragma once

namespace kvl::levrough {

// The box of points first..last (from 1e6 and -1e6): result 1 when both
// extents are below 2h, else 0; size = the larger extent; (cx, cy) = the
// box centre. Then result -1 as soon as a point lies farther than 0.9h
// from the centre, so in practice the result is 1 or -1. An empty run gives
// result 1 and a negative size.
void boitctr(const int& npts, const float* x, const float* y, const int& first, const int& last, const float& h,
             int& result, float& size, float& cx, float& cy);

// The small-contour measure: a run of more than 100 points gives centre
// (0, 0) and size 1e7. Otherwise the interior point farthest from the
// edges and its distance (ptcont); when that distance is positive and
// below d / 2, every point must lie within d / 2 of that centre, else the
// size is 1e7; otherwise the size is the distance.
void petitctr(const int& npts, const float* x, const float* y, const int& first, const int& last, const float& d,
              float& cx, float& cy, float& size);

}  // namespace kvl::levrough
