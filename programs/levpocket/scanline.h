// levpocket's scan-line mode (parameter 22 equal to 2): the crossing
// routine, the scan-line pass and the scan-line entry into islands.
//
// Crossings (`croisements`): the crossings of the line x = X with contours
// 1..c, each contour taken closed (its closing segment added when its last
// point differs from its first); a segment counts when one end lies below
// X and the other at or above it. Sorted by y (contour, then point index
// on ties), each with its contour number and the index of the segment's
// first point.
//
// Scan-line pass (`passbal`): lines x = X across the box of contour 1,
// spaced by the step p (Rmax when p is not positive), the first p / 2 past
// xmin, the last before xmax. On a line with an even number of crossings
// the pairs (1st, 2nd), (3rd, 4th), ... are the segments inside the area.
// When Z(L) lies more than S above the lowest level, a segment is kept
// only when a stock-contact point above Z(L) lies within p / 2 + Fs of it
// (every segment is kept when the cloud holds no real point). Kept
// segments are runs of two points, alternate lines running in opposite
// directions, each run followed by a break (x 99999). Result 1 with a run,
// 2 when no line crosses the area, 0 when segments existed but none was
// kept.
//
// Landing: an entry hop dropped onto the part model lands at its first
// point not above Z(L) after which no point lies above Z(L); a ray-entry
// hop without one lands at P, a scan-line-entry pair without one is not
// used (its contour stays for a later line).
#pragma once

#include <vector>

#include "programs/levpocket/run_state.h"

namespace kvl::levpocket {

struct Crossing {
  float y = 0.0f;
  int contour = 0;
  int index = 0;  // first point of the segment crossed (from 1)
};

void croisements(const Store& st, float X, std::vector<Crossing>& out);

struct PassInput {
  float lowest = 0.0f, zlevel = 0.0f, S = 1.0f, Fs = 0.0f, step = 0.0f, Rmax = 0.0f;
  const std::vector<float>* sx = nullptr;
  const std::vector<float>* sy = nullptr;
  const std::vector<float>* sz = nullptr;
};

// The pass list as (x, y) points, breaks included; the result r.
int passbal(const PassInput& in, const Store& st, std::vector<workfiles::Point2>& list);

struct ScanZone {
  int level = 1;
  float zlevel = 0.0f, approach = 0.0f, zstart = 0.0f;
  int e = -1;
  bool first_of_group = false;
};

void scan_line_mode(const ScanZone& z, float px, float py, int kind, bool listed);

}  // namespace kvl::levpocket
