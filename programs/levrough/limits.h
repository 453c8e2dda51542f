// Tests against the level limits (the polygons of $TMP/niv<L>.tmp: points
// with x above 99990 are pen-up breaks) and the proximity test of a lead
// point against a stretch of contour.
#pragma once

namespace kvl::levrough {

// 1 when the hop a -> b crosses a limit segment (segments touching a pen-up
// point are skipped) at a point more than 0.1 from both a and b; otherwise
// 1 when more than 3 of the hop's midpoint and the four points at
// (+-0.5, +-0.5) around it lie inside the limits; else 0.
void coupniv(const int& nlim, const float* lx, const float* ly, const float& ax, const float& ay, const float& bx,
             const float& by, int& flag);

// 1 at the first arc point inside the limits: mode 1 tests points 1 to
// n - 2, mode 2 points 3 to n; else 0.
void arcniv(const int& nlim, const float* lx, const float* ly, const int& narc, const float* ax, const float* ay,
            const int& mode, int& flag);

// 1 as soon as P comes nearer than 0.75 r to a segment of the run: the
// segments (i, i + step) for i = first, first + step, ... while
// i + step <= last, and a last segment (i, last) when a remainder is left;
// the foot on the segment, or its first point when the foot lies outside.
// A step below 1 is taken as 1.
void arcprox(const int& npts, const float* x, const float* y, const int& first, const int& last, const int& step,
             const float& px, const float& py, const float& r, int& flag);

}  // namespace kvl::levrough
