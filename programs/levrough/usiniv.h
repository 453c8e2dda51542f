// The machining of the closed contours of one level and zone (one contour
// file pm<L>.<Z>), after the run has read and classified them and cut the
// open ones: the order of the contours, the entry of each (a ramp along
// the contour, or an entry pass from the contour point nearest a plunge
// point), the link from the current point, and the cutting moves with
// their codes on the result unit, with the visits of residual points and
// the detours around plunge holes.
//
// Each entry is built in $TMP/first.tmp and read back; the file is removed
// once the moves of its contour are written. The loop marks one contour
// done (machined or dropped) on every round, so it ends on any input.
//
// Where the plain rules would lose work or cut through the part:
// - a residual point is held for a contour's visit table and marked used
//   only when the tool visits it; when the moves end before its visit (an
//   early stop, a stop point, the end of the pass) it is free again;
// - a contour whose single-contour ramp is too low (0.02 or less) is
//   entered by an entry pass from the current point instead;
// - a contour near enough to be reached at the level without a link is so
//   reached only when that hop neither crosses the level limits nor meets
//   the part above level Z + 0.3; otherwise the hop is a link.
//
// Shared state (lrrdr): done flags and marks of the contours, the link
// values (pass counter, zone mode, clearances, level-start flag) and the
// residual points. Stops: those of the routines it calls, and "first.tmp:
// record <n> cannot be read" (see entry_file.h); a contour table that does
// not fit the points or the 1000 contours of the shared state stops the
// run with "usiniv: bad contour table".
#pragma once

namespace kvl::levrough {

inline constexpr float kNoEntry = 99999.0f;

// What the run passes to usiniv.
struct LevelZone {
  int unit = 0;             // result unit (the tool's result file or the zone file)
  float angle = 90.0f;      // entry angle, degrees; 90: vertical plunge
  int npts = 0;             // points of the contour file (x, y from 1)
  const float* x = nullptr;
  const float* y = nullptr;
  int ncont = 0;            // contours; contour c ends at end(c)
  const int* end = nullptr;
  float clearance = 0.0f;   // passed on to the links
  float margin = 0.0f;      // approach margin
  float link_clearance = 0.0f;
  float approach = 0.0f;    // approach height
  float zlevel = 0.0f;
  float step = 0.0f;        // step width
  int rapid = -1001, plunge = -1002, cut = -1003;
  float ex = kNoEntry, ey = kNoEntry;  // plunge point chosen by the run
  float ztop = 0.0f;        // start height of ramps
  float small = 0.0f;       // small-contour size s
  int nlim = 0;             // level limits
  const float* lx = nullptr;
  const float* ly = nullptr;
  int open_cut = 0;         // open contours of the record were cut
  int traversal = 1;        // 2 reverses every contour
  int remembered = 0;       // mode 205: the record's first closed contour
  int mode205 = 0;
};

// (cx, cy): the current point in and out (99999 when none); entry_found:
// the run's entry-found flag, cleared here once used.
void usiniv(const LevelZone& in, float& cx, float& cy, int& entry_found);

}  // namespace kvl::levrough
