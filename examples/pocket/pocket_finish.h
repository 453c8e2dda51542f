// The finishing inputs of the example job pocket, as the host leaves them for
// contchain and bandsweep, computed from the same tables:
//
// - contchain: kvlcon.res, 16-byte direct records (x, y, z, 0), record 1
//   the header (zeros), then the points of every level's tool-centre
//   contours (tool_centre_contours at each depth, at the level's Z) one
//   after the other; kvlcon.tab, one line "first last level 1" a contour,
//   levels in order; opt01 "1.0 0.02 2 0" (link distance 1, chord
//   tolerance 0.02, pieces of 2 points at least, plan numbers as tags).
// - bandsweep: outil.usi, the part cut in sections at constant x every
//   tool parameter 7 (from the block's left side to its right side), each
//   section's points every 0.5 along y across the block at the part's
//   height there (the block top outside the pocket, the bosses' tops on
//   their footprints, the floor elsewhere in the pocket), a separator
//   (99999, 99999, 99999) after each, the header (0, 0) first.
#pragma once

#include <string>

#include "examples/pocket/pocket_tables.h"

namespace kvl::examples {

// The part's height at (x, y).
float part_height(const PocketTables& t, float x, float y);

// The bytes of the finishing inputs.
std::string contchain_points(const PocketTables& t);
std::string contchain_pieces(const PocketTables& t);
std::string contchain_options();
std::string bandsweep_profiles(const PocketTables& t);

// Adds them to the job's $TMP under root (a job that write_pocket_job wrote).
void write_finishing_inputs(const std::string& root, const PocketTables& t);

}  // namespace kvl::examples
