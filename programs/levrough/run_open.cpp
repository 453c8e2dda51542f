/*
 * Cuts the open contours of one level, one after the other, until no undone one is left. The run
 * loop picks a contour; cut marks it done, brings the tool to its start by a hop at the level or
 * by a link, cuts its points and adds the leads of zone mode. All moves share one current point
 * that belongs to the caller: the next distance, hop or link is measured from it. Done flags,
 * residual points and link state live in lrrdr, so they must be set before the call and are
 * changed by it. build_lead only computes points; cut tests them against the part and writes them.
 */
#include "programs/levrough/run_open.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "machining/geometry/circles.h"
#include "machining/geometry/geometry.h"
#include "machining/geometry/inside.h"
#include "machining/trace/outilres.h"
#include "programs/levrough/limits.h"
#include "programs/levrough/lrrdr.h"
#include "programs/levrough/run_state.h"
#include "programs/roughing/detours.h"
#include "programs/roughing/liaison.h"
#include "programs/roughing/nearest.h"
#include "programs/roughing/part_queries.h"

namespace kvl::levrough {

namespace {

// Also the test for a helper that found no point: build_lead gives up when a computed x reaches
// this value.
constexpr float kNoCurrent = 99990.0f;   // a current x from here on: none
constexpr float kPartAbove = 0.3f;       // the part above level Z + 0.3 blocks a hop
constexpr float kVisitReach = 1.2f;      // residual points within 1.2 step widths are visited
constexpr float kNextReach = 1.5f;       // the next contour within 1.5 step widths follows
constexpr float kMoved = 0.00001f;       // a move is written when x or y changes by more
constexpr float kArcShare = 0.003f;      // chord tolerance of a lead arc: 0.003 r ...
constexpr float kArcTolMin = 0.01f;      // ... within 0.01 ...
constexpr float kArcTolMax = 0.1f;       // ... and 0.1
constexpr float kLeadOffset = 0.2f;      // two-point and short leads: 0.2 sideways ...
constexpr float kShortBack = 0.1f;       // ... and the short lead 0.1 back
constexpr float kRaiseMin = 0.99f;       // a lead descends from level Z + p56 above this
constexpr float kShortSegment = 0.00001f;

// Works on references into the caller's OpenCutting, whose v, set and limits must be set. Contour
// and point numbers count from 1, the arrays from 0, and contour 0 means none.
class OpenContours {
 public:
  OpenContours(const OpenCutting& in, float& cx, float& cy) : in_(in), v_(*in.v), set_(*in.set), cx_(cx), cy_(cy) {}

  // The loop ends because both ways of picking return undone contours only and cut sets the done
  // flag of the one it gets. A 0 from near_next falls back to the highest index.
  bool run() {
    if (v_.mode205 && set_.ncont >= 1 && set_.closed[0] == 1) keep_last_only();
    bool any = false;
    int next = 0;
    for (;;) {
      const int c = next != 0 ? next : highest_undone();
      if (c == 0) break;
      cut(c);
      any = true;
      next = v_.zone_mode ? 0 : near_next();
    }
    return any;
  }

 private:
  bool open_undone(int c) const { return set_.closed[c - 1] == 0 && lrrdr.done[c - 1] == 0; }
  float px(int i) const { return set_.x[i - 1]; }
  float py(int i) const { return set_.y[i - 1]; }
  bool has_current() const { return cx_ < kNoCurrent; }

  // Mode 205 with a closed contour 1: only the last undone open contour is
  // cut; the others are marked done.
  void keep_last_only() {
    const int keep = highest_undone();
    for (int c = 1; c <= set_.ncont; ++c)
      if (c != keep && open_undone(c)) lrrdr.done[c - 1] = 1;
  }

  int highest_undone() const {
    for (int c = set_.ncont; c >= 1; --c)
      if (open_undone(c)) return c;
    return 0;
  }

  // Zone mode and mode 205 are tested first and so override traversal 2. With equal distances to
  // both ends the contour is cut forward.
  bool forward(int c) const {
    if (v_.zone_mode || v_.mode205 || v_.traversal == 1) return true;
    if (v_.traversal == 2) return false;
    if (!has_current()) return true;
    return plane_distance(cx_, cy_, px(set_.first(c)), py(set_.first(c))) <=
           plane_distance(cx_, cy_, px(set_.last(c)), py(set_.last(c)));
  }

  // The distance from the tool to where contour c would start.
  float entry_distance(int c) const {
    const float d1 = plane_distance(cx_, cy_, px(set_.first(c)), py(set_.first(c)));
    const float d2 = plane_distance(cx_, cy_, px(set_.last(c)), py(set_.last(c)));
    // Must choose the same end as forward, or the distance would be measured to an end where the
    // cut does not start. Zone mode needs no test here, as run does not call near_next in it.
    if (v_.mode205 || v_.traversal == 1) return d1;
    if (v_.traversal == 2) return d2;
    return std::min(d1, d2);
  }

  int near_next() const {
    if (!has_current()) return 0;
    int best = 0;
    float dmin = 0.0f;
    for (int c = 1; c <= set_.ncont; ++c) {
      if (!open_undone(c)) continue;
      const float d = entry_distance(c);
      // The strict comparison keeps the lower index when two contours are equally near.
      if (best == 0 || d < dmin) best = c, dmin = d;
    }
    // With a step width of 4 the reach is 6: a start 5 away follows at once, one exactly 6 away
    // does not.
    return best != 0 && dmin < kNextReach * v_.step ? best : 0;
  }

  // A hop at the level that neither crosses the level limits nor meets the
  // part above level Z + 0.3.
  bool clear(float ax, float ay, float bx, float by) const {
    int crossing = 0;
    coupniv(in_.limits->n(), in_.limits->x.data(), in_.limits->y.data(), ax, ay, bx, by, crossing);
    // At level -5 a part height of -4.8 along the hop lets it pass, a height of 0 blocks it.
    return crossing == 0 && !(highest_along(ax, ay, bx, by) > in_.zlevel + kPartAbove);
  }

  void write(float x, float y, float z, int code) {
    machining::ecores(in_.unit, x, y, z, code);
    cx_ = x, cy_ = y;
  }

  // A cutting hop at the level from the current point, round a plunge hole
  // it passes outside mode 205.
  void cut_hop(float x, float y) {
    // A point repeated in the contour, or a foot where the tool already stands, gives no line.
    if (!(std::fabs(x - cx_) > kMoved || std::fabs(y - cy_) > kMoved)) return;
    // Has to come before the write, which moves the current point the detour starts from. For a
    // hole with corners (30, 1) and (32, 3), a cut from (20, 0) to (40, 0) leaves the line at (30,
    // 0), goes round the hole and returns to (30, 0); the write then finishes the cut.
    if (!v_.mode205 && has_current())
      contourn(in_.unit, set_.npts, set_.x.data(), set_.y.data(), set_.ncont, set_.end, v_.step, cx_, cy_, x, y,
               in_.zlevel, kCut, lrrdr.done, lrrdr.mark);
    write(x, y, in_.zlevel, kCut);
  }

  // The cut to (x, y) with the visits of the free residual points near it.
  void cut_to(float x, float y) {
    // After the visits the tool stands on the last foot, so the hop below cuts just the rest of
    // the segment.
    if (has_current()) visit_residuals(cx_, cy_, x, y);
    cut_hop(x, y);
  }

  void visit_residuals(float ax, float ay, float bx, float by) {
    ResidualPoints& res = lrrdr.residuals;
    struct Visit {
      float t, fx, fy;
      int r;
    };
    // The visits are collected first and written afterwards, because the residual points are
    // stored in no particular order along the segment.
    std::vector<Visit> visits;
    const float reach = kVisitReach * v_.step;
    const float len2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
    for (int j = 1; j <= std::min(res.n, kMaxResiduals); ++j) {
      if (res.used[j - 1] != kResidualFree) continue;
      const float rx = res.x[j - 1], ry = res.y[j - 1];
      float t = 0.0f;
      // The share t of the segment at the foot, clamped so that a point beyond an end gets that
      // end as its foot. For (0, 0) to (20, 0) and the point (5, 3), t is 100 / 400 = 0.25 and the
      // foot (5, 0); the distance 3 is within 1.2 x 4 = 4.8. A segment without length keeps t = 0,
      // which avoids a division by zero.
      if (len2 > 0.0f) t = std::clamp(((rx - ax) * (bx - ax) + (ry - ay) * (by - ay)) / len2, 0.0f, 1.0f);
      const float fx = ax + t * (bx - ax), fy = ay + t * (by - ay);
      if (plane_distance(fx, fy, rx, ry) <= reach && clear(fx, fy, rx, ry)) visits.push_back({t, fx, fy, j});
    }
    std::stable_sort(visits.begin(), visits.end(), [](const Visit& a, const Visit& b) { return a.t < b.t; });
    for (const Visit& vis : visits) {
      cut_hop(vis.fx, vis.fy);
      write(res.x[vis.r - 1], res.y[vis.r - 1], in_.zlevel, kCut);
      write(vis.fx, vis.fy, in_.zlevel, kCut);
      // Marked so that the following segments and contours do not visit the point again.
      res.used[vis.r - 1] = kResidualVisited;
    }
  }

  // The part must stay strictly below the limit. A lead of fewer than two points passes untested,
  // so callers check n first.
  bool part_within(const Lead& lead, float limit) const {
    for (int i = 1; i < lead.n; ++i)
      if (!(highest_along(lead.x[i - 1], lead.y[i - 1], lead.x[i], lead.y[i]) < limit)) return false;
    return true;
  }

  // Lengths along the lead from its first point, and the whole.
  static std::vector<float> walked(const Lead& lead) {
    // At least one element, so that back() is valid for an empty lead too.
    std::vector<float> a(static_cast<std::size_t>(std::max(lead.n, 1)), 0.0f);
    for (int i = 1; i < lead.n; ++i)
      a[static_cast<std::size_t>(i)] =
          a[static_cast<std::size_t>(i - 1)] + plane_distance(lead.x[i - 1], lead.y[i - 1], lead.x[i], lead.y[i]);
    return a;
  }

  // Returns 1 when the move to the target is left to the caller, which then writes it; otherwise
  // cut just takes the target as the current point.
  int link(float tx, float ty, float level) {
    int stay = 0;
    liaison(in_.unit, cx_, cy_, tx, ty, v_.clearance, v_.margin, level, v_.clearance, in_.approach, kRapid, kPlunge,
            v_.angle, lrrdr.link, stay);
    return stay;
  }

  void cut(int c) {
    lrrdr.done[c - 1] = 1;
    const bool fwd = forward(c);
    const int first = set_.first(c), last = set_.last(c);
    const int start = fwd ? first : last, step = fwd ? 1 : -1;
    // A contour of one point gets its start as second point. build_lead then sees a segment
    // without length and returns no lead, and the cutting loop below does not run.
    const int second = first == last ? start : start + step;
    const float sx = px(start), sy = py(start);
    const bool stock = v_.zone_mode && set_.kind[c - 1] != 0;

    // Tested before the distance, which means nothing without a current point.
    bool reach_by_link = !has_current() || lrrdr.link.level_start == 0;
    if (!reach_by_link)
      reach_by_link = !(plane_distance(cx_, cy_, sx, sy) < 2.0f * v_.step) || !clear(cx_, cy_, sx, sy);

    if (reach_by_link) {
      Lead lead;
      const float raised = in_.zlevel + v_.raise;
      if (stock && v_.raise > kRaiseMin) {
        lead = build_lead(in_, c, start, second, false);
        // Dropping the lead sends the link straight to the contour start. With level -5 and a
        // raise of 1.5, a part height of -3 along the lead is above -3.5 and drops it.
        if (lead.n < 2 || !part_within(lead, raised)) lead.n = 0;
      }
      if (lead.n >= 2) {
        if (link(lead.x[0], lead.y[0], raised) == 1) write(lead.x[0], lead.y[0], raised, kPlunge);
        const std::vector<float> a = walked(lead);
        const float total = a.back();
        for (int i = 2; i <= lead.n; ++i) {
          // Falls from 1 at the lead's first point to 0 at its last: with a raise of 1.5, the
          // point halfway along the length lies 0.75 above the level.
          const float share = total > 0.0f ? 1.0f - a[static_cast<std::size_t>(i - 1)] / total : 0.0f;
          write(lead.x[i - 1], lead.y[i - 1], in_.zlevel + v_.raise * share, kPlunge);
        }
        // The exact contour start replaces the last sampled point, so the first segment is
        // measured from the contour itself.
        cx_ = sx, cy_ = sy;
      } else if (link(sx, sy, in_.zlevel) == 1) {
        cut_to(sx, sy);
      } else {
        cx_ = sx, cy_ = sy;
      }
    } else {
      cut_to(sx, sy);
    }

    for (int i = start + step; fwd ? i <= last : i >= first; i += step) cut_to(px(i), py(i));

    if (stock && first != last) {
      const int end = fwd ? last : first;
      Lead out = build_lead(in_, c, end, end - step, true);
      if (out.n >= 2) {
        // Unlike the lead-in, the lead-out is kept when the raise is too small or the part is in
        // the way; its share is then 0 and it runs flat at the level.
        const bool rise = v_.raise > kRaiseMin && part_within(out, in_.zlevel + v_.raise);
        const std::vector<float> a = walked(out);
        const float total = a.back();
        // Point 1 is the contour end, where the tool already stands.
        for (int i = 2; i <= out.n; ++i) {
          const float share = rise && total > 0.0f ? a[static_cast<std::size_t>(i - 1)] / total : 0.0f;
          write(out.x[i - 1], out.y[i - 1], in_.zlevel + v_.raise * share, kPlunge);
        }
      }
    }
  }

  const OpenCutting& in_;
  const RunValues& v_;
  const ContourSet& set_;
  float& cx_;
  float& cy_;
};

// The side of the directed segment P -> Q away from the contour's centroid.
int away_side(const ContourSet& set, int c, float px, float py, float qx, float qy) {
  // The mean of the contour's points, not of its area, so closely spaced points pull it towards
  // them.
  double sx = 0.0, sy = 0.0;
  const int first = set.first(c), last = set.last(c);
  for (int i = first; i <= last; ++i) sx += set.x[i - 1], sy += set.y[i - 1];
  const float gx = static_cast<float>(sx / (last - first + 1)), gy = static_cast<float>(sy / (last - first + 1));
  int side = 0;
  machining::cote2(px, py, qx, qy, gx, gy, side);
  // For the two-point contour (0, 0) to (20, 0) the mean (10, 0) lies on the segment's line, so
  // the result is 1, the left side.
  return side == 1 ? -1 : 1;
}

}  // namespace

Lead build_lead(const OpenCutting& in, int c, int from, int to, bool out) {
  Lead lead;
  const RunValues& v = *in.v;
  const ContourSet& set = *in.set;
  const LevelLimits& lim = *in.limits;
  const float r = std::min(v.step, v.margin);
  const float px = set.x[from - 1], py = set.y[from - 1], qx = set.x[to - 1], qy = set.y[to - 1];
  // Without a positive radius or a segment direction there is no arc; the empty lead has n = 0.
  if (!(r > 0.0f) || plane_distance(px, py, qx, qy) < kShortSegment) return lead;
  // A radius of 3 gives 0.009, lifted to 0.01; a radius of 10 gives 0.03.
  float tol = std::clamp(kArcShare * r, kArcTolMin, kArcTolMax);

  // The segment in cutting order: P -> Q for a lead-in, Q -> P for a lead-out.
  const float ax = out ? qx : px, ay = out ? qy : py, bx = out ? px : qx, by = out ? py : qy;
  const int side = away_side(set, c, ax, ay, bx, by);
  float oa_x, oa_y, ob_x, ob_y;
  machining::decal2(side, ax, ay, bx, by, r, oa_x, oa_y, ob_x, ob_y);
  const float cx = out ? ob_x : oa_x, cy = out ? ob_y : oa_y;  // the centre, beside P
  float ex, ey;  // the arc's far end
  // For (0, 0) to (20, 0) on the left with r = 3, the offset line runs from (0, 3) to (20, 3). The
  // lead-in has its centre at (0, 3) and starts at (-3, 3); the lead-out has its centre at (20, 3)
  // and ends at (23, 3).
  machining::prolong(oa_x, oa_y, ob_x, ob_y, r, out ? 2 : 1, ex, ey);
  if (cx >= kNoCurrent || ex >= kNoCurrent) return lead;
  int n = 0;
  if (out)
    machining::cerseg(tol, cx, cy, r, px, py, ex, ey, n, lead.x, lead.y);
  else
    machining::cerseg(tol, cx, cy, r, ex, ey, px, py, n, lead.x, lead.y);
  lead.n = n;

  // The point 0.2 beside P, and 0.1 farther from the contour for the short lead.
  float la_x, la_y, lb_x, lb_y;
  machining::decal2(side, ax, ay, bx, by, kLeadOffset, la_x, la_y, lb_x, lb_y);
  const float tx = out ? lb_x : la_x, ty = out ? lb_y : la_y;
  // Replaces the arc by overwriting its first two points; n = 2 makes the rest of the arrays
  // meaningless. P comes last in a lead-in and first in a lead-out.
  const auto two_point = [&](float x, float y) {
    lead.n = 2;
    if (out)
      lead.x[0] = px, lead.y[0] = py, lead.x[1] = x, lead.y[1] = y;
    else
      lead.x[0] = x, lead.y[0] = y, lead.x[1] = px, lead.y[1] = py;
  };

  int inside = 0;
  arcniv(lim.n(), lim.x.data(), lim.y.data(), lead.n, lead.x, lead.y, out ? 2 : 1, inside);
  if (inside == 1) {
    int crossing = 0, outside = 0;
    coupniv(lim.n(), lim.x.data(), lim.y.data(), tx, ty, px, py, crossing);
    machining::ptdans(1, tx, ty, outside, lim.n(), lim.x.data(), lim.y.data());
    if (crossing == 0 && outside == 0)
      two_point(tx, ty);
    else
      lead.n = 0;
    // Leaves before the nearness test, so the short lead can replace an arc only when arcniv has
    // not rejected it.
    return lead;
  }
  int near = 0;
  // Looks at contour c alone. With r = 3 the reach is 2.25: a contour that comes back to (-3, 2)
  // is 1 from the arc's start (-3, 3), and the short lead from (-0.1, 0.2) is used.
  arcprox(set.npts, set.x.data(), set.y.data(), set.first(c), set.last(c), 1, ex, ey, r, near);
  if (near == 1) {
    float sx, sy;
    machining::prolong(la_x, la_y, lb_x, lb_y, kShortBack, out ? 2 : 1, sx, sy);
    two_point(sx, sy);
  }
  return lead;
}

bool cut_open_contours(const OpenCutting& in, float& cx, float& cy) { return OpenContours(in, cx, cy).run(); }

}  // namespace kvl::levrough
