// The main loop of levrough's run: every record (L, Z, k) of the pass order
// $TMP/optimiz.tmp, checked as the start-up checked it.
//
// A group end (L of 1000 and more) resets the pass counter when parameter
// 46 is 1 and, in zone mode without stock.opt, closes the open zone file.
// A record of a level and zone:
//  1. opens the zone file of its group in zone mode (group 1 with
//     stock.opt), then counts the pass (parameter 46 equal to 1: one more,
//     and one more again for level 1) and the progress;
//  2. reads the level limits niv<L>.tmp. A record whose level limits are
//     missing is skipped, its contour file neither read nor deleted, with
//     the console note "niv<L>.tmp ??? pm<L>.<Z> skipped"; so is a record
//     whose contour file is missing;
//  3. reads and classifies the contour file (run_contours.h), to be deleted
//     once the toolpath is complete (run_end.h). No contour: the pass counter goes down by one (not below 0).
//     Contour 1 closed and every contour within 0.9 of half parameter 58
//     of its box centre (boitctr result 1): no moves;
//  4. clears the level-start flag when the level changed, drops the
//     single-point contours, turns the short open contours (kind 0, fewer
//     than 5 points after the first, not in mode 205) into residual points;
//  5. with parameter 27 other than 3, machines contour 1 first: an open one
//     linked and cut at the level, a closed one entered by rampe from its
//     first point (direction 1, -1 in traversal mode 2), linked to the
//     first ramp point at max(its z, level Z) (a stay flag lets the loop
//     write that point), each further record -1002 at its z or -1003 at the
//     level; first.tmp is removed once read;
//  6. cuts the open contours (run_open.h);
//  7. when undone contours are left: the entry point (a user plunge point
//     chosen by choixper, the group's computed plunge point for a vertical
//     entry, or after open contours the point of the closed contours
//     nearest the tool), its line in list.tmp, and usiniv.
// The approach height: for L above 1 the level Z of L - 1 plus the margin
// (mode 205: of L), for level 1 the smaller of the clearance and level Z
// plus the margin, plus the margin again when the entry angle is below 90.
#pragma once

namespace kvl::levrough {

void walk_pass_order();

// The entry search after open contours: the point of the undone closed
// contours nearest (cx, cy) (foot within a segment, else its first point;
// later wins ties); (99999, 99999) when there is none.
void nearest_closed_point(float cx, float cy, float& ex, float& ey);

}  // namespace kvl::levrough
