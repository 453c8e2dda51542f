// The loops of one level (trsurf) and the undercut test (tstcdp).
//
// trsurf takes the contours collected for a level (levels.h) surface by
// surface: for each entity number s not yet handled, in contour order, all
// contours of that entity (numbers equal within 0.01) form its work set.
//
// Joining: the curves of the work set are chained end to end into loops.
// A chain starts with the first free curve; while its end is not back
// within 0.05 of its start (a chain of three points or more), the free
// curve with the end nearest to the chain's end (either of its two ends,
// the curve taken reversed when it is its last point) within 0.05 continues
// it; a chain that cannot be continued is closed by its closing segment. A
// loop that came back within 0.05 of its start ends at its start point.
//
// Undercut: the surface is undercut when a reference (liplan.h) at least
// 1.0 above the level lies inside its loops (ptdans) together with the four
// points 1.0 away from it in +x, -x, +y and -y. It then gives no loop, and
// two 40-character texts go to the tool's information file (jecrit, key
// 0): "Undercut surface found #num " written "(a30,i5)" and "No toolpath on
// the surface #num " written "(a32,i5)", each with the number s.
//
// Otherwise each loop that is not a duplicate of one already given for the
// level (all four of its box values within 0.01 of that loop's) is given
// after a break (99999, s): a loop whose box differs from the work set's by
// less than 1.0 in all (the sum of the four absolute differences; the outer
// loop) in the order for which senscon (offset 0.2) gives sense 1, any other
// in the opposite order. A result that is not empty ends with (99999,
// 99999). Loops are closed (loops.h).
#pragma once

#include <vector>

#include "programs/flatlevel/levels.h"
#include "programs/flatlevel/liplan.h"
#include "programs/flatlevel/loops.h"

namespace kvl::flatlevel {

inline constexpr float kSameEntity = 0.01f;
inline constexpr float kJoinReach = 0.05f;
inline constexpr float kUndercutHeight = 1.0f;  // references this far above the level
inline constexpr float kUndercutProbe = 1.0f;   // the four neighbours' distance
inline constexpr float kDuplicateBox = 0.01f;
inline constexpr float kOuterBox = 1.0f;
inline constexpr float kSenseOffset = 0.2f;
inline constexpr int kInfoTextLength = 40;

struct Point2 {
  float x = 0.0f;
  float y = 0.0f;
};
using Curve = std::vector<Point2>;
// A loop without its closing point (the first point is not repeated).
using Ring = std::vector<Point2>;

// The curves joined into rings.
std::vector<Ring> join_curves(const std::vector<Curve>& curves);

// Appends the ring, closed, to the list.
void append_ring(const Ring& ring, LoopList& list);

// 1 when a reference lies under material above the loops, else 0.
int tstcdp(const LoopList& loops, float level_z, const FlatContours& model);

// The two texts of an undercut surface, as put into the information file.
std::vector<std::string> undercut_texts(int surface);

void trsurf(const int& tool, const LevelSet& set, const float& level_z, const FlatContours& model, LoopList& loops);

}  // namespace kvl::flatlevel
