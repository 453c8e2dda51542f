// Where the flat area meets the part: the loops turned to start at a wall,
// the free runs of a boundary segment, and the height tests of rings,
// loops and sweeps. Lists as in pointlist.h; heights from heights.h.
//
// A place is in contact with the part (a wall) when its height exceeds
// Z + dz + 0.075: the tool standing there at the level would cut the part.
//
// debbcl, read as follows where the description is open:
// - a loop whose first contact is its point k runs forwards k .. last,
//   first .. k and backwards as the same cycle reversed (k, k - 1, ..,
//   first, last, .., k); a loop without contact runs backwards last ..
//   first. A closed loop (last point = first) passes its closing point once
//   in such a cycle, so the loop comes out closed at k with no point
//   repeated in a row;
// - the first loop with a contact runs backwards, every other loop with a
//   contact forwards;
// - with Z of 99990 or more nothing is sampled and every loop is copied
//   forwards.
// The output is a break, then each loop followed by a break; c is the
// number (from 1) of the first loop with a contact, 0 when none.
//
// bordlib samples the segment with step max(0.2, 0.001 length), or a tenth
// of the length when the segment is shorter than that step. A sample is
// free when its height is at most Z + dz + 0.075 and tstbord finds no
// boundary segment from the inner loops on within offset - 3. Each run of
// free samples is trimmed: its start moves in by up to two samples when it
// does not begin at the first sample, its end moves back by up to two
// samples (always); a run left with one sample is dropped. The runs come out
// as their first and last sample, a break between runs.
#pragma once

#include "programs/flatlevel/flatpass/pointlist.h"

namespace kvl::flatlevel {

inline constexpr float kContactMargin = 0.075f;  // above Z + dz: a wall
inline constexpr float kRingCutMargin = 0.5f;    // tstpass: a ring cuts the part above h + 0.5

// The loops reordered to start at their walls (above); c the first loop in
// contact.
void debbcl(const PointList& in, float z, float dz, PointList& out, int& c);

// The free runs of the segment (x1, y1)-(x2, y2) of the boundary. `inner`
// is the index of the boundary where its inner loops start. from_start is 1
// when the first run kept begins at the segment's first sample.
void bordlib(const PointList& boundary, int inner, float offset, float x1, float y1, float x2, float y2,
             float z, float dz, PointList& runs, int& from_start);

// 1 when some boundary segment from index `start` on (both ends points) lies
// nearer than offset - 3 to P (perpendicular foot, else the segment's start).
int tstbord(const PointList& boundary, int start, float offset, float px, float py);

// 1 when a segment of the list, sampled at 0.02 (|dx| + |dy|), has a height
// above h + 0.5.
int tstpass(const PointList& list, float h);

// 1 when the height at the mid-point of a segment (i, i + 1), i = 0, 3, 6,
// ... while i + 1 is at most half the loop's points, exceeds h.
int tstmil(const PointList& loop, float h);

// The loops of the list whose every point has a height of at most h, each
// after a break; a final break.
void fltbcl(const PointList& list, float h, PointList& out);

}  // namespace kvl::flatlevel
