// The zones of the merge and the tests that order them, and the level of a
// height.
//
// Zones are the zone groups 0 to nz of the run (group 0 too), each with
// the XY box and the top Z that the run collected. Since 0 is a zone,
// "none" is kNoZone; a zone's blocker is kNoZone when it is free and
// kBlockerUnknown before its first test.
#pragma once

#include <vector>

namespace kvl::levrough {

inline constexpr int kMaxZoneGroups = 1000;  // zone groups 0 to 999
inline constexpr int kNoZone = -1;
inline constexpr int kBlockerUnknown = -2;

struct ZoneTable {
  int last = -1;  // zones 0 to last
  std::vector<float> xmin, xmax, ymin, ymax, ztop;
  std::vector<int> done;
  std::vector<int> blocker;

  // Zones 0 to last with their boxes and top Z (arrays indexed by group),
  // all undone and not yet tested.
  void set(int last_group, const float* gxmin, const float* gxmax, const float* gymin, const float* gymax,
           const float* gztop);
  int count() const { return last + 1; }
};

// The first level number (from 1) whose Z lies strictly less than 0.01 from
// the height; 0 if none. zlevels[0] is level 1's Z.
int numniv(const float& height, const int& nlevels, const float* zlevels);

// The first undone zone other than k, in zone-number order, whose top Z is
// strictly higher than zone k's and whose box overlaps zone k's box (closed
// intervals in x and in y); kNoZone if none.
int zonebloq(const int& k, const ZoneTable& zones);

// Among undone free zones, the one whose box centre is nearest (cx, cy) in
// XY, from a running minimum of 1e10, the later zone winning on equal
// distances; kNoZone if none.
int zoneproche(const float& cx, const float& cy, const ZoneTable& zones);

}  // namespace kvl::levrough
