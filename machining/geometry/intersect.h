// Planar segment predicates: crossing of two segments, near touch of two
// segments, and the meeting of an axis-parallel segment with the band swept
// by a disc along a segment. Conventions as in geometry.h.
#pragma once

namespace kvl::machining {

// Crossing of segments A (1-2) and B (3-4): flag 1 and the point, or flag 0
// (then xi, yi are 0). An end of one segment within 0.0000001 of an end of
// the other is the crossing; otherwise the lines' intersection counts when it
// lies within both segments' ranges widened by 0.002. Parallel segments
// (|det| <= 0.0000001), collinear ones included, give 0.
void intseg(int& flag, const float& x1, const float& y1, const float& x2, const float& y2,
            const float& x3, const float& y3, const float& x4, const float& y4, float& xi,
            float& yi);
// flag 1 when segments A and B touch within tol: an end close (L1 distance)
// to its foot on the other segment, a crossing, or two ends nearer than tol.
void toucseg(const float& x1, const float& y1, const float& x2, const float& y2, const float& x3,
             const float& y3, const float& x4, const float& y4, const float& tol, int& flag);
// The n points where segment S (1-2), exactly vertical or horizontal, meets
// the outline of the band of radius r around segment T (3-4): crossings with
// the band's two parallel sides and its two ends, then for each end E of T
// nearer than r - 0.001 to the line of S the two points of the circle (E, r)
// on that line (not checked against S). n = 0 when S is neither vertical nor
// horizontal. X, Y hold 8 points.
void raccseg(const float& r, const float& x1, const float& y1, const float& x2, const float& y2,
             const float& x3, const float& y3, const float& x4, const float& y4, int& n, float* x,
             float* y);

}  // namespace kvl::machining
