// The default branch of contprep: every zone file's contours are bridged
// (ctpinter, repeated while it merges, the store read back from
// $TMP/pl.tmp each time), then the file is rewritten with its contours and
// the parallel passes that the sweep (intbal) computes inside them.
//
// The rewritten zone file: per contour k (from 1), (99999, L, Z) and its
// points (x, y, k); then, when the sweep gave passes, each pass as its
// points (x, y, tag), preceded by the break (99999, 0, 0) unless it starts
// within 0.01 of the previous pass's end (the first pass of a file always
// gets it); then the final break (99999, 0, 0). A file without contours
// stays as it was.
//
// The sweep's input $TMP/pk.tmp holds per contour (99999, 99999, 0), its
// points (x, y, 0) and (99999, 99999, 0); the sweep deletes it. Its result
// $TMP/pm.tmp (points x, y, z and an integer tag; x >= 99990 ends a pass)
// is read and deleted; a pm.tmp left by an earlier run is deleted before
// the sweep, so that only this sweep's passes are ever appended.
//
// The sweep gets the five opt02 values, the direction sign and the step a4
// as the offset of its first line; its flag and direction are set afresh
// for every zone (no margin mode), so that no zone's sweep depends on the
// one before.
#pragma once

#include <string>

#include "programs/contprep/contours.h"
#include "programs/contprep/ctpinter.h"
#include "programs/contprep/scratch.h"
#include "programs/workfiles/readers.h"

namespace kvl::contprep {

inline constexpr const char* kSweepInput = "pk.tmp";
inline constexpr const char* kPassFile = "pm.tmp";
inline constexpr float kPassJoint = 0.01f;    // passes closer than this need no break
inline constexpr float kBridgeFactor = 0.6f;  // d = 0.6 min(a1, a4)

// The bridge distance of the opt02 values.
float bridge_distance(const workfiles::Opt02& opt02);

// The contours of the zone file after bridging: read from the file, then
// bridged until no merge happens. Empty when the file has no contour.
void bridge_contours(const std::string& name, float d, ContourStore& store, PairScan scan = PairScan::near_boxes);

// The last point of the previous pass, for the break rule of the passes.
struct PassJoint {
  float x = 999999.0f;
  float y = 999999.0f;
};

// Appends the passes of $TMP/pm.tmp to the zone being rewritten and the
// final break, and deletes pm.tmp; nothing when it does not open. Stops on
// a pm.tmp that cannot be read.
void append_passes(ZoneRewrite& zone, PassJoint& joint);

// The whole branch over the level table.
void bridge_zones(const workfiles::Opt02& opt02, int direction, const workfiles::LevelTable& levels);
// One zone file.
void bridge_zone(const workfiles::Opt02& opt02, int direction, int level, int zone, const std::string& name);

}  // namespace kvl::contprep
