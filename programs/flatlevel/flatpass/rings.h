// The rings of the flat pass: the offset of a loop set (decbcl) and the
// sorting of a walled area's loops (trbcl). Lists as in pointlist.h.
//
// decbcl offsets each loop to the left of its travel by d (decalcon): a
// loop of sense 1 (its left side inside, senscon at 0.2) inward, any other
// outward. Loops are read one by one with consecutive equal points merged;
// a loop that comes to 20000 points fails, a loop whose ends lie 0.2 or
// more apart fails, a smaller gap is closed by its first point. A loop of
// fewer than 3 points after merging has nothing to offset and is passed
// over. An outer loop (sense 1) that vanishes ends the offset with an empty
// result (status 0).
//
// Merge mode: the first loop of sense 1 is copied unchanged; each following
// loop whose distbcl distance to the copy (the walk stopping two points
// before the loop's end, whose closing points repeat its start) is at least
// d and below 2 d is dropped; the others are offset.
//
// The offset pieces (each closed contour decalcon gives) are gathered, at
// most 500 of them and 20000 points, else the offset fails; where the end
// of one offset piece crosses the start of the next, both are cut at the
// crossing (trim_joint). The merge mode's copy is a piece too, but it is
// never cut. The pieces are then cleaned by nettcon with flatlevel's
// capacities (split and temporary lists of 20000 points, 2000 sub-pieces);
// when it fails the whole offset is made again once at d + 0.05, and a
// second failure fails. The result: closed loops, each followed by a break.
#pragma once

#include <cstddef>
#include <vector>

#include "programs/flatlevel/flatpass/pointlist.h"

namespace kvl::flatlevel {

inline constexpr int kDecbclOk = 0;
inline constexpr int kDecbclFailed = 1;

// The pieces decbcl gathers for the clean-up: contours back to back, `ends`
// one past each piece's last point; `copy` the index of the merge mode's
// copied loop, -1 when there is none.
struct OffsetPieces {
  std::vector<float> x, y;
  std::vector<int> ends;
  int copy = -1;

  int points() const { return static_cast<int>(x.size()); }
  int start(int k) const { return k == 0 ? 0 : ends[static_cast<std::size_t>(k) - 1]; }
};

// The joint of pieces k - 1 and k, both offset pieces (neither the copy):
// when the first's last segment crosses the second's first segment
// (intseg) at a point more than 0.001 from both joint points (the first's
// last point and the second's first point), and each piece has more than 3
// points, the first now ends at the crossing and the second starts there.
// True when cut.
bool trim_joint(OffsetPieces& p, int k);

// Appends decalcon's output (n points, closed contours each followed by a
// break) as pieces, each new piece trimmed at its joint with the piece
// before it; false when 500 pieces or 20000 points would be passed.
bool add_offset_pieces(int n, const float* xo, const float* yo, OffsetPieces& p);

// The loops offset by d; status kDecbclOk or kDecbclFailed (then `out` is
// empty).
void decbcl(bool merge, float d, const PointList& loops, PointList& out, int& status);

// decbcl at d, then once more at d + 0.3 when it fails; a second failure
// stops the run with "decbcl failed !".
void decbcl_or_stop(bool merge, float d, const PointList& loops, PointList& out);

// The loops of a walled area sorted: a break, the first loop and every
// island that is not sunken, each followed by a break; then, for each
// sunken island whose interior point (ptcont) lies more than o from it,
// the island as it turns, a break, and its offset by o (decbcl_or_stop)
// after a break, backwards, when that has fewer than 2000 points; a final
// break. An island is sunken when the highest height on the line from its
// interior point to its first point (sampled at 2% of its length) is below
// Z. `outer` is the number of loops before the sunken ones, `outer_end` the
// index just past their break, `count` the list's size.
void trbcl(const PointList& loops, float z, float o, PointList& out, int& outer, int& outer_end, int& count);

// The interior point of the list's loops and its clearance: ptcont up to
// 5000 points, ptcontm over the loops beyond.
void interior_point(const PointList& list, float& x, float& y, float& d);

}  // namespace kvl::flatlevel
