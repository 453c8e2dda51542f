// The shared state of levrough (the area lrrdr.cmn): the values that its
// run, its links, the machining of one level and zone and the zone merge
// share. One instance with process lifetime; the run fills it.
//
// Contours and residual points are numbered from 1; their tables here are
// indexed from 0 (contour c at c - 1).
#pragma once

#include "programs/roughing/liaison.h"

namespace kvl::levrough {

inline constexpr int kMaxContours = 1000;
inline constexpr int kMaxResiduals = 500;

inline constexpr int kContourHole = -1;  // mark of a plunge hole: a small closed contour

// Used flags of residual points.
inline constexpr int kResidualFree = 0;
inline constexpr int kResidualVisited = 1;
// Held by the visit table of the contour being cut; free again when the
// moves of that contour end before its visit.
inline constexpr int kResidualReserved = 2;

struct ResidualPoints {
  int n = 0;
  float x[kMaxResiduals] = {};
  float y[kMaxResiduals] = {};
  int used[kMaxResiduals] = {};
};

struct Lrrdr {
  float tool_radius = 0.0f;
  // Pass counter, zone-mode flag, clearance without safety Z, level-start
  // flag (cleared when the level changes: the next link writes a block
  // marker).
  LinkState link;
  int mode205 = 0;
  int done[kMaxContours] = {};  // 1 once a contour is machined or dropped
  int mark[kMaxContours] = {};  // kContourHole for plunge holes
  ResidualPoints residuals;
};

extern Lrrdr lrrdr;

}  // namespace kvl::levrough
