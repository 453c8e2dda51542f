/*
 * Builds the points of a side trip from a ring into the corner at one ring point, or none. bclcoin
 * settles the plain geometry first, so only a corner sharp and large enough costs height queries.
 * It then tries a Bezier loop; if the part stands too high for that and the ring is close to the
 * walls, contcoin supplies a path along the offset boundary, which path_low checks. Both clear
 * their output list on entry and fill it last, so an early return means no points.
 */
#include "programs/flatlevel/flatpass/corners.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "machining/geometry/circles.h"
#include "machining/geometry/geometry.h"
#include "programs/flatlevel/flatpass/heights.h"
#include "programs/flatlevel/flatpass/walls.h"

namespace kvl::flatlevel {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kLimitMargin = 0.1f;     // L within f + 0.1 .. 2 f + 0.1
constexpr float kLongLegFactor = 3.0f;   // the leg factor when o exceeds L
constexpr float kLongLeg = 2.0f;         // a leg of 2 L or more is long
constexpr float kTurnWeight = 0.75f;
constexpr float kMinTurn = 0.5f;
constexpr float kMinTurnLongLeg = 0.35f;
constexpr float kSizeShare = 0.25f;
constexpr float kSizeFactor = 8.0f;
constexpr float kMinSize = 1.0f;
constexpr float kNearWall = 0.1f;        // a ring this near the walls tries the detour
constexpr float kDetourTop = 0.2f;       // the detour stays at most this above Z
constexpr float kDetourStep = 0.1f;      // sampled every tenth of a segment
constexpr float kDetourReach = 0.5f;     // boundary points within offset + 0.5
constexpr int kMinDetourVertices = 3;
constexpr int kMaxDetourVertices = 20;
constexpr float kArcTolerance = 0.01f;
// Points of room in the arrays handed to cerseg. The call passes no capacity, so this must cover
// the longest arc it can return.
constexpr int kArcRoom = 1001;
constexpr float kSamePoint = 1.0e-5f;

float length(float x1, float y1, float x2, float y2) { return std::hypot(x2 - x1, y2 - y1); }

// The distance from P to the segment AB (its nearest point).
float segment_distance(float px, float py, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay;
  const float l2 = dx * dx + dy * dy;
  float t = l2 > 0.0f ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  return length(px, py, ax + t * dx, ay + t * dy);
}

// True when every segment of the path, sampled every tenth of its length,
// stays at most `top` high.
bool path_low(const PointList& path, float top) {
  // A path of fewer than two points passes. One blocked sample, at 1e6, fails the whole path.
  std::vector<Sample> samples;
  for (int i = 0; i + 1 < path.size(); ++i) {
    const float x1 = path.px(i), y1 = path.py(i), x2 = path.px(i + 1), y2 = path.py(i + 1);
    projsegb_along(x1, y1, x2, y2, kDetourStep * length(x1, y1, x2, y2), samples);
    for (const Sample& s : samples)
      if (s.z > top) return false;
  }
  return true;
}

// The crossing of the lines through (a, b) and (c, d); false when parallel.
bool line_crossing(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy, float& x,
                   float& y) {
  // Worked in doubles because det is a small difference of products when the two lines are nearly
  // parallel. The lines are unbounded, so the crossing may lie outside both segments.
  const double ux = static_cast<double>(bx) - ax, uy = static_cast<double>(by) - ay;
  const double vx = static_cast<double>(dx) - cx, vy = static_cast<double>(dy) - cy;
  const double det = ux * vy - uy * vx;
  if (std::fabs(det) < 1e-12) return false;
  const double t = ((static_cast<double>(cx) - ax) * vy - (static_cast<double>(cy) - ay) * vx) / det;
  x = static_cast<float>(ax + t * ux);
  y = static_cast<float>(ay + t * uy);
  return true;
}

}  // namespace

void bezier4(const float* p0, const float* p1, const float* p2, const float* p3, float* x, float* y) {
  for (int k = 0; k < kBezierPoints; ++k) {
    const float t = std::min(static_cast<float>(k) / 20.0f, 1.0f);
    const float u = 1.0f - t;
    const float b0 = u * u * u, b1 = 3.0f * u * u * t, b2 = 3.0f * u * t * t, b3 = t * t * t;
    x[k] = b0 * p0[0] + b1 * p1[0] + b2 * p2[0] + b3 * p3[0];
    y[k] = b0 * p0[1] + b1 * p1[1] + b2 * p2[1] + b3 * p3[1];
  }
  x[0] = p0[0], y[0] = p0[1];
  x[kBezierPoints - 1] = p3[0], y[kBezierPoints - 1] = p3[1];
}

void contcoin(const PointList& boundary, float offset, const float* corner, const float* leg, PointList& detour) {
  // The boundary must be a different list, since it is read after this clear.
  detour.clear();
  const float reach = offset + kDetourReach;
  int v = -1;
  float best = 0.0f;
  for (int i = 0; i < boundary.size(); ++i) {
    if (!boundary.is_point(i)) continue;
    const float d = length(boundary.px(i), boundary.py(i), corner[0], corner[1]);
    if (v < 0 || d < best) v = i, best = d;
  }
  if (v < 0 || best > reach) return;
  LoopRange loop{v, v};
  while (loop.first > 0 && boundary.is_point(loop.first - 1)) --loop.first;
  while (loop.last + 1 < boundary.size() && boundary.is_point(loop.last + 1)) ++loop.last;

  // The window of vertices round v within reach, along the loop.
  auto near = [&](int i) { return length(boundary.px(i), boundary.py(i), corner[0], corner[1]) <= reach; };
  int a = v, b = v;
  // Each pass adds at most one vertex on either side, so a window cut off at 20 stays centred on v
  // where both sides reach that far. It stops at the first vertex out of reach, even if the loop
  // comes back within reach later.
  for (bool grew = true; grew && b - a + 1 < kMaxDetourVertices;) {
    grew = false;
    if (a > loop.first && near(a - 1)) --a, grew = true;
    if (b - a + 1 < kMaxDetourVertices && b < loop.last && near(b + 1)) ++b, grew = true;
  }
  if (b - a + 1 < kMinDetourVertices) return;

  // The side of the boundary where the corner lies.
  const int s0 = v < b ? v : v - 1;
  // Taken from the segment starting at v, or from the one ending there when v is the window's last
  // vertex. A side of 0 gives no direction to offset in, hence no detour.
  int side = 0;
  machining::cote2(boundary.px(s0), boundary.py(s0), boundary.px(s0 + 1), boundary.py(s0 + 1), corner[0], corner[1],
                   side);
  if (side == 0) return;

  const int segments = b - a;
  std::vector<float> ox1(segments), oy1(segments), ox2(segments), oy2(segments);
  for (int k = 0; k < segments; ++k) {
    const int i = a + k;
    machining::decal2(side, boundary.px(i), boundary.py(i), boundary.px(i + 1), boundary.py(i + 1), offset,
                      ox1[k], oy1[k], ox2[k], oy2[k]);
    if (is_break(ox1[k])) return;
  }
  // Only the first start and the last end are taken over directly; the joints between segments
  // come from a crossing or an arc.
  std::vector<float> px{ox1[0]}, py{oy1[0]};
  std::vector<float> ax(kArcRoom), ay(kArcRoom);
  for (int k = 0; k + 1 < segments; ++k) {
    const int i = a + k + 1;  // the vertex between segment k and k + 1
    float turn = 0.0f;
    machining::aire2(boundary.px(i - 1), boundary.py(i - 1), boundary.px(i), boundary.py(i), boundary.px(i + 1),
                     boundary.py(i + 1), turn);
    float cx = 0.0f, cy = 0.0f;
    // A turn towards the offset side makes the two offsets overlap, and their crossing replaces
    // both ends. Other joints go to cerseg, including straight ones (turn 0) and pairs too nearly
    // parallel to cross.
    if (turn * static_cast<float>(side) > 0.0f &&
        line_crossing(ox1[k], oy1[k], ox2[k], oy2[k], ox1[k + 1], oy1[k + 1], ox2[k + 1], oy2[k + 1], cx, cy)) {
      px.push_back(cx), py.push_back(cy);
      continue;
    }
    float tol = kArcTolerance;
    int n = 0;
    machining::cerseg(tol, boundary.px(i), boundary.py(i), offset, ox2[k], oy2[k], ox1[k + 1], oy1[k + 1], n,
                      ax.data(), ay.data());
    for (int j = 0; j < n; ++j) px.push_back(ax[j]), py.push_back(ay[j]);
    if (static_cast<int>(px.size()) > kMaxDetourPoints) return;
  }
  px.push_back(ox2[segments - 1]), py.push_back(oy2[segments - 1]);

  // Where the offsets of segments farther apart than neighbours overlap (a
  // side sampled in short segments round a convex turn), their ends run on
  // past the crossing, nearer the boundary than the offset: such points go,
  // and so do repeated points.
  std::vector<float> kx, ky;
  for (std::size_t k = 0; k < px.size(); ++k) {
    bool clear = true;
    for (int i = a; clear && i < b; ++i)
      clear = segment_distance(px[k], py[k], boundary.px(i), boundary.py(i), boundary.px(i + 1), boundary.py(i + 1)) >=
              offset - kArcTolerance;
    if (!clear) continue;
    // Compared with the last point kept, not the last one computed, so a repeat is also caught
    // when dropped points lay between.
    if (!kx.empty() && std::fabs(kx.back() - px[k]) <= kSamePoint && std::fabs(ky.back() - py[k]) <= kSamePoint) continue;
    kx.push_back(px[k]), ky.push_back(py[k]);
  }
  px.swap(kx), py.swap(ky);
  if (px.size() < 2 || static_cast<int>(px.size()) > kMaxDetourPoints) return;
  // On equal distances the boundary's own order stays.
  const bool reverse = length(px.back(), py.back(), leg[0], leg[1]) < length(px.front(), py.front(), leg[0], leg[1]);
  if (reverse) std::reverse(px.begin(), px.end()), std::reverse(py.begin(), py.end());
  for (std::size_t k = 0; k < px.size(); ++k) detour.add(px[k], py[k]);
}

void bclcoin(const CornerSettings& c, const PointList& boundary, const float* p0, const float* p1, const float* p2,
             const float* anchor, PointList& loop) {
  loop.clear();
  if (is_break(p0[0]) || is_break(p1[0]) || is_break(p2[0])) return;
  const float lim = c.limit;
  // Written as a negated range so that a NaN limit is refused too. With f = 2 it admits 2.1 to
  // 4.1, which also keeps lim - f positive for the size below.
  if (!(lim >= c.f + kLimitMargin && lim <= 2.0f * c.f + kLimitMargin)) return;
  float turn = 0.0f;
  machining::aire2(p0[0], p0[1], p1[0], p1[1], p2[0], p2[1], turn);
  // A straight run has turn 0 and fails for either sense; any sense other than 1 counts as
  // clockwise.
  if (!(c.sense == 1 ? turn > 0.0f : turn < 0.0f)) return;
  const float factor = c.o > lim ? kLongLegFactor : 1.0f;
  const float leg = std::max(length(p1[0], p1[1], p0[0], p0[1]), length(p1[0], p1[1], p2[0], p2[1]));
  if (std::min(factor, lim) > leg) return;

  float folded = 0.0f;
  machining::angvec(p1[0], p1[1], 0.0f, p0[0], p0[1], 0.0f, p1[0], p1[1], 0.0f, p2[0], p2[1], 0.0f, folded);
  if (is_break(folded)) return;
  const float dot = (p0[0] - p1[0]) * (p2[0] - p1[0]) + (p0[1] - p1[1]) * (p2[1] - p1[1]);
  // For a turn of 30 degrees the dot product is negative and the opening is 150 degrees. The
  // weighted turn is then 0.75 * 0.524 = 0.39, enough with L = 3 and a leg of 10 (0.35 applies
  // from 6 on) but not with a leg of 4.
  const float opening = dot >= 0.0f ? folded : kPi - folded;
  const float least = leg >= kLongLeg * lim ? kMinTurnLongLeg : kMinTurn;
  if (!(kTurnWeight * (kPi - opening) >= least)) return;

  // With L = 3 and f = 2 a right angle gives 8 / 3 = 2.67, and a 30 degree turn gives 5.33, cut to
  // 3. With L = 2.1 a right angle gives 0.27, raised to 0.525, which is below 1 and makes no loop.
  // The 0.0001 guards the division when the legs nearly fold back or run straight on.
  const float size = std::max(kSizeShare * lim,
                              std::min(lim, kSizeFactor * (lim - c.f) / std::max(0.0001f, 3.0f * std::sin(opening))));
  if (size < kMinSize) return;
  float a[2], b[2];
  machining::prolong(p0[0], p0[1], p1[0], p1[1], size, 2, a[0], a[1]);
  machining::prolong(p2[0], p2[1], p1[0], p1[1], size, 2, b[0], b[1]);
  if (is_break(a[0]) || is_break(b[0])) return;
  // With Z = 5 and dz = 0.2 the bound is 5.275. A place with no part, at -99999, passes; a blocked
  // one fails.
  const float h = c.z + c.dz + kContactMargin;
  if (zpoint_at(a[0], a[1]) <= h && zpoint_at(b[0], b[1]) <= h &&
      zpoint_at((a[0] + b[0]) / 2.0f, (a[1] + b[1]) / 2.0f) <= h) {
    float bx[kBezierPoints], by[kBezierPoints];
    // With the anchor at both ends, the curve's middle point lies three quarters of the way from
    // the anchor to the mid-point of a and b, so the loop never reaches a or b themselves.
    bezier4(anchor, a, b, anchor, bx, by);
    for (int k = 0; k < kBezierPoints; ++k) loop.add(bx[k], by[k]);
    return;
  }
  if (!(c.d < kNearWall)) return;

  PointList detour;
  // Passing a as the leg point makes the detour start at its end nearer a.
  contcoin(boundary, c.o, p1, a, detour);
  PointList path;
  path.add(anchor[0], anchor[1]);
  if (detour.size() > 2)
    path.append(detour);
  else
    path.add(a[0], a[1]);
  path.add(anchor[0], anchor[1]);
  if (!path_low(path, c.z + kDetourTop)) return;
  // Starts at 1 because the anchor is already the last point written; it is in the path only so
  // that the first segment gets its height check.
  for (int k = 1; k < path.size(); ++k) loop.add(path.px(k), path.py(k));
}

}  // namespace kvl::flatlevel
