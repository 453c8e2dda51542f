#include "machining/offsetting/chain_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "machining/geometry/geometry.h"
#include "machining/geometry/inside.h"
#include "machining/geometry/intersect.h"

namespace kvl::machining {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr SegmentBox kEmptyBox{kInf, -kInf, kInf, -kInf};
constexpr float kVertexNudge = 0.001f;   // ptdans's nudge window
constexpr float kNotNear = 10000000.0f;  // ptpres: no near point

bool is_number(float v) { return v == v; }

// A point that ptdans takes into its box and its nudges (only its x is
// looked at in the point tree).
bool counted_point(float x) { return x <= kAbsent; }

// A segment that ptdans, ptpres and passlib look at: no end beyond kAbsent.
bool counted_segment(const float* x, const float* y, int i) {
  return !(x[i] > kAbsent) && !(x[i + 1] > kAbsent) && is_number(x[i]) && is_number(x[i + 1]) &&
         is_number(y[i]) && is_number(y[i + 1]);
}

SegmentBox merge(const SegmentBox& a, const SegmentBox& b) {
  return {std::min(a.xmin, b.xmin), std::max(a.xmax, b.xmax), std::min(a.ymin, b.ymin),
          std::max(a.ymax, b.ymax)};
}

}  // namespace

std::vector<SegmentBox>& ChainIndex::Tree::leaves(int n) {
  if (levels.empty()) levels.emplace_back();
  levels[0].assign(static_cast<std::size_t>(std::max(n, 0)), kEmptyBox);
  return levels[0];
}

void ChainIndex::Tree::build() {
  depth = 1;
  while (levels[static_cast<std::size_t>(depth) - 1].size() > 1) {
    if (levels.size() <= static_cast<std::size_t>(depth)) levels.emplace_back();
    const std::vector<SegmentBox>& below = levels[static_cast<std::size_t>(depth) - 1];
    std::vector<SegmentBox>& up = levels[static_cast<std::size_t>(depth)];
    up.assign((below.size() + kFan - 1) / kFan, kEmptyBox);
    for (std::size_t i = 0; i < below.size(); ++i) up[i / kFan] = merge(up[i / kFan], below[i]);
    ++depth;
  }
}

void ChainIndex::build(int n, const float* x, const float* y) {
  n_ = std::max(n, 0);
  x_ = x;
  y_ = y;
  points_box_ = {100000.0f, -100000.0f, 100000.0f, -100000.0f};
  std::vector<SegmentBox>& pts = points_.leaves(n_);
  for (int i = 0; i < n_; ++i) {
    if (!counted_point(x[i])) continue;
    pts[static_cast<std::size_t>(i)] = {x[i], x[i], y[i], y[i]};
    points_box_.xmin = std::min(points_box_.xmin, x[i]);
    points_box_.xmax = std::max(points_box_.xmax, x[i]);
    points_box_.ymin = std::min(points_box_.ymin, y[i]);
    points_box_.ymax = std::max(points_box_.ymax, y[i]);
  }
  points_.build();

  std::vector<SegmentBox>& segs = segments_.leaves(n_ - 1);
  for (int i = 0; i + 1 < n_; ++i) {
    if (!counted_segment(x, y, i)) continue;
    segs[static_cast<std::size_t>(i)] = {std::min(x[i], x[i + 1]), std::max(x[i], x[i + 1]),
                                         std::min(y[i], y[i + 1]), std::max(y[i], y[i + 1])};
  }
  segments_.build();
}

int ChainIndex::ptdans(int mode, float px, float py) const {
  if (n_ < 3) return 0;
  // Beside the points' box no edge is crossed: not inside, whatever the
  // mode (nudges only raise x, and only from within 0.001 of a point).
  // Above or below it mode 0 answers 0 at once; other modes count edges
  // that all lie on one side, up to the rounding of their heights.
  const SegmentBox& box = points_box_;
  const int outside = mode == 0 ? 0 : 1;
  if (px >= box.xmax || static_cast<double>(px) < static_cast<double>(box.xmin) - 2.0 * kVertexNudge) {
    return outside;
  }
  if (mode == 0 && (py >= box.ymax || py <= box.ymin)) return 0;
  const float my = 0.00001f + 1e-6f * (std::abs(box.ymax) + std::abs(box.ymin));
  if (mode != 0 && (py > box.ymax + my || py < box.ymin - my)) return 1;
  // The nudges, point after point in order: each takes the test x off the
  // next point (after the one that moved it) within 0.001 of it.
  float tx = px;
  const float ty = py;
  for (int from = 0; from < n_;) {
    const double lo = static_cast<double>(tx) - 2.0 * kVertexNudge;
    const double hi = static_cast<double>(tx) + 2.0 * kVertexNudge;
    int hit = -1;
    points_.walk<false>(
        from, n_ - 1, [&](const SegmentBox& b) { return !(b.xmax >= lo && b.xmin <= hi); },
        [&](int i) {
          if (counted_point(x_[i]) && std::abs(x_[i] - tx) < kVertexNudge) {
            hit = i;
            return true;
          }
          return false;
        });
    if (hit < 0) break;
    tx = ptdans_nudged(tx);
    from = hit + 1;
  }
  if (tx >= box.xmax || tx <= box.xmin) return outside;
  if (mode == 0 && (ty >= box.ymax || ty <= box.ymin)) return 0;
  int above = 0, below = 0;
  segments_.walk<false>(
      0, n_ - 2, [&](const SegmentBox& s) { return !(s.xmin < tx && tx < s.xmax); },
      [&](int i) {
        const float xa = x_[i], xb = x_[i + 1];
        if (!((xa < tx && tx < xb) || (xb < tx && tx < xa))) return false;
        if (xa > kAbsent || xb > kAbsent) return false;
        int f;
        ptcoupe(xa, y_[i], xb, y_[i + 1], tx, ty, f);
        if (f == 1) ++above;
        if (f == -1) ++below;
        return false;
      });
  const bool inside = above % 2 == 1 && below % 2 == 1;
  return (inside && mode == 0) || (!inside && mode != 0) ? 1 : 0;
}

bool ptpres_segment(const float* x, const float* y, int i, float px, float py, float s, float thr,
                    float& xn, float& yn) {
  const float ax = x[i], ay = y[i], bx = x[i + 1], by = y[i + 1];
  if (ax > kAbsent || bx > kAbsent) return false;
  if (!(px >= std::min(ax, bx) - s && px <= std::max(ax, bx) + s && py >= std::min(ay, by) - s &&
        py <= std::max(ay, by) + s)) {
    return false;
  }
  const float a[3] = {ax, ay, 0.0f}, b[3] = {bx, by, 0.0f};
  int flag;
  float fx, fy, fz;
  projseg(flag, px, py, 0.0f, a, b, fx, fy, fz);
  if (flag != 1) fx = ax, fy = ay;  // the foot off the segment: its first point instead
  if (!(std::abs(px - fx) < thr && std::abs(py - fy) < thr)) return false;
  float d;
  dist3(px, py, 0.0f, fx, fy, 0.0f, d);
  if (!(d < thr)) return false;
  xn = fx;
  yn = fy;
  return true;
}

bool ChainIndex::ptpres(float tol, float px, float py, float s, float& xn, float& yn) const {
  const float thr = s - 1.2f * tol;
  xn = yn = kNotNear;
  if (!(thr > 0.0f) || n_ < 2) return false;  // no distance is below thr
  // A segment thr or farther from p cannot be near: the foot that ptpres
  // computes lies within two float steps of the segment (2.4e-7 of the
  // coordinates' size) and its distance is rounded by a few parts in 10^7.
  const double size = std::abs(static_cast<double>(px)) + std::abs(static_cast<double>(py)) +
                      std::abs(static_cast<double>(thr));
  const double reach = static_cast<double>(thr) + 5e-7 * size + 1e-6;
  const double reach2 = reach * reach;
  // The same bound in float, a little wider than its rounding.
  const float reach2f = static_cast<float>(reach2 * 1.0001);
  bool found = false;
  segments_.walk<false>(
      0, n_ - 2,
      [&](const SegmentBox& b) {
        const float dx = std::max(std::max(b.xmin - px, px - b.xmax), 0.0f);
        const float dy = std::max(std::max(b.ymin - py, py - b.ymax), 0.0f);
        if (dx * dx + dy * dy >= reach2f) return true;
        return !(px >= b.xmin - s && px <= b.xmax + s && py >= b.ymin - s && py <= b.ymax + s);
      },
      [&](int i) {
        // The segment's own distance bounds what its foot or first point
        // can give.
        const double ax = x_[i], ay = y_[i], dx = x_[i + 1] - ax, dy = y_[i + 1] - ay;
        const double l2 = dx * dx + dy * dy;
        double t = l2 > 0.0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0.0;
        t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
        const double ex = px - (ax + t * dx), ey = py - (ay + t * dy);
        if (ex * ex + ey * ey >= reach2) return false;
        found = ptpres_segment(x_, y_, i, px, py, s, thr, xn, yn);
        return found;
      });
  return found;
}

int ChainIndex::first_blocking(const float* qx, const float* qy) const {
  if (n_ < 2) return -1;
  SegmentBox band{qx[0], qx[0], qy[0], qy[0]};
  for (int k = 1; k < 5; ++k) {
    band = merge(band, {qx[k], qx[k], qy[k], qy[k]});
  }
  // Crossings need boxes within 0.0000001; a first point inside the band lies
  // in its box once ptdans's nudges (at most five) are undone.
  const float mx = 0.01f + 5e-6f * std::max(std::abs(band.xmin), std::abs(band.xmax));
  const float my = 0.00001f + 5e-7f * std::max(std::abs(band.ymin), std::abs(band.ymax));
  const SegmentBox reach{band.xmin - mx, band.xmax + mx, band.ymin - my, band.ymax + my};
  int first = -1;
  segments_.walk<false>(
      0, n_ - 2,
      [&](const SegmentBox& b) {
        return !(b.xmin <= reach.xmax && b.xmax >= reach.xmin && b.ymin <= reach.ymax &&
                 b.ymax >= reach.ymin);
      },
      [&](int i) {
        const float ax = x_[i], ay = y_[i], bx = x_[i + 1], by = y_[i + 1];
        if (ax > kAbsent || bx > kAbsent) return false;
        int f = 0;
        float xi, yi;
        intseg(f, ax, ay, bx, by, qx[0], qy[0], qx[1], qy[1], xi, yi);
        if (f == 0) intseg(f, ax, ay, bx, by, qx[2], qy[2], qx[3], qy[3], xi, yi);
        if (f == 0) machining::ptdans(0, ax, ay, f, 5, qx, qy);
        if (f == 0) return false;
        first = i;
        return true;
      });
  return first;
}

}  // namespace kvl::machining
