// Tests of levpocket against the stock-contact points of $TMP/usict.tmp:
// the leading point of a user plunge point, the stock contact of a contour
// (which sense a zone is cut in), the alternative sense test of
// $KVL_V97_METHOD and the touch test of the ramp sense. Pure routines on
// the arrays passed; none writes a file.
//
// Stock-contact points: n points X, Y, Z (from index 0); a point with X
// above 99990 is a filler. Contours are runs of the contour store x, y
// (from 1) delimited by its end table: contour k runs from end(k - 1) + 1
// (1 for k = 1) to end(k). Distances are plane distances (dist3 with
// z = 0); the foot of a point on a segment follows the roughing's rule
// (programs/roughing/nearest.h: the segment's first point when the foot
// falls outside it).
//
// A stock point is near a contour point (xi, yi) for radius r when
// abs(Xj - xi) <= r + 1, abs(Yj - yi) <= r + 1 and their distance is below
// 1.5 r. contbrut and entv97 find the first near point by index through an
// index of the cloud in cells (kept between calls while the cloud and the
// radius stay the same), so their cost grows with the contour's points,
// not with their product with the cloud's; the results are those of the
// plain loops, ties included.
#pragma once

namespace kvl::levpocket {

// The leading point for the user plunge point (ux, uy) and the drilled
// point (px, py): with the box of the stock-contact points that are not
// fillers (from 10000000 and -10000000), tested in this order, a later
// hit replacing an earlier one:
//   xmin < ux < xmax and uy < ymin: (px, ymin - d);
//   xmin < ux < xmax and uy > ymax: (px, ymax + d);
//   ymin < uy < ymax and ux < xmin: (xmin - d, py);
//   ymin < uy < ymax and ux > xmax: (xmax + d, py).
// The bounds are those of the box itself (strict tests), the leading
// point lies d outside them. A user point inside the box, on its edges or
// on or beyond a corner gives none: (99999, 99999); so does a cloud with
// no real point (its box is empty), and a drilled point with x or y at or
// above 99990 (undefined).
void ptattaq(const float& d, const int& n, const float* X, const float* Y, const float& ux, const float& uy,
             const float& px, const float& py, float& x, float& y);

// Stock contact of contour k at the level height h: for each point of the
// contour in order, its first near stock point (by index) decides:
// - with mode (rdata(22)) below 1.2 the result is 0 at once;
// - otherwise 1 when that stock point's Z is above h, else the next
//   contour point is taken.
// A contour point with no near stock point gives 1 at once when mode is
// above 1.2; otherwise the next point is taken. Having passed all points,
// the result is 0. So with mode below 1.2 the result is 0 for every
// contour (the V97 test serves that mode), and with mode exactly 1.2 only a
// near stock point above h gives 1.
int contbrut(const int& n, const float* X, const float* Y, const float* Z, const int& npts, const float* x,
             const float* y, const int* end, const int& k, const float& h, const float& r, const float& mode);

// The alternative sense test on contour 1: near = 1 when some contour
// point has a near stock point; far = 1 when one has none, which ends the
// test (near then tells whether an earlier point had one).
void entv97(const int& n, const float* X, const float* Y, const int& npts, const float* x, const float* y,
            const int* end, const float& r, int& near, int& far);

// Touch test of the ramp sense: 1 when a stock point that is not a filler
// and whose Z is at most zlevel + 0.4 lies at a distance d from a segment
// of contour 1 with abs(d - r) < 0.4 or d < 0.4; else 0.
int toucheb(const int& n, const float* X, const float* Y, const float* Z, const int& npts, const float* x,
            const float* y, const int* end, const float& zlevel, const float& r);

}  // namespace kvl::levpocket
