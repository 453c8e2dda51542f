// The open contours of one contour file, cut by levrough's run itself
// before the closed ones go to usiniv.
//
// Order: the undone open contour with the highest index; after each one,
// outside zone mode, the undone open contour whose start lies nearest the
// tool (its nearer end when the traversal mode picks the nearer end) is
// taken next while it lies within 1.5 step widths. Direction: forward, or
// reversed in traversal mode 2, or from the end nearer the tool in the other
// modes (forward in zone mode and in mode 205, and when there is no
// current point).
//
// Reaching a contour: the first open contour after the level changed
// (level-start flag clear), and any contour without a current point, is
// reached through liaison. Otherwise the hop from the tool to the contour
// start stays at the level (a cut) only when it is shorter than twice the
// step width, does not cross the level limits (coupniv) and meets no part
// above level Z + 0.3 along it; any other hop is a link.
//
// Cutting: every point at the level Z (-1003). Before each point the free
// residual points within 1.2 step widths of the segment are visited in
// their order along it (foot, residual point, foot), each only when the
// way from the foot to it is clear as above; outside mode 205 each cutting
// hop first goes round a plunge hole it passes (contourn).
//
// Leads (zone mode, contours with stock contact): a quarter circle of
// radius r = min(step width, margin), chord tolerance 0.003 r within 0.01
// and 0.1, tangent to the first segment at the contour start, on the side
// of the first segment away from the contour's centroid (the left side
// when the centroid lies on its line): the first segment offset sideways
// by r (decal2) gives the centre, prolonged back by r (prolong) the arc's
// start, and cerseg samples the arc. When an arc point other than the last
// two lies inside the level limits (arcniv), the arc gives way to a
// two-point lead from the start offset sideways by 0.2, kept only when that
// lead neither crosses the limits nor starts outside them (ptdans); else
// there is no lead. Otherwise, when the arc's start lies within 0.75 r of
// the contour (arcprox), a short lead from the start offset 0.2 sideways
// and 0.1 back takes its place. A lead is used only when the contour is
// reached through a link and the raise p56 exceeds 0.99 and the part lies
// within it (the highest part-model point along the lead below level Z +
// p56): the link then goes to the lead's start at level Z + p56 and the lead
// descends linearly along its length to the level (-1002). The lead-out at
// the contour end is the mirror image (arcniv of its points but the first
// two), written -1002 rising linearly to level Z + p56 under the same
// condition, else at the level.
#pragma once

#include "programs/levrough/run_contours.h"
#include "programs/levrough/run_values.h"

namespace kvl::levrough {

struct OpenCutting {
  int unit = 0;
  const RunValues* v = nullptr;
  const ContourSet* set = nullptr;
  const LevelLimits* limits = nullptr;
  float zlevel = 0.0f;
  float approach = 0.0f;
};

// Cuts the undone open contours (done flags and residual points of lrrdr);
// (cx, cy) the current point in and out. True when a contour was cut.
bool cut_open_contours(const OpenCutting& in, float& cx, float& cy);

// A lead of up to 1001 points, in cutting order.
struct Lead {
  int n = 0;
  float x[1001] = {}, y[1001] = {};
};

// The lead-in to contour c starting at point `from` towards `to` (indices
// from 1: the contour's first two points in cutting order), or the lead-out
// when `out` is set (from the last point back along the last segment).
Lead build_lead(const OpenCutting& in, int c, int from, int to, bool out);

}  // namespace kvl::levrough
