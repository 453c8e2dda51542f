// Corner loops of the rings: where a ring turns sharply in its own sense, it
// leaves material in the corner between itself and the walls; a small loop
// out towards the corner and back takes it. Lists as in pointlist.h;
// heights from heights.h.
//
// bclcoin, for the ring point P1 between P0 and P2 (the ring's points
// before and after it) and the anchor S (the point last written, where the
// loop starts and ends):
// - nothing when one of the three points is a break, when the length limit
//   L is not within f + 0.1 .. 2 f + 0.1, or when the turn (aire2 of P0,
//   P1, P2) does not agree with the loop's sense (a left turn for sense 1);
// - the leg factor is 3 when o exceeds L, else 1; with l the longer leg,
//   nothing when min(factor, L) > l;
// - the opening angle a between the legs P1->P0 and P1->P2 (angvec's
//   folded value, unfolded by the sign of the legs' dot product) gives the
//   turn pi - a. The loop is made only when 0.75 (pi - a) is at least 0.5,
//   or 0.35 with a long leg (l at least 2 L): turns from about 38 degrees
//   on (27 with a long leg), never on a straight or nearly straight
//   stretch;
// - size = max(0.25 L, min(L, 8 (L - f) / max(0.0001, 3 sin a))), nothing
//   below 1. A and B lie that far beyond P1 on the lines P0 P1 and P2 P1
//   (prolong); when A, B and their mid-point have heights of at most
//   Z + dz + 0.075 the loop is bezier4(S, A, B, S) (21 points);
// - otherwise, when d < 0.1, the detour of contcoin (towards A): each of its
//   segments from S round to S, sampled every tenth of its length, must
//   stay at most 0.2 above Z; a detour of at most 2 points gives way to the
//   leg A and S, tested the same way. When d >= 0.1, no loop.
//
// contcoin, as its sketch goes: the boundary vertex nearest the corner and
// its neighbours along the same loop that lie within offset + 0.5 of the
// corner (3 to 20 of them, else nothing); their segments offset by
// `offset` towards the corner (decal2), joined by the crossing of the offset
// lines where they overlap and by an arc round the vertex (cerseg, chord
// tolerance 0.01) where they open; points left nearer than the offset
// (less 0.01) to one of those boundary segments, where the offsets of
// segments that are not neighbours overlap, are dropped. The path starts at
// the end nearer the leg point. More than 100 points give nothing.
#pragma once

#include "programs/flatlevel/flatpass/pointlist.h"

namespace kvl::flatlevel {

inline constexpr int kBezierPoints = 21;
inline constexpr int kMaxDetourPoints = 100;

// What bclcoin is given besides the boundary and the points.
struct CornerSettings {
  float d = 0.0f;       // the ring's distance from the walls
  float o = 0.0f;       // the tool centre's offset from a wall
  float z = 0.0f;       // the level Z
  int sense = 1;        // the loop's turning sense
  float limit = 0.0f;   // the length limit L
  float f = 0.0f;       // the flat width
  float dz = 0.0f;      // the level lift
};

// The loop points at the ring point p1 (count 0: none), into `loop`.
void bclcoin(const CornerSettings& c, const PointList& boundary, const float* p0, const float* p1, const float* p2,
             const float* anchor, PointList& loop);

// The 21 points of the cubic Bezier curve of P0..P3 at t = 0, 0.05, ..., 1;
// the first is P0 and the last P3 exactly.
void bezier4(const float* p0, const float* p1, const float* p2, const float* p3, float* x, float* y);

// The detour along the offset boundary near the corner (above).
void contcoin(const PointList& boundary, float offset, const float* corner, const float* leg, PointList& detour);

}  // namespace kvl::flatlevel
