// The job tree of a pocket example, computed from its tables: what the host
// and the programs before levrough would have left for it.
//
// - The part model: the block top with the pocket opening, the pocket floor
//   with the bosses' footprints, the pocket's four walls, each square boss's
//   top and four walls, each round boss's top and wall (planar facets), all
//   without allowance of their own (the tool's allowance is parameter 10).
// - Levels at the tool's reference height, as flatlevel writes them: each
//   depth plus the corner radius and the allowance (the corner centre).
// - niv<L>.tmp as flatlevel's level pass writes it: the opening break, then
//   the loops of the flat faces at that depth (outer loops counter-clockwise,
//   holes clockwise), each after a break.
// - pm<L>.1 as contprep's default branch leaves it: the tool-centre contour
//   of the pocket wall (offset inward by radius + allowance, closed,
//   counter-clockwise from its lower left corner), then those of the bosses
//   that stand above the level (offset outward, clockwise; corners and
//   circles as arcs within the chord tolerance), each after (99999, L, 1)
//   and with its contour number as third word; then the passes of the
//   machining library's sweep over these contours for the opt02 values
//   (lines of constant y from the top down, one way), each after the break
//   (99999, 0, 0) unless it starts within 0.01 of the previous pass's end,
//   with the number of the contour the chord starts on as third word, and a
//   last break (99999, 0, 0). With `contours_only` the file holds the
//   contours alone, as the module before contprep writes it.
// - optimiz.tmp: (L, 1, 1) for every level, then (9999, 9999, 9999);
//   percage.tmp: the plunge point of group 1.
//
// write_pocket_job needs the process environment of the job (see
// testing/levrough_job.h): the sweep works in the job's $TMP.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "examples/pocket/pocket_tables.h"
#include "testing/levrough_job.h"

namespace kvl::examples {

using Loop = std::vector<std::array<float, 2>>;

// The level Z (tool reference height) of a depth.
float level_z(const PocketTables& t, float depth);
// The offset of the tool centre from the walls: radius + allowance.
float centre_offset(const PocketTables& t);

// Tool-centre contours at the depth: the pocket's first, then each boss
// standing above it (squares, then rounds).
std::vector<Loop> tool_centre_contours(const PocketTables& t, float depth);
// The part's faces.
std::vector<testing::ModelFace> part_faces(const PocketTables& t);
// The loops of the flat faces at the depth (none when no face lies there).
std::vector<Loop> flat_loops(const PocketTables& t, float depth);

// The job's tables without the contour files, which write_pocket_job adds.
testing::LevroughJobTables pocket_job_tables(const PocketTables& t);
// Writes the whole job tree under root.
void write_pocket_job(const std::string& root, const PocketTables& t, bool contours_only = false);

}  // namespace kvl::examples
