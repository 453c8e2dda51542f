// Chaining of one band's pieces into passes, written to kvlfin.res with the
// chain table kvlfin.tab.
//
//   kvlfin.res  direct access, 16-byte records x, y, z (floats) and a code
//               (integer): record 1 the two header floats of outil.usi and
//               two zero words; then cutting records (-1003), and before the
//               first point of a linked pass (-1002) the break record
//               (99999, 99999, lift, 9999)
//   kvlfin.tab  list-directed lines of four integers: first record, last
//               record, band number (from 1), 0. A line is written when a
//               chain opens (the range since the last line, often empty:
//               first = last + 1), when a link is rejected and at the end
//               of a band. The record count counts record 1, so the first
//               chain's first record is 2.
//
// The chaining walks the pieces in order with a state: a first-pass flag, a
// direction (1 forward, -1 backward), a position (a piece, from 1) and the
// current point. Each step chooses a start:
// - first pass of a chain: the first point over the pieces in order with z
//   at most 90000 that is not used yet (a cursor that never moves back: a
//   point once used stays used); its piece becomes the position; none: -1;
// - later passes, in the piece at the position: its first point (direction
//   not -1), its last point (direction not 1), and the run starts after a
//   marker (forward) or the run ends before one (backward), each only when
//   not used yet and at most 90000 high; the nearest to the current point
//   in the (y, z) plane wins, from 999999.875; none: 0.
// -1 ends the band (a table line); 0 closes the chain. A later pass is
// linked when the point after the start lies within 0.01 in x and at most
// 90000 high, the current point within the link distance in x, and either
// dy + dz < step or (dy + dz < 4 step, a < 3 step and 2a < b), with dy, dz
// from the current point and a, b from the first point of the previous pass
// to the start; failing that the end y of the new pass decides (zigzag or
// one way, by the sign s = sweep sign x direction). A rejected link shows
// "*" and writes a table line. A pass runs from the start to the piece's end
// in its direction, up to a marker; its points are flagged used. After it,
// zigzag reverses the direction and goes on from the pass's last point, one
// way goes on from its first point; the position grows by 1, and passing
// the last piece closes the chain. Every close of a chain resets the state
// to a first pass, direction 1, position 1.
//
// A failed write stops the run with "<name>: cannot be written".
#pragma once

#include "programs/bandsweep/profiles.h"

namespace kvl::bandsweep {

inline constexpr int kCutCode = -1003;
inline constexpr int kLinkCode = -1002;
inline constexpr int kBreakCode = 9999;
inline constexpr float kBreakValue = 99999.0f;
inline constexpr float kRunEnd = 99995.0f;    // z above: a pass stops there
inline constexpr float kSameSection = 0.01f;  // x distance of the point after the start
inline constexpr float kFarCandidate = 999999.875f;

struct SweepParams {
  float step = 0.0f;         // between sections (tool parameter 7)
  float link = 0.0f;         // 1.1 x step
  float lift_margin = 0.0f;  // tool parameter 20
  bool zigzag = false;       // tool parameter 27 = 1
  int sweep_sign = 1;
};

// The sweep sign of tool parameters 8 and 21.
int sweep_sign(float p8, float p21);

// kvlfin.res and kvlfin.tab on open units, and the record count.
class ResultFiles {
 public:
  void attach(int result_unit, int table_unit) { result_ = result_unit, table_ = table_unit; }
  void header(float h1, float h2);
  void point(float x, float y, float z, int code);
  void table_line(int first, int last, int band);
  int records() const { return records_; }

 private:
  int result_ = -1;
  int table_ = -1;
  int records_ = 0;
};

// Chains the band's pieces (points in the store) and writes them; the band
// number and the next first record go on from call to call.
struct ChainTable {
  int band = 1;
  int next_first = 2;
};
void chain_band(const BandPieces& band, const SweepParams& params, ResultFiles& out, ChainTable& table);

}  // namespace kvl::bandsweep
