// levpocket's machining of the flagged contours of one level and zone in
// the contour-parallel mode: it picks the contours of flag 1 one after
// another, nearest first, builds each one's entry pass in $TMP/first.tmp
// (an entry pass of ecrfirst from the plunge point or from the contour
// machined before, or a ramp), links to it, writes the pass into the
// result unit and on the way visits the residual zones near the pass.
//
// Rounds, until no contour is chosen (each round marks one contour done,
// so there are at most c rounds):
// 1. The choice, among the contours of flag 1 not yet done only:
//    - after a contour j of this call: the contour nearest the current
//      position over its segments (foot within the segment, else the
//      segment's first point; later wins ties), the search ending as soon
//      as the best is at most p + 0.1; then the point P of the done
//      contours of flag 1 nearest that contour's foot F, and its contour q;
//    - else with a plunge point P: the contour nearest P by ecrfirst's
//      measure (later wins ties);
//    - else contour 1 while it is not done, or the smallest (later wins
//      ties) of the contours g + 1..c that are not small, whose boitctr
//      with H does not report them small and whose size exceeds 2H (4H
//      when A is below 1): a ramp (rampe, sense s, angle A) along it from
//      the end of its longest segment when contour c has flag 1, else
//      from the point of it nearest the first point of the first contour
//      of flag 0 among 2..c (so that the ramp stays on its contour), from
//      the start Z down to the level.
// 2. An entry pass (not after a ramp): ecrfirst from P with the sense
//    request u s for contour 1 entered first from a P outside it, else s.
//    After a contour j, the hop from the pass's foot to the current
//    position, when g > 0 and the foot lies closer than 3p, is tested by
//    horszon: it is cut at the level only when it stays in the zone and q
//    is j (dmin = p); otherwise (dmin = 2p) it is always linked. The pass
//    runs from P (its first record) to its foot: when horszon finds that
//    move leaving the zone (an island not yet cut between them), P is left
//    out and the pass is entered at its foot by a link; and a hop that
//    would be cut at the level is linked when the way from the current
//    position to P leaves the zone (P across a done island).
// 3. The moves: after a ramp, or for a contour entered first, or when the
//    hop is linked or longer than p + 0.1, a link (liaison) to the first
//    record; then every record, the first included, is written (records
//    within 0.001 in x and y of the current point or of the record taken
//    before are skipped) at max(z, level Z), with -1003, or -1002 while
//    there is no previous contour, no plunge point and the height or the
//    one before lies above the level; a cutting hop from a known point
//    first goes round a small contour it passes (contourn); after each
//    cutting record the residual zones of its vertex are visited (usipt,
//    ptproche). The pass's last record becomes P, the contour j.
//
// $TMP/first.tmp is created anew by each writer and removed once the moves
// of its contour are written, so no round reads an earlier round's pass. A
// residual zone is reserved by the visit table of the pass and marked
// visited only when the tool goes there; zones of entries the pass did not
// reach are free again for later passes.
//
// Shared state (lvp): done marks and small marks of the contours, the
// residual zones, the link state. Stops: those of the routines it calls
// ("i2-i1 > 5000", "nn>5000", "n > 2000 in subroutine usipt", "kb > 5000
// !"), "first.tmp: record <n> cannot be read" (programs/roughing/
// entry_file.h), and "usiniv: bad contour table" for a contour table that
// does not fit its points, the 1000 contours or the group count.
#pragma once

#include <functional>

namespace kvl::levpocket {

inline constexpr float kNoPoint = 99999.0f;

// What the run passes to usiniv.
struct PocketZone {
  int unit = 0;             // result unit
  float angle = 90.0f;      // ramp angle A, degrees
  int npts = 0;             // points of the contour store (x, y from 1)
  const float* x = nullptr;
  const float* y = nullptr;
  int ncont = 0;            // contours c; contour k ends at end(k)
  const int* end = nullptr;
  const int* flag = nullptr;  // flag of contour k at flag[k - 1]; 1: machined here
  float clearance = 0.0f;   // T: clearance and link clearance of the links
  float margin = 0.0f;      // C: clearance above a level
  float zlevel = 0.0f;
  float step = 0.0f;        // opt02 step p
  float approach = 0.0f;    // approach height of the zone
  int rapid = -1001, plunge = -1002, cut = -1003;
  float px = kNoPoint, py = kNoPoint;  // plunge point P; x of 99990 or more: none
  float zstart = 0.0f;      // start Z of ramps
  int groups = 0;           // g: contours 1..g are the zone's outer group
  float half_width = 0.0f;  // link half-width H
  int entry_sense = 1;      // u
  int sense = 1;            // traversal sense s
};

// (cx, cy): the current position in and out (99999 when none).
void usiniv(const PocketZone& in, float& cx, float& cy);

// Test seam: called in each round once the entry pass is in
// $TMP/first.tmp, before it is read back (none by default; an empty
// function removes it).
void set_entry_observer(std::function<void()> observer);

}  // namespace kvl::levpocket
