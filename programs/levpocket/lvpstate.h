// The shared state of levpocket: the values that its run, its links and
// the machining of one level and zone share. One instance with process
// lifetime; the run fills it, record by record.
//
// Contours are numbered from 1. The done and mark tables are indexed by
// the contour number itself: entry 0 of the done table is the done-table
// entry 0 of the run (the parent of contours whose z word names 0), so
// contour c is at [c] and routines that take a table from contour 1 get
// `done + 1` and `mark + 1`. Residual zones are numbered from 1 and stored
// from [0].
#pragma once

#include "programs/roughing/liaison.h"

namespace kvl::levpocket {

inline constexpr int kMaxContours = 1000;
inline constexpr int kMaxZones = 99;  // residual zones of one contour file

inline constexpr int kSmallContour = -1;  // mark of a small contour (a plunge hole)

// Marks of residual zones.
inline constexpr int kZoneFree = 0;
inline constexpr int kZoneVisited = 1;
// Held by the visit table of the entry pass being cut; free again when the
// pass ends before the tool went there.
inline constexpr int kZoneReserved = 2;

struct ResidualZones {
  int n = 0;
  float x[kMaxZones] = {};
  float y[kMaxZones] = {};
  int mark[kMaxZones] = {};
};

struct LvpState {
  // Links: the pass counter is the run's group counter (reset at a group
  // end, one more per record), zone mode is off, the clearance without the
  // safety Z is rdata(18), the level-start flag is the per-level flag
  // (reset when the level changes: the next link writes a block marker).
  levrough::LinkState link;
  int done[kMaxContours + 1] = {};  // 1 once a contour is machined
  int mark[kMaxContours + 1] = {};  // kSmallContour for small contours
  ResidualZones zones;
};

extern LvpState lvp;

}  // namespace kvl::levpocket
