// Links between contours: the moves that take the tool from the current
// point to the start of the next contour of a level: lift, traverse, down
// to the approach height and plunge to the level.
//
// Link height h:
// - no current point (x above 99990): the link clearance;
// - a hop below 0.01 in XY: nothing is written;
// - a hop of 500 or more, or above 1 in zone mode: the link clearance;
// - otherwise the highest part-model height along the hop (projpts, step
//   min(hop / 10, 1), the clearance as the default height, the lift margin
//   as the extra allowance: the margin on the first passes or without a
//   current point, else -0.2): on the first passes (pass counter below 2)
//   that height + the clearance without safety Z; later, a hop below 1
//   whose part stays at or below the level, with an entry angle above 0
//   and below 90, writes nothing and sets the stay flag (the caller cuts
//   the hop at the level); else 2 x margin + max(height, level Z).
// h is then at most the link clearance, at least level Z + margin, and
// approach + 0.2 when the approach height reaches it; liaisonz raises it
// to the caller's minimum last.
//
// Moves: with a current point a rapid up to h above it; the first link of
// a level (level-start flag clear, with or without a current point) then
// writes a block marker (-1004 at 99999) and sets the flag; a rapid to the
// target at h, a rapid down to min(h, approach), and the plunge code to the
// level Z.
#pragma once

namespace kvl::levrough {

// The run's values that the links read, and the flag they set.
struct LinkState {
  int pass_count = 0;          // pass counter of the run
  int zone_mode = 0;           // 1 in zone mode
  float clearance_bare = 0.0f;  // clearance without the safety Z
  int level_start = 0;         // set once the level's first link wrote its block marker
};

void liaison(const int& unit, const float& cx, const float& cy, const float& tx, const float& ty,
             const float& clearance, const float& margin, const float& zlevel, const float& link_clearance,
             const float& approach, const int& rapid, const int& plunge, const float& angle, LinkState& state,
             int& stay);

// liaison with a minimum link height.
void liaisonz(const int& unit, const float& cx, const float& cy, const float& tx, const float& ty,
              const float& clearance, const float& margin, const float& zlevel, const float& link_clearance,
              const float& approach, const int& rapid, const int& plunge, const float& angle, const float& zmin,
              LinkState& state, int& stay);

}  // namespace kvl::levrough
