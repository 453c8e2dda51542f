#include "machining/geometry/inside.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "machining/geometry/geometry.h"
#include "machining/geometry/thinning.h"
#include "platform/stop.h"

namespace kvl::machining {

namespace {

constexpr float kVertexNudge = 0.001f;    // ptdans: moves the test x off a vertex
constexpr int kPtcontMaxPoints = 5000;
constexpr int kPtcontMaxThinned = 498;
constexpr float kPtcontTolStep = 0.02f;
constexpr int kPtcontMaxTries = 10000;   // thinning tries: tolerances up to 200 past the start
constexpr float kPartPenUp = 90000.0f;   // ptcont distances: edges from here on use their start
constexpr float kPi = 3.14159f;          // ring sampling as the contours were always sampled
constexpr int kMaxRings = 1000;
constexpr int kRingSamples = 73;         // 0, 5, ..., 360 degrees
constexpr float kNoInterior = -10000.0f;

struct Box {
  float xmin, xmax, ymin, ymax;
};

// Box of the points with x <= kAbsent, starting from the given extremes.
Box points_box(int n, const float* x, const float* y, float lo_start) {
  Box b{100000.0f, lo_start, 100000.0f, lo_start};
  for (int i = 0; i < n; ++i) {
    if (!(x[i] <= kAbsent)) continue;
    b.xmin = std::min(b.xmin, x[i]);
    b.xmax = std::max(b.xmax, x[i]);
    b.ymin = std::min(b.ymin, y[i]);
    b.ymax = std::max(b.ymax, y[i]);
  }
  return b;
}

// Edges (i, i+1) of a point list, as runs of first indices [from, to).
using EdgeRuns = std::vector<std::pair<int, int>>;

bool inside_edges(const float* x, const float* y, const EdgeRuns& runs, float px, float py) {
  int above = 0, below = 0;
  for (const auto& [from, to] : runs) {
    for (int i = from; i < to; ++i) {
      const float xa = x[i], xb = x[i + 1];
      if (!(xa < kAbsent && xb < kAbsent)) continue;
      if (!(px > std::min(xa, xb) && px < std::max(xa, xb))) continue;
      int f;
      ptcoupe(xa, y[i], xb, y[i + 1], px, py, f);
      if (f == 1) ++above;
      if (f == -1) ++below;
    }
  }
  return above % 2 == 1 && below % 2 == 1;
}

float distance_to_edges(const float* x, const float* y, const EdgeRuns& runs, float px, float py) {
  float best = 1.0e30f;
  for (const auto& [from, to] : runs) {
    for (int i = from; i < to; ++i) {
      float d;
      const float a[3] = {x[i], y[i], 0.0f}, b[3] = {x[i + 1], y[i + 1], 0.0f};
      int flag = 0;
      float fx = 0.0f, fy = 0.0f, fz = 0.0f;
      if (a[0] < kPartPenUp && b[0] < kPartPenUp) projseg(flag, px, py, 0.0f, a, b, fx, fy, fz);
      if (flag == 1) {
        dist3(px, py, 0.0f, fx, fy, 0.0f, d);
      } else {
        dist3(px, py, 0.0f, a[0], a[1], 0.0f, d);
      }
      best = std::min(best, d);
    }
  }
  return best;
}

// Rings of candidates around the box centre; the inside candidate farthest
// from the edges wins (the later one on a tie).
void ring_search(const float* x, const float* y, const EdgeRuns& runs, const Box& box, float& xp,
                 float& yp, float& d) {
  const float w = box.xmax - box.xmin, hgt = box.ymax - box.ymin;
  const float cx = (box.xmin + box.xmax) / 2.0f, cy = (box.ymin + box.ymax) / 2.0f;
  const float h = std::sqrt(w * w + hgt * hgt) / 2.0f;
  const float first = 0.005f * std::max(w, hgt);
  for (int k = 1; k <= kMaxRings; ++k) {
    const float rad = static_cast<float>(k - 1) * (h / 20.0f) + first;
    if (!(rad <= h)) break;
    for (int j = 0; j < kRingSamples; ++j) {
      const float ang = static_cast<float>(5 * j) * kPi / 180.0f;
      const float qx = cx + rad * std::cos(ang), qy = cy + rad * std::sin(ang);
      if (qx < box.xmin || qx > box.xmax || qy < box.ymin || qy > box.ymax) continue;
      if (!inside_edges(x, y, runs, qx, qy)) continue;
      const float dq = distance_to_edges(x, y, runs, qx, qy);
      if (dq >= d) {
        d = dq;
        xp = qx;
        yp = qy;
      }
    }
  }
}

struct PtcontWork {
  std::vector<float> z, tx, ty, tz;
};

PtcontWork& ptcont_work() {
  static PtcontWork work;
  return work;
}

}  // namespace

float ptdans_nudged(float x) {
  // 0.001 is below half a float step from |x| = 32768 on: one step then.
  const float moved = x + kVertexNudge;
  return moved != x ? moved : std::nextafter(x, std::numeric_limits<float>::infinity());
}

void ptcoupe(const float& x1, const float& y1, const float& x2, const float& y2, const float& px,
             const float& py, int& flag) {
  const float ax = x1, ay = y1, bx = x2, by = y2, qx = px, qy = py;
  flag = 0;
  if (ax == bx) return;
  const float y = ay + (by - ay) * (qx - ax) / (bx - ax);
  if (!(qx >= std::min(ax, bx) && qx <= std::max(ax, bx))) return;
  if (qy < y) flag = 1;
  if (qy > y) flag = -1;
}

void ptdans(const int& mode, const float& px, const float& py, int& flag, const int& n,
            const float* x, const float* y) {
  const int md = mode, count = n;
  float tx = px;
  const float ty = py;
  flag = 0;
  if (count < 3) return;
  // Off every vertex's x (in order), so that no ray passes through a vertex;
  // the box of the same points on the way.
  Box b{100000.0f, -100000.0f, 100000.0f, -100000.0f};
  for (int i = 0; i < count; ++i) {
    const float xi = x[i];
    if (!(xi <= kAbsent)) continue;
    if (std::abs(xi - tx) < kVertexNudge) tx = ptdans_nudged(tx);
    b.xmin = std::min(b.xmin, xi);
    b.xmax = std::max(b.xmax, xi);
    b.ymin = std::min(b.ymin, y[i]);
    b.ymax = std::max(b.ymax, y[i]);
  }
  if (md == 0 && (tx >= b.xmax || ty >= b.ymax || tx <= b.xmin || ty <= b.ymin)) return;
  int above = 0, below = 0;
  for (int i = 0; i + 1 < count; ++i) {
    const float xa = x[i], xb = x[i + 1];
    // Test x strictly between the edge's x (the cheap test first), no separator.
    if (!((xa < tx && tx < xb) || (xb < tx && tx < xa))) continue;
    if (xa > kAbsent || xb > kAbsent) continue;
    int f;
    ptcoupe(xa, y[i], xb, y[i + 1], tx, ty, f);
    if (f == 1) ++above;
    if (f == -1) ++below;
  }
  const bool inside = above % 2 == 1 && below % 2 == 1;
  flag = (inside && md == 0) || (!inside && md != 0) ? 1 : 0;
}

void ptcont(const int& n, const float* x, const float* y, float& xp, float& yp, float& d) {
  const int count = n;
  float bx = 0.0f, by = 0.0f, bd = kNoInterior;
  xp = bx, yp = by, d = bd;
  if (count > kPtcontMaxPoints) platform::run_time_stop("nn > 5000");
  if (count < 3) return;
  const Box box = points_box(count, x, y, -99999.0f);

  // Thin to at most 498 points. Tolerances past the box diagonal can remove
  // nothing more; the thinning also ends once it reaches what the largest
  // tolerance gives, and after 10000 tries (contours whose features are
  // hundreds of units deep), keeping the last thinned list.
  PtcontWork& w = ptcont_work();
  const std::size_t room = static_cast<std::size_t>(count) + 2;
  w.z.assign(static_cast<std::size_t>(count), 0.0f);
  w.tx.resize(room), w.ty.resize(room), w.tz.resize(room);
  const float diag = std::hypot(box.xmax - box.xmin, box.ymax - box.ymin);
  const float tol_bound = 1.01f * diag + 1.0f;
  float tol = kPtcontTolStep * static_cast<float>(count / 1000);
  int m = 0;
  int floor_count = -1;  // thinned count at the largest useful tolerance, found on demand
  for (int tries = 1;; ++tries) {
    const float next = tol + kPtcontTolStep;
    const bool stalled = !(next > tol);
    tol = next;
    filtpts(tol, count, x, y, w.z.data(), m, w.tx.data(), w.ty.data(), w.tz.data());
    if (m <= kPtcontMaxThinned || stalled || !(tol <= tol_bound) || tries >= kPtcontMaxTries) break;
    if (floor_count < 0) {
      int fm = 0;
      std::vector<float> fx(room), fy(room), fz(room);
      filtpts(tol_bound, count, x, y, w.z.data(), fm, fx.data(), fy.data(), fz.data());
      floor_count = fm;
    }
    if (m <= floor_count) break;
  }
  if (m > 0 && (w.tx[m - 1] != w.tx[0] || w.ty[m - 1] != w.ty[0])) {
    w.tx[m] = w.tx[0], w.ty[m] = w.ty[0], ++m;
  }

  const EdgeRuns runs{{0, m - 1}};
  ring_search(w.tx.data(), w.ty.data(), runs, box, bx, by, bd);
  xp = bx, yp = by, d = bd;
}

void ptcontm(const int& n, const float* x, const float* y, const int& nc, const int* ie,
             float& xp, float& yp, float& d) {
  const int count = n, contours = nc;
  float bx = 0.0f, by = 0.0f, bd = kNoInterior;
  xp = bx, yp = by, d = bd;
  if (count < 3) return;
  const Box box = points_box(count, x, y, -99999.0f);
  EdgeRuns runs;
  int start = 0;  // first index of the contour
  for (int c = 0; c < contours; ++c) {
    const int end = std::clamp(ie[c], start, count);  // one past the contour's last index
    if (end - 1 > start) runs.emplace_back(start, end - 1);
    start = end;
  }
  ring_search(x, y, runs, box, bx, by, bd);
  xp = bx, yp = by, d = bd;
}

void senscon(const int& n, const float* x, const float* y, float& tol, int& sense) {
  const int count = n;
  senscon_with(count, x, y, tol, sense, [&](float px, float py) {
    int f;
    ptdans(0, px, py, f, count, x, y);
    return f;
  });
}

void senscon_with(const int& n, const float* x, const float* y, float& tol, int& sense,
                  const std::function<int(float, float)>& inside) {
  const int count = n;
  if (!(tol > 0.0f)) tol = 0.2f;
  const float offset = std::min(0.1f * tol, 1.0f);
  sense = 1;
  if (count <= 0) return;
  int step = 1;
  if (count > 50) step = std::max(static_cast<int>(0.1f * static_cast<float>(count)), 1);
  int in = 0, out = 0;
  for (int i = 0; i + 1 < count; i += step) {
    const float x1 = x[i], y1 = y[i], x2 = x[i + 1], y2 = y[i + 1];
    if (x1 >= kAbsent || x2 >= kAbsent) continue;  // no edge across a separator
    float len;
    dist3(x1, y1, 0.0f, x2, y2, 0.0f, len);
    if (len < 0.1f) continue;
    float xa, ya, xb, yb;
    decal2(1, x1, y1, x2, y2, offset, xa, ya, xb, yb);
    if (inside((xa + xb) / 2.0f, (ya + yb) / 2.0f) == 1) {
      ++in;
    } else {
      ++out;
    }
  }
  if (in + out == 0) {
    // No sampled edge was long enough (a finely sampled contour): its
    // turning sense is that of its signed area instead of a blind 1.
    double area = 0.0;
    for (int i = 0; i + 1 < count; ++i) {
      if (x[i] >= kAbsent || x[i + 1] >= kAbsent) continue;
      area += static_cast<double>(x[i]) * y[i + 1] - static_cast<double>(x[i + 1]) * y[i];
    }
    sense = area < 0.0 ? -1 : 1;
    return;
  }
  sense = in < out ? -1 : 1;
}

}  // namespace kvl::machining
