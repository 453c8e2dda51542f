// Helpers on profiles and interval lists for parallel sweeps: the cut of a
// polyline by an axis-parallel line, the band test of an interval list, the
// free runs of a chord clear of the profiles, the chaining of interval
// mid-points into passes, and a sweep of a region built from them.
//
// Point lists as in geometry.h: x >= 99990 (above 99990 for raccprof's
// edges, as it tests) is a separator, and no edge runs through it. Output
// arrays come with their capacity: a result that does not fit stops the run
// with "<routine> nb > <capacity> !" instead of writing past the end.
#pragma once

namespace kvl::machining {

// Crossings of the polyline (n points) with the segment lo..hi of the line
// x = pos (axis 1) or y = pos (other axes), each crossing's coordinate
// across the line set to the line's position. As soon as an edge end lies
// within 0.0001 of the line, that edge and the following ones are cut by the
// line 0.001 further. An odd count moves the line once by 0.001 and
// searches again (the crossings then lie on the moved line); a count still
// odd gives 0.
void coupprof(const int& n, const float* x, const float* y, const int& axis, const float& pos,
              const float& lo, const float& hi, int& count, float* cx, float* cy, const int& capacity);

// flag 1 when some of the n intervals (lower, upper pairs one after the
// other in b) has lower - 5w < v < upper + 5w, else 0.
void tbande(const int& n, const float* b, const float& v, const float& w, int& flag);

// The runs of the axis-parallel chord (x1, y1)-(x2, y2) that keep clear by
// w of every edge of the profiles (n points), the chord lengthened by
// `reach` at both ends for the test; each run as two points, start and end
// in increasing order along the chord. An oblique chord (ends 0.0001 apart
// or more in both x and y) gives 0.
void raccprof(const int& n, const float* x, const float* y, const float& x1, const float& y1,
              const float& x2, const float& y2, const float& w, const float& reach, int& count,
              float* xo, float* yo, const int& capacity);

// Passes through the mid-points of n segments: segment i runs from
// (px[2i], py[2i]) to (px[2i+1], py[2i+1]); the first n1 lie on lines of
// constant x, the others on lines of constant y. The mid-points of each
// group, sorted along their sort coordinate (x for the first, y for the
// second; stable), are chained: from the current point, the unused
// mid-point of the group ahead of it by 0.01 to 1.7 steps along the sort
// coordinate with the smallest |dx| + |dy| (ties within 0.01 to the later
// one) follows, unless that distance is not below `link` or the chain would
// turn back: with two points in the chain, the cosine between its last
// segment and the new one must be at least 0.5 (a turn of at most 60
// degrees). Each chain of two points or more is written after a
// (99999, 99999) record; a single mid-point makes no pass.
void profmil(const int& n, const int& n1, const float* px, const float* py, const float& step,
             const float& link, int& count, float* xo, float* yo, const int& capacity);

// Parallel passes inside the profiles (n points of x, y): lines of constant
// x across their box, then lines of constant y near the segments found (the
// lines within 5 steps of one, tbande), each line cut by the profiles
// (coupprof), its crossings sorted and paired, each pair cut to its runs
// clear of the profiles by the margin (raccprof, reach one step); at most
// 9998 segments, turned into passes by profmil (link limit 3 steps). The
// step is the smaller of 0.01 times the larger box side and 2.0, at least
// 0.2, at most a quarter of the margin; when the segments overflow, the step
// grows by 1 (within those bounds) and the sweep starts again; when the step
// is already at a quarter of the margin (or no step above 0 can be had),
// flag is 0 and nothing is written. Otherwise flag 1 and the passes in xr,
// yr (dim points at most), ended by (99998, 99998).
void balprof(const int& dim, const int& n, const float* x, const float* y, const float& margin,
             float& step, int& flag, float* xr, float* yr);

}  // namespace kvl::machining
