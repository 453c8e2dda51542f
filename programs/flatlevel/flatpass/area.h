// One flat area: the loops of one pass file turned into its finishing
// toolpath, computed in memory so that the pass file is rewritten only once
// the area is done (usplan.h).
//
// Output records are (x, y, Z) with Z the level; every break is
// (99999, 90000, 99998). A point within 1e-6 of the last point written is not
// written again, nor a break right after a break. An area that cannot be
// finished keeps one break record.
//
// The steps, in order (the pass file's points read, breaks being the records
// with x above 90000):
// - fewer than 3 points: one break record;
// - inner loops: after the first break that follows more than 5 records,
//   each loop is an inner loop (the area has islands); one whose box is
//   narrower than 2 o on its smaller side, whose interior point lies nearer
//   than o to it, is lower than Z + dz + 0.075 there and has no part above
//   that height at its tested mid-points (tstmil) is removed;
// - the area is dropped (one break record) when the height at its interior
//   point zc exceeds Z + tz + dz, or lies more than 1 below Z while it has
//   no island and tool parameter 11 is below 0.02; otherwise tz becomes
//   max(0.075, min(tz, 1.5 |zc - Z - dz|)) for the rest of the run;
// - debbcl turns the loops to start at their walls; when the outer loop
//   touches (c = 1), an area whose box is at least 2 o + parameter 58 wide
//   in x or in y is sorted by trbcl and turned again, else dropped;
// - the boundary walk: every point when no loop touches (c = 0); otherwise
//   the free runs of each segment (bordlib) over the outer part (the loops
//   trbcl keeps ahead of the sunken islands, all loops without trbcl). A
//   loop's first point is written only where the tool may stand (its height
//   at most Z + dz + 0.075): a loop turned to start at its wall starts
//   blocked. A gap in the runs after a point written (a segment without a
//   run, a segment whose first run does not start at its first sample, the
//   blocked stretch between two runs) writes a break, and the next run
//   starts from the link point of lienpt when it finds one;
// - the entry (c other than 1): the nearest plunge point when it lies within
//   4 o of the boundary and no part stands between them farther than o + 1
//   from the boundary, else the approach point of entrext; each as a break,
//   the point, the boundary point and a break;
// - the rings at t = first, first + s, ... (first = o with walls, else s;
//   int((e - first + s) / s) of them, e = half the box's smaller side + s),
//   each offset by decbcl from the boundary by t - t0 and retried once at
//   +0.3 for that ring only (decbcl_or_stop); an empty ring ends them. The
//   ring at o (within 0.001) that tstpass finds cutting the part, or a ring
//   whose first point stands higher than Z + 0.5, leaves the area one break
//   record, final. Each ring follows a break, its points carrying the corner
//   loops of bclcoin. The ring at o of an area whose first island is the
//   first loop in contact (c = 2) is made in merge mode; the boundary then
//   becomes that ring (its first loop and the rest, fusbcl) and t0 = o;
// - a final break;
// - the sweep (balpar) inside the last ring when the ring and the boundary
//   hold 2 points or more, s <= 2 f and o <= s; thinned (0.05) and ordered
//   (ordbcl) unless verifying when it holds more than 5 points; a break;
//   the loops that stand at most 0.5 above Z everywhere (fltbcl).
#pragma once

#include <array>
#include <vector>

#include "programs/flatlevel/flatpass/approach.h"
#include "programs/flatlevel/flatpass/pointlist.h"

namespace kvl::flatlevel {

inline constexpr float kBreakY = 90000.0f;      // y of a break record
inline constexpr float kBreakThird = 99998.0f;  // third word of a break record
inline constexpr float kPassBreakFrom = 90000.0f;  // records with x above it are breaks

// The values of the run that every area uses.
struct FlatSettings {
  float step = 0.0f;       // s, opt02 value 4
  float offset = 0.0f;     // o = w + parameter 10 + R
  float flat = 0.0f;       // f
  float lift = 0.0f;       // dz
  float contact = 0.1f;    // tz, only shrinking over the run
  float p11 = 0.0f;        // stock-pass minimum step
  float p20 = 0.0f;        // clearance
  float p58 = 0.0f;        // extra width of a walled area
  bool verify = false;     // $KVLZONE/verif.tmp exists
  std::vector<PlungePoint> plunges;
};

using Record3 = std::array<float, 3>;

// The first steps of an area: the points of the records read (breaks, the
// records with x above 90000, as (99999, 99999)) without the inner loops
// that are no islands (above); `islands` when the area has inner loops. h
// is Z + dz + 0.075.
void area_loops(const std::vector<Record3>& input, float o, float h, PointList& list, bool& islands);

// The new content of one pass file from the records read (x, y, z each).
void finish_area(FlatSettings& run, float level_z, const std::vector<Record3>& input, std::vector<Record3>& output);

}  // namespace kvl::flatlevel
