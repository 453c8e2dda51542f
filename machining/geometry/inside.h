// Inside tests on sets of closed contours given as point lists (x of kAbsent
// or more separates contours), the interior point of a contour and its
// turning sense. Conventions as in geometry.h.
#pragma once

#include <functional>

namespace kvl::machining {

// Vertical-ray crossing: flag 1 when P lies below segment 1-2 (its x within
// the segment's x range, ends included), -1 above, 0 on it, outside its
// range or when the segment is vertical.
void ptcoupe(const float& x1, const float& y1, const float& x2, const float& y2, const float& px,
             const float& py, int& flag);
// The test x of ptdans moved off a vertex: x + 0.001, or the next float
// above x where adding 0.001 leaves x unchanged.
float ptdans_nudged(float x);
// Point in the polygon set: mode 0 gives 1 for a point inside (0 at once
// outside the points' box), other modes 1 for a point outside. A test x
// within 0.001 of a vertex's x is moved by 0.001 first (by one float step
// where 0.001 would not move it, from |x| = 32768 on). 0 in both modes for
// fewer than 3 points. A point inside two rings (an island) is outside.
void ptdans(const int& mode, const float& px, const float& py, int& flag, const int& n,
            const float* x, const float* y);
// An interior point of a closed contour far from its edges and its distance
// to them (d = -10000 and the origin when none is found or n < 3). More than
// 5000 points stop the program with "nn > 5000".
void ptcont(const int& n, const float* x, const float* y, float& xp, float& yp, float& d);
// As ptcont over nc contours of one list, contour k ending at index IE(k)
// (from 1; an end past n counts as n); no thinning and no point limit.
void ptcontm(const int& n, const float* x, const float* y, const int& nc, const int* ie,
             float& xp, float& yp, float& d);
// Turning sense of a closed contour: 1 when points just left of its sampled
// edges are mostly inside, else -1; when no sampled edge is 0.1 long, the
// sign of the contour's area (1 when not negative). tol <= 0 is set to 0.2
// (the caller's variable changes); the test offset is min(0.1 tol, 1).
void senscon(const int& n, const float* x, const float* y, float& tol, int& sense);
// senscon with its inside test given: inside(px, py) answers what
// ptdans(0, px, py, flag, n, x, y) would (the offsetting answers it from an
// index of the contour).
void senscon_with(const int& n, const float* x, const float* y, float& tol, int& sense,
                  const std::function<int(float, float)>& inside);

}  // namespace kvl::machining
