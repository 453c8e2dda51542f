// How the tool comes to the flat area: the nearest plunge point, an
// approach point outside the area, and the link point before a free run of
// a walled boundary. Lists as in pointlist.h; heights from heights.h.
//
// entrext, read as follows where the description is open. Round 1 (g = 2)
// samples the four sides of the box widened by r + g (step 1% of a side)
// and takes the lowest height among the samples over part (-9990 or
// more); a side with no part at all counts as -1000000 at its first sample.
// Round 2 (g = max(2, 0.5 r)) takes the lowest of every sample. The lowest
// must lie below Z - 1, else the round finds nothing. From the boundary
// point nearest to that low point (perpendicular foot or vertex, a tie
// within 0.00001 going to the later) the line to the low point is sampled
// (1% of its length): a sample higher than Z + 0.5 ends the search; the
// first sample farther than r + 0.5 from the boundary point ends the walk,
// and the one before it is the approach point. Round 2 runs when round 1
// finds no low point, or when its approach point stands higher than Z. An
// approach point of round 2 higher than Z is refused as well: the tool
// would come down into the part there. A segment both rounds sample (the
// box sides when both widenings are 2) is asked of the model once a call.
//
// lienpt: the link point is where the tool comes down before a free run
// that follows a gap; it lies off the face, over lower part or none. The
// side point (decal2, left of the first point towards the second, at r) is
// taken when its own height lies more than 0.2 below h, or it stands over
// no part (-90000 or below), and no sample of its line to the first point
// (sampled at 2%, the first point itself left out) stands above h: the way
// to the run crosses no wall (the Part asks only of the lowest sample, which
// would let the way run through a wall). Otherwise the 19 points of the
// circle of radius min(1.2 r, r + 3) round the first point, every 20 degrees
// from 0, are tried the same way and the lowest qualifying one wins (the
// first on a tie). A place whose height the model cannot tell is never
// taken.
#pragma once

#include <vector>

#include "programs/flatlevel/flatpass/pointlist.h"

namespace kvl::flatlevel {

struct PlungePoint {
  float x = 0.0f;
  float y = 0.0f;
};

// The plunge point (index) and the boundary point (perpendicular foot on a
// segment, else the segment's start) nearest to each other and their
// distance; a tie within 0.00001 goes to the later pair. index -1 and
// distance 1e7 when there is no pair.
void perproche(const PointList& boundary, const std::vector<PlungePoint>& plunges, int& index, float& bx,
               float& by, float& distance);

// The approach point (ax, ay) outside the box (xmin, xmax, ymin, ymax) and
// the boundary point (bx, by) it leads to; 99999 in all four when none.
void entrext(const float* box, float r, float z, const PointList& boundary, float& ax, float& ay, float& bx,
             float& by);

// The link point before the run from (x1, y1) towards (x2, y2); 99999 in
// both when none (also when the two points lie within 0.01 in x and y).
void lienpt(float x1, float y1, float x2, float y2, float h, float r, float& lx, float& ly);

}  // namespace kvl::flatlevel
