#include "programs/levrough/zonemerge/passes.h"

#include <algorithm>
#include <cmath>

#include "machining/geometry/geometry.h"
#include "machining/geometry/intersect.h"
#include "programs/roughing/nearest.h"

namespace kvl::levrough {

namespace {

constexpr int kClosedApart = 3;         // positions between the equal points of a closed pass
constexpr float kNoSideTolerance = 9999.0f;

// Pruning by boxes never changes a result: a distance between two runs of
// points is at least the gap between their boxes. The slack covers the
// rounding of a foot computed in single precision (an ulp of coordinates
// up to about 130000).
constexpr float kBoxSlackFactor = 1.001f;
constexpr float kBoxSlack = 0.01f;

float slack(float t) { return t * kBoxSlackFactor + kBoxSlack; }

// The rounding of a distance computed in single precision, relative to the
// coordinates: a few ulps.
constexpr float kRoundSlack = 4e-6f;
constexpr int kRun = 16;  // segments under one box in the distance search

// Largest gap between two boxes along x or y (negative when they overlap).
float box_gap(const ZonePass& a, const ZonePass& b) {
  return std::max(std::max(b.xmin - a.xmax, a.xmin - b.xmax), std::max(b.ymin - a.ymax, a.ymin - b.ymax));
}

// p's box grown by t overlaps q's (closed intervals).
bool boxes_within(const ZonePass& p, const ZonePass& q, float t) {
  return q.xmin <= p.xmax + t && q.xmax >= p.xmin - t && q.ymin <= p.ymax + t && q.ymax >= p.ymin - t;
}

// Scratch of the pass tests, kept for the process so that the hot loops
// allocate nothing.
struct PassScratch {
  struct Key {
    float x, y;
    int i;
  };
  std::vector<Key> keys;
  std::vector<int> own;    // cutting segments of the pass tested near the other
  std::vector<int> other;  // cutting segments of the other pass near it
  std::vector<float> box;  // xmin, xmax, ymin, ymax of each segment of a pass
  std::vector<float> run;  // the same of each run of kRun segments
};
PassScratch& scratch() {
  static PassScratch* s = new PassScratch;  // process lifetime
  return *s;
}

// The cutting segments (both ends with the cutting code) of pass q whose
// box comes within t of the box `near`; each as the index of its first end.
void cutting_segments_near(const ZonePasses& zp, const ZonePass& q, const ZonePass& near, float t,
                           std::vector<int>& out) {
  out.clear();
  const float s = slack(t);
  for (int j = q.first; j < q.last; ++j) {
    const auto u = static_cast<std::size_t>(j);
    if (zp.code[u] != zp.cut_code || zp.code[u + 1] != zp.cut_code) continue;
    const float x0 = std::min(zp.x[u], zp.x[u + 1]), x1 = std::max(zp.x[u], zp.x[u + 1]);
    const float y0 = std::min(zp.y[u], zp.y[u + 1]), y1 = std::max(zp.y[u], zp.y[u + 1]);
    if (x0 > near.xmax + s || x1 < near.xmin - s || y0 > near.ymax + s || y1 < near.ymin - s) continue;
    out.push_back(j);
  }
}

// A cutting segment of p and one of q come within tol (toucseg). Only the
// segments of each that come near the other's box are paired.
bool cutting_segments_touch(const ZonePasses& zp, const ZonePass& p, const ZonePass& q, float tol) {
  PassScratch& w = scratch();
  cutting_segments_near(zp, q, p, tol, w.other);
  if (w.other.empty()) return false;
  cutting_segments_near(zp, p, q, tol, w.own);
  for (int i : w.own) {
    const auto a = static_cast<std::size_t>(i);
    for (int j : w.other) {
      const auto b = static_cast<std::size_t>(j);
      int flag = 0;
      machining::toucseg(zp.x[a], zp.y[a], zp.x[a + 1], zp.y[a + 1], zp.x[b], zp.y[b], zp.x[b + 1], zp.y[b + 1], tol,
                         flag);
      if (flag == 1) return true;
    }
  }
  return false;
}

// distctr from a running minimum of `start`: a distance below it comes out
// exactly, as distctr gives it; otherwise `start`. A segment whose box lies
// farther from a point than the running minimum (with the rounding slack)
// cannot give a new minimum and is passed over (a run of segments at once
// when the run's box does), so the search gives what the plain sweeps give,
// side and early end included.
float pass_distance(const ZonePasses& zp, const ZonePass& a, const ZonePass& b, bool want, float tol, float start,
                    int& side) {
  PassScratch& w = scratch();
  float dmin = start;
  side = 0;
  for (int sweep = 0; sweep < 2; ++sweep) {
    const ZonePass& from = sweep == 0 ? a : b;
    const ZonePass& along = sweep == 0 ? b : a;
    const int segments = along.last - along.first;
    // The boxes of the segments, and of runs of kRun of them.
    w.box.clear();
    w.run.clear();
    for (int j = 0; j < segments; ++j) {
      const auto u = static_cast<std::size_t>(along.first + j);
      const float b4[4] = {std::min(zp.x[u], zp.x[u + 1]), std::max(zp.x[u], zp.x[u + 1]),
                           std::min(zp.y[u], zp.y[u + 1]), std::max(zp.y[u], zp.y[u + 1])};
      w.box.insert(w.box.end(), b4, b4 + 4);
      if (j % kRun == 0) {
        w.run.insert(w.run.end(), b4, b4 + 4);
      } else {
        float* r = &w.run[w.run.size() - 4];
        r[0] = std::min(r[0], b4[0]);
        r[1] = std::max(r[1], b4[1]);
        r[2] = std::min(r[2], b4[2]);
        r[3] = std::max(r[3], b4[3]);
      }
    }
    for (int i = from.first; i <= from.last; ++i) {
      const float px = zp.x[static_cast<std::size_t>(i)], py = zp.y[static_cast<std::size_t>(i)];
      const float round = kRoundSlack * (1.0f + std::abs(px) + std::abs(py));
      const auto beyond = [&](const float* bx) {
        const float gap = std::max(std::max(bx[0] - px, px - bx[1]), std::max(bx[2] - py, py - bx[3]));
        return gap > dmin + round + kRoundSlack * dmin;
      };
      for (int j = 0; j < segments; ++j) {
        if (j % kRun == 0 && beyond(&w.run[4 * static_cast<std::size_t>(j / kRun)])) {
          j += kRun - 1;
          continue;
        }
        if (beyond(&w.box[4 * static_cast<std::size_t>(j)])) continue;
        const auto u = static_cast<std::size_t>(along.first + j);
        const float s0[3] = {zp.x[u], zp.y[u], 0.0f};
        const float s1[3] = {zp.x[u + 1], zp.y[u + 1], 0.0f};
        int within = 0;
        float fx = 0.0f, fy = 0.0f, fz = 0.0f;
        machining::projseg(within, px, py, 0.0f, s0, s1, fx, fy, fz);
        const float d = within == 1 ? plane_distance(px, py, fx, fy) : plane_distance(px, py, s0[0], s0[1]);
        if (!(d < dmin)) continue;
        dmin = d;
        if (!want) continue;
        if (within == 1) {
          int s = 0;
          machining::cote2(s0[0], s0[1], s1[0], s1[1], px, py, s);
          side = sweep == 0 ? s : -s;
        }
        if (side != 0 && dmin < tol) return dmin;
      }
    }
  }
  return dmin;
}

// The nearest of the undone free passes whose cutting Z lies within 0.01
// of z, only those that may come nearer than half_step measured.
int nearest_at(int p, float z, float half_step, const ZonePasses& zp, float& dmin) {
  const ZonePass& from = zp.at(p);
  int best = 0;
  dmin = kNearestStart;
  for (int q = 1; q <= zp.count(); ++q) {
    const ZonePass& c = zp.at(q);
    if (q == p || c.done != 0 || c.dependency != 0 || !(std::abs(c.zcut - z) < kSameLevel)) continue;
    if (box_gap(from, c) > slack(half_step)) continue;
    // Only a distance below half_step can be taken: the search starts there.
    int side = 0;
    const float d = pass_distance(zp, from, c, false, kNoSideTolerance, half_step, side);
    if (d <= dmin) {
      dmin = d;
      best = q;
    }
  }
  return best;
}

}  // namespace

void ZonePasses::clear() {
  x.clear();
  y.clear();
  z.clear();
  code.clear();
  pass.clear();
}

void ZonePasses::add_point(float px, float py, float pz, int pcode, bool starts) {
  if (starts || pass.empty()) {
    ZonePass fresh;
    fresh.first = points();
    pass.push_back(fresh);
  }
  ZonePass& p = pass.back();
  x.push_back(px);
  y.push_back(py);
  z.push_back(pz);
  code.push_back(pcode);
  p.last = points() - 1;
  p.xmin = std::min(p.xmin, px);
  p.xmax = std::max(p.xmax, px);
  p.ymin = std::min(p.ymin, py);
  p.ymax = std::max(p.ymax, py);
  if (pcode == cut_code && !p.cut_seen) {
    p.zcut = pz;
    p.cut_seen = true;
  }
}

void ZonePasses::close_last() {
  if (pass.empty()) return;
  ZonePass& p = pass.back();
  if (p.points() >= 2)
    p.entry_only = code[static_cast<std::size_t>(p.first + 1)] == plunge_code &&
                           code[static_cast<std::size_t>(p.last - 1)] == plunge_code
                       ? 1
                       : 0;
}

int ctrferme(const int& p, const ZonePasses& zp) {
  const ZonePass& c = zp.at(p);
  if (c.points() <= kClosedApart) return 0;
  std::vector<PassScratch::Key>& keys = scratch().keys;
  keys.clear();
  for (int i = c.first; i <= c.last; ++i)
    keys.push_back({zp.x[static_cast<std::size_t>(i)], zp.y[static_cast<std::size_t>(i)], i});
  std::sort(keys.begin(), keys.end(), [](const PassScratch::Key& a, const PassScratch::Key& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.i < b.i;
  });
  // Within a run of equal points the first and the last positions are the
  // farthest apart.
  std::size_t run = 0;
  for (std::size_t k = 1; k <= keys.size(); ++k) {
    if (k < keys.size() && keys[k].x == keys[run].x && keys[k].y == keys[run].y) continue;
    if (keys[k - 1].i - keys[run].i >= kClosedApart) return 1;
    run = k;
  }
  return 0;
}

int ctrproche(const float& cx, const float& cy, const ZonePasses& zp) {
  int best = 0;
  float dmin = kNearestStart;
  for (int p = 1; p <= zp.count(); ++p) {
    const ZonePass& c = zp.at(p);
    if (c.done != 0 || c.dependency != 0) continue;
    const auto f = static_cast<std::size_t>(c.first), l = static_cast<std::size_t>(c.last);
    const float d = std::min(plane_distance(cx, cy, zp.x[f], zp.y[f]), plane_distance(cx, cy, zp.x[l], zp.y[l]));
    if (d <= dmin) {
      dmin = d;
      best = p;
    }
  }
  return best;
}

float distctr(const int& a, const int& b, const int& want_side, const float& tol, const ZonePasses& zp, int& side) {
  return pass_distance(zp, zp.at(a), zp.at(b), want_side != 0, tol, kNearestStart, side);
}

void depctr(const int& p, ZonePasses& zp, const float& half_step, const float& radius) {
  ZonePass& P = zp.at(p);
  const float b = radius;
  const float t1 = std::max(half_step, b);
  const float t2 = std::max(4.0f * half_step, 2.0f * b);
  P.left = 0;
  P.right = 0;
  for (int q = 1; q <= zp.count(); ++q) {
    if (q == p) continue;
    const ZonePass& Q = zp.at(q);
    if (Q.done != 0) continue;
    const bool level = std::abs(Q.zcut - P.zcut) < kSameLevel;
    const bool higher = !level && Q.zcut > P.zcut;
    if (!level && !higher) continue;
    if (!boxes_within(P, Q, higher ? t1 : t2)) continue;
    if (!cutting_segments_touch(zp, P, Q, higher ? 2.0f * b : t2)) continue;
    if (higher) {
      P.dependency = q;
      return;
    }
    int side = 0;
    if (!(distctr(p, q, 1, t2, zp, side) < t2)) continue;
    (side == 1 ? P.right : P.left) = q;
    if ((P.left != 0 && P.right != 0) || P.entry_only != 0) {
      P.dependency = kEnclosed;
      return;
    }
  }
  P.left = 0;
  P.right = 0;
  P.dependency = 0;
}

int continuation_pass(const int& p, const float& next_z, const int& has_next, const float& half_step,
                      const ZonePasses& zp) {
  float d = 0.0f;
  int q = nearest_at(p, zp.at(p).zcut, half_step, zp, d);
  if (q != 0 && d < half_step) return q;
  if (has_next == 0) return 0;
  q = nearest_at(p, next_z, half_step, zp, d);
  return q != 0 && d < half_step ? q : 0;
}

}  // namespace kvl::levrough
