// Whether a hop between two contours of one zone leaves the zone, and the
// distance from a point to a polyline, for levpocket's machining of one
// level and zone (usiniv.h).
//
// The zone is the area inside contour 1 and outside contours 2..g (its
// outer group); contours are runs of the contour store x, y (from 1)
// delimited by its end table.
#pragma once

namespace kvl::levpocket {

inline constexpr int kHopMaxRun = 5000;  // points of a contour that horszon takes

// 1 when the hop from (ax, ay) to (bx, by) leaves the zone, else 0. The
// hop is subdivided (decoup) with step max(0.1, 0.001 x its length); for
// each contour k = 1..g a count starts at 0 and, for each hop point in
// order from (ax, ay), a point closer than 0.01 to contour k (distpol)
// first resets a non-zero count to 0, then a point outside contour 1 (for
// k = 1) or inside contour k (for k > 1) adds 1 (ptdans). As soon as one
// contour's count passes 3 the result is 1. A contour of more than 5000
// points among 1..g stops the run with "nn>5000".
int horszon(const int& npts, const float* x, const float* y, const int* end, const int& g, const float& ax,
            const float& ay, const float& bx, const float& by);

// The smallest distance from (px, py) to the perpendicular feet that fall
// within the segments of the polyline of n points (from index 0, no
// closing segment), from 10000000: a point whose feet all fall outside
// keeps 10000000.
float distpol(const float& px, const float& py, const int& n, const float* x, const float* y);

}  // namespace kvl::levpocket
