// levpocket's tests of the contours of one contour file while it is read:
// whether a contour is a residual zone (distpas), whether it is a small
// contour of the leading-point mode (petitzon), and whether a zone lies
// near one skipped earlier (zonproche). Pure routines on the arrays
// passed; none writes a file.
//
// Contour store: points x, y (from 1) and their z words; contour k runs
// from end(k - 1) + 1 (1 for k = 1) to end(k). Segments join consecutive
// stored points of a run (contours arrive closed: no closing segment is
// added). Distances are plane distances (dist3 with z = 0); the distance
// of a point to a segment is that to its perpendicular foot when the foot
// lies within the segment, else that to the segment's first point
// (programs/roughing/nearest.h).
#pragma once

namespace kvl::levpocket {

// 1 when c <= 1, or when no point of contour c lies at a distance strictly
// between p - 0.1 and p + 0.1 from a segment of an earlier contour
// (contours 1 to c - 1 of the store as it stands); else 0. The earlier
// segments near contour c are filed in cells, so the cost grows with the
// points of the store, not with the product of the contour's points and
// theirs; the result is that of the plain loops.
int distpas(const int& npts, const float* x, const float* y, const int* end, const int& c, const float& p);

// 0 when the run i..j (from 1) holds one z word (no z differs from the
// next one by more than 0.01) and its box is at most 2r wide and at most
// 2r high; else 1.
int petitzon(const int& npts, const float* x, const float* y, const float* z, const int& i, const int& j,
             const float& r);

// 1 when one of the n skipped-zone centres (sx, sy from 0) has
// abs(dx) < 2.0 and abs(dy) < 2.0 from (x, y); 0 otherwise (also with no
// skipped zone).
int zonproche(const int& n, const float* sx, const float* sy, const float& x, const float& y);

}  // namespace kvl::levpocket
