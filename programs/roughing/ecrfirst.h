// The entry pass of a closed contour from a plunge point, and the
// self-touch test of a run of contour points.
//
// Contours are runs of the caller's points x(i), y(i) (from 1), delimited
// by a table of end indices: contour c runs from end(c - 1) + 1 (1 for
// c = 1) to end(c).
#pragma once

namespace kvl::levrough {

inline constexpr int kEntryMaxRun = 5000;  // points of a run that ecrfirst takes

// The point of contour c nearest the plunge point (px, py) and its
// distance, and with write = 1 the entry pass from there into
// $TMP/first.tmp (created anew). A run of more than 5000 points stops the
// run with "i2-i1 > 5000".
//
// The nearest point is the foot on a segment i, i + 1 when it lies within
// it (the pass then starts at i + 1), else point i (the pass starts at i);
// the later segment wins ties, so a plunge point on a vertex takes the
// later segment's foot. A run of one point gives that point at a distance
// of 1000000.
//
// Sense: 1 when sense_request is 0; otherwise the turning sense of the run
// (senscon at 0.2, negated when ptdouble holds for it), multiplied by the
// request when the plunge point lies inside the run and by its negation
// otherwise. The pass, all at z = -99999: the plunge point, the foot, then
// with sense 1 the points from the start index to the last and from the
// first to start - 1, otherwise from start - 1 down to the first and from
// the last down to the start index, and the foot again; a record equal to
// the one before it is left out.
void ecrfirst(const int& write, const int& sense_request, const int& npts, const float* x, const float* y,
              const int& ncont, const int* end, const int& c, const float& px, const float& py, float& dist,
              float& fx, float& fy);

// 1 when two points of positions first + 2 to last - 2 that lie more than
// 2 positions apart agree within 0.00001 in x and in y (the run touches
// itself), else 0.
int ptdouble(const int& npts, const float* x, const float* y, const int& first, const int& last);

}  // namespace kvl::levrough
