// The zone-mode merge of levrough: the last step of a zone-mode run. The
// run has written the toolpath of each zone group k into $TMP/zone<k>.tmp
// and collected each group's XY box and top Z; the merge writes the tool's
// result file from them:
//
// - the stock height map (stockmap.h) when $KVLZONE/brutx.bin exists;
// - the result file $KVLZONE/outil<N>.res, created with the tool radius of
//   the shared state (header count 0); the zone-mode flag is cleared and
//   the level-start flag set first (the links write no block marker);
// - the zones 0 to nz, higher overlapping zones first, else the nearest
//   free one, else the first in number order (cycles of blocking); a group
//   without zone file is done from the start and contributes nothing;
// - within a zone the passes in an order that keeps the tool on material
//   it can cut (passes.h), each linked from the current point by liaisonz
//   over the highest stock along the hop and written with its own codes,
//   the map lowered along each of its moves;
// - a zone beyond kMaxZonePoints points or kMaxZonePasses passes copied
//   verbatim (copzone), the current point then where the copy left the
//   tool;
// - at the end a rapid to the clearance above the current point (none when
//   nothing was written); no block marker.
//
// The zone files are deleted once the result file is complete and closed,
// so that a stop in the middle of the merge loses no zone's toolpath.
//
// Stops, each through errmsg with the marker left and the zone files kept:
// "memory pb: kf3_create_grid" (no result file is written), "rdata(1)=0",
// "i0 = 0" (a pass whose lowest z is no level), "<name>: record <n> cannot
// be read" for a stock section file or a zone file, "fuszones: zone group
// <nz> out of range" (nz above 999). A result file that cannot be written
// stops as ecores does.
#pragma once

#include "programs/levrough/zonemerge/stockmap.h"
#include "programs/workfiles/stops.h"

namespace kvl::levrough {

// What the run passes.
struct MergeInput {
  int nlevels = 0;
  const float* zlevels = nullptr;  // level Z of level 1 first
  int cut = -1003, plunge = -1002, rapid = -1001;
  int tool = 0;               // tool number
  float clearance = 0.0f;     // ceiling height of the links
  float margin = 0.0f;        // approach margin
  float clearance_end = 0.0f; // height of the final retract
  float step = 0.0f;          // step width
  float reduced_radius = 0.0f;
  float angle = 90.0f;        // entry angle
  int nz = -1;                // last zone group
  const float* gxmin = nullptr;  // per group 0..nz (element k for group k)
  const float* gxmax = nullptr;
  const float* gymin = nullptr;
  const float* gymax = nullptr;
  const float* gztop = nullptr;
  int traversal = 1;
};

// The merge, which never stops: the outcome holds the text of the run's
// stop. Nothing is done when the zone-mode flag is off. `log` keeps the
// z-map calls made (benchmarks).
workfiles::Outcome merge_zones(const MergeInput& in, std::vector<ZmapCall>* log = nullptr);

// The merge as the run calls it; stops the run on a failure.
void fuszones(const int& nlevels, const float* zlevels, const int& cut, const int& plunge, const int& rapid,
              const int& tool, const float& clearance, const float& margin, const float& clearance_end,
              const float& step, const float& reduced_radius, const float& angle, const int& nz, const float* gxmin,
              const float* gxmax, const float* gymin, const float* gymax, const float* gztop, const int& traversal);

}  // namespace kvl::levrough
