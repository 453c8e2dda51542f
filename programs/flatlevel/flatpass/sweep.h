// The parallel sweep of what the last ring leaves inside it, and the order
// in which its passes are cut. Lists as in pointlist.h.
//
// balpar sweeps the inside of the pass (the last ring) as balprof does
// (machining/sweeps/profiles.h): spacing = max(0.3, min(g, 0.001 max(width,
// height))) of the pass's box, then at most 0.25 f, with g = 2 at first.
// Lines of constant x from f inside the box to f inside the far side cut the
// pass (coupprof); the crossings, sorted (trireel), pair into chords, each
// cut to its runs clear of the boundary by f (raccprof, reach one spacing,
// at most 1000 points). Lines of constant y follow when the first direction
// gave segments (then only the lines within 5 spacings of one of its
// intervals, tbande) or, without them, when 4 spacings reach the box's width
// less 2 f (then every line). profmil chains the segments' mid-points into
// passes (link limit 3 spacings).
//
// More than 9998 segments restart the sweep with g + 1; when that no longer
// widens the spacing (the 0.25 f cap or the box rule holds it), the spacing
// itself grows by 1.25, never beyond f. After 10 restarts, or with the
// spacing at f and still too many segments, the area gets no sweep (its
// rings stand): count 0 and a console line.
//
// ordbcl: loops shorter than min(2 f, 5) become a circle of radius 0.25 f
// round their middle point; the loops, sorted by length (trishe2), are
// written from the longest, each forwards and back (a break before each and
// a final one), leaving out every loop that tstbcl rejects.
//
// cercle: angular step 2 acos(1 - 0.1 / r), its argument held within
// [-1, 1], at most 2 pi / 8 (8 points or more) and at least 6.28 / 1000;
// angles 0, step, ... up to 6.28, closed by its first point. A radius of 0
// or less gives no circle.
#pragma once

#include "programs/flatlevel/flatpass/pointlist.h"

namespace kvl::flatlevel {

inline constexpr int kMaxSweepSegments = 9998;

// The passes of the sweep (breaks before each pass), their point count and
// the spacing used.
void balpar(const PointList& pass, const PointList& boundary, float f, PointList& passes, int& count,
            float& spacing);

// The loops ordered as above.
void ordbcl(float f, const PointList& loops, PointList& out);

// 1 when the loop must be left out: it crosses the output (intseg), or all
// its points lie within `width` of the output with the largest of their
// distances above 0.01.
int tstbcl(const PointList& output, const PointList& loop, float width);

// The closed circle round (cx, cy).
void cercle(float cx, float cy, float r, PointList& circle);

}  // namespace kvl::flatlevel
