#include "machining/offsetting/offset.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "machining/geometry/geometry.h"
#include "machining/geometry/inside.h"
#include "machining/geometry/intersect.h"
#include "machining/geometry/thinning.h"
#include "machining/offsetting/arc.h"
#include "machining/offsetting/chain_index.h"
#include "machining/offsetting/chaining.h"
#include "machining/offsetting/cleanup.h"

namespace kvl::machining {

namespace {

constexpr float kArcTol = 0.01f;         // corner arcs: chord deviation
constexpr float kSenseTol = 0.2f;        // senscon of an input contour
constexpr float kMaxGap = 0.2f;          // cur11s: an open contour closes below this
constexpr float kAccumulateDup = 0.001f;
constexpr float kCandidateDup = 0.01f;
constexpr float kLoopCut = 0.001f;       // cur11s: a closing loop smaller than this stays
constexpr int kRawCapacity = 20000;
constexpr int kRawLimit = 19950;         // raw points after a segment
constexpr int kMaxPieces = 500;          // reaching this piece number fails
constexpr int kArcPoints = 1001;         // corner_arc's output
constexpr float kRetryStep = 0.05f;      // first retry
constexpr float kThinStep = 0.2f;        // later retries, with the contour thinned
constexpr float kMaxGrowth = 1.0f;       // beyond this the offset fails
constexpr int kMaxAttempts = 7;          // D, D + 0.05, D + 0.25, ..., D + 1.05
constexpr float kThinTol = 0.2f;
constexpr float kChainWidth = 0.9999f;   // chaining legs: passlib width factor
constexpr float kRelaxedLeg = 3.0f;      // after a thinning retry shorter legs link anyway
constexpr float kCloseReach = 0.2f;      // closing leg: near the contour by DC + this
constexpr float kNotNear = 10000000.0f;
constexpr float kRevisit = 0.05f;        // ptrevu
constexpr float kStartAngle = 100.0f;    // passlib
constexpr float kBandInset = 0.02f;      // passlib: the band's half-width is w - this
constexpr float kShortLegFactor = 0.1f;  // passlib: legs shorter than min(this w, 1) are free

float distance2d(float ax, float ay, float bx, float by) {
  float d;
  dist3(ax, ay, 0.0f, bx, by, 0.0f, d);
  return d;
}

bool within_both(float ax, float ay, float bx, float by, float t) {
  return std::abs(ax - bx) < t && std::abs(ay - by) < t;
}

// passlib's band around leg AB: Q1 Q2 on the left at w - 0.02, Q3 Q4 on the
// right (from B back to A), closed by Q1. false for a leg passlib takes as
// free without a band.
bool leg_band(float w, const float* a, const float* b, float* qx, float* qy) {
  const float len = distance2d(a[0], a[1], b[0], b[1]);
  if (len < std::min(kShortLegFactor * w, 1.0f)) return false;
  // Below a width of 0.02 the band would reach wider than the leg is far
  // from the contour and block every leg: it narrows to the leg itself.
  const float half = std::max(w - kBandInset, 0.0f);
  decal2(1, a[0], a[1], b[0], b[1], half, qx[0], qy[0], qx[1], qy[1]);
  decal2(1, b[0], b[1], a[0], a[1], half, qx[2], qy[2], qx[3], qy[3]);
  qx[4] = qx[0], qy[4] = qy[0];
  return true;
}

// passlib's angle for contour segment i: min(angle, |angvec(AB, segment)|).
float segment_angle(const float* a, const float* b, const float* x, const float* y, int i,
                    float angle) {
  float g;
  angvec(a[0], a[1], 0.0f, b[0], b[1], 0.0f, x[i], y[i], 0.0f, x[i + 1], y[i + 1], 0.0f, g);
  return std::min(angle, std::abs(g));
}

bool counted(const float* x, int i) { return !(x[i] > kAbsent) && !(x[i + 1] > kAbsent); }

}  // namespace

void chaining_leg(const ChainIndex& contour, const float* x, const float* y, float w,
                  const float* a, const float* b, bool by_angle, int& blocked, float& angle) {
  blocked = 0;
  angle = 0.0f;  // a leg too short for passlib to measure counts as aligned
  float qx[5], qy[5];
  if (!leg_band(w, a, b, qx, qy)) return;
  const int first = contour.first_blocking(qx, qy);
  blocked = first >= 0 ? 1 : 0;
  if (!by_angle) return;
  // passlib's angle: over the segments before the first that blocks.
  angle = kStartAngle;
  const int end = first >= 0 ? first : contour.size() - 1;
  for (int i = 0; i < end; ++i) {
    if (counted(x, i)) angle = segment_angle(a, b, x, y, i, angle);
  }
}

namespace {

bool leg_blocked(const ChainIndex& index, float w, const float* a, const float* b) {
  float qx[5], qy[5];
  if (!leg_band(w, a, b, qx, qy)) return false;
  return index.first_blocking(qx, qy) >= 0;
}

// Working storage of decalcon, kept between calls so that a run of offsets
// allocates only while its contours grow.
struct DecalconWork {
  std::vector<float> rx, ry;  // raw offset curve
  std::vector<int> tag;       // input segment of a raw point (from 1), 0 on arcs
  std::vector<float> cx, cy;  // candidates
  std::vector<float> kx, ky;  // kept points
  std::vector<int> piece_end; // end of each piece in the kept points
  std::vector<char> used;
  std::vector<float> ox, oy;  // output being chained
  std::vector<float> tx, ty;  // thinning
  ChainIndex contour, raw;
};

DecalconWork& decalcon_work() {
  static DecalconWork work;
  return work;
}

enum class Outcome { kClosed, kFailed, kEnd };

struct Attempt {
  int sense;
  float dc;     // distance of this attempt
  float dt;     // test distance of the chaining legs
  float tol;    // chord tolerance (cerseg may lower it)
  bool pass;    // a retry: legs chosen by their angle
  bool relax;   // after a thinning retry
  int np;
  const float* x;
  const float* y;
  int capacity;
};

class Offsetter {
 public:
  Offsetter(DecalconWork& w, Attempt& t) : w_(w), t_(t) {}

  // One attempt; on kEnd ierr tells why (0: no candidate).
  Outcome run(int& ierr) {
    ierr = 0;
    if (!raw_curve(ierr)) return Outcome::kEnd;
    if (!candidates(ierr)) return Outcome::kEnd;
    if (w_.cx.empty()) return Outcome::kEnd;
    if (!pieces(ierr)) return Outcome::kEnd;
    return chain(ierr);
  }

 private:
  void push_raw(float px, float py, int tag) {
    if (px > kAbsent) return;  // the end of a degenerate segment
    w_.rx.push_back(px);
    w_.ry.push_back(py);
    w_.tag.push_back(tag);
  }

  // Corner arc around (xc, yc) from the last raw point to (xe, ye), when the
  // corner turns right (area of prev, corner, next below 0). false when the
  // arc and `after` more points would pass the raw curve's capacity.
  bool arc_at(int prev, float xc, float yc, float nx, float ny, float xe, float ye, int after,
              bool& arc) {
    arc = false;
    float a;
    aire2(t_.x[prev], t_.y[prev], xc, yc, nx, ny, a);
    if (!(a < 0.0f)) return true;
    w_.tag.back() = 0;
    const float sx = w_.rx.back(), sy = w_.ry.back();
    int n = 0;
    float ax[kArcPoints], ay[kArcPoints];
    corner_arc(t_.tol, xc, yc, t_.dc, sx, sy, xe, ye, n, ax, ay);
    const int inner = std::max(n - 2, 0);
    if (static_cast<int>(w_.rx.size()) + inner + after > kRawCapacity) return false;
    for (int k = 1; k + 1 < n; ++k) push_raw(ax[k], ay[k], 0);
    arc = true;
    return true;
  }

  // Segment i is a spike: shorter than the candidates' duplicate tolerance
  // and turning back on the last segment with length. Its offset lies on
  // the far side and its corners turn by 180 degrees, where no arc can be
  // made: offsetting it would leave a gap in the curve at the corner it
  // sits on, so it is passed over as a degenerate segment is.
  bool spike(int prev, int i) const {
    const float* x = t_.x;
    const float* y = t_.y;
    if (!(distance2d(x[i], y[i], x[i + 1], y[i + 1]) < kCandidateDup)) return false;
    const float dot = (x[prev + 1] - x[prev]) * (x[i + 1] - x[i]) +
                      (y[prev + 1] - y[prev]) * (y[i + 1] - y[i]);
    return dot < 0.0f;
  }

  bool raw_curve(int& ierr) {
    w_.rx.clear(), w_.ry.clear(), w_.tag.clear();
    const float* x = t_.x;
    const float* y = t_.y;
    const int np = t_.np;
    int prev = -1;   // start of the last segment with length
    int first = -1;  // the first one
    for (int i = 0; i + 1 < np; ++i) {
      float xa, ya, xb, yb;
      decal2(1, x[i], y[i], x[i + 1], y[i + 1], t_.dc, xa, ya, xb, yb);
      const bool has_length = !(xa > kAbsent) && !(prev >= 0 && spike(prev, i));
      bool arc = false;
      if (has_length && w_.rx.size() >= 2 &&
          !arc_at(prev, x[i], y[i], x[i + 1], y[i + 1], xa, ya, 0, arc)) {
        ierr = 1;
        return false;
      }
      if (has_length) {
        push_raw(xa, ya, arc ? 0 : i + 1);
        push_raw(xb, yb, i + 1);
        prev = i;
        if (first < 0) first = i;
      }
      if (static_cast<int>(w_.rx.size()) > kRawLimit) {
        ierr = 1;
        return false;
      }
    }
    const bool closed = np >= 1 && x[np - 1] == x[0] && y[np - 1] == y[0];
    if (closed && w_.rx.size() >= 2) {
      // The start corner, then the first raw point again: within the capacity.
      bool arc = false;
      if (!arc_at(prev, x[0], y[0], x[first + 1], y[first + 1], w_.rx[0], w_.ry[0], 1, arc) ||
          static_cast<int>(w_.rx.size()) >= kRawCapacity) {
        ierr = 1;
        return false;
      }
      push_raw(w_.rx[0], w_.ry[0], arc ? 0 : w_.tag[0]);
    }
    return true;
  }

  // The straight jump between two offset segments at a left turn takes no
  // part in the crossings.
  bool takes_part(int j) const {
    const int a = w_.tag[static_cast<std::size_t>(j)], b = w_.tag[static_cast<std::size_t>(j) + 1];
    return !(a != 0 && b != 0 && a != b);
  }

  // The accept tests of a crossing; false on the candidates' capacity.
  bool consider(float px, float py) {
    const float reach = t_.dc - t_.tol;
    if (within_both(px, py, remx_, remy_, reach) && distance2d(px, py, remx_, remy_) < reach) {
      return true;
    }
    if (t_.sense == 1 && w_.contour.ptdans(0, px, py) != 1) return true;
    if (t_.sense == -1 && w_.contour.ptdans(1, px, py) != 1) return true;
    if (w_.contour.ptpres(t_.tol, px, py, t_.dc, remx_, remy_)) return true;
    if (!w_.cx.empty() && within_both(px, py, w_.cx.back(), w_.cy.back(), kCandidateDup)) {
      return true;
    }
    if (static_cast<int>(w_.cx.size()) >= t_.capacity) return false;
    w_.cx.push_back(px);
    w_.cy.push_back(py);
    return true;
  }

  bool candidates(int& ierr) {
    w_.cx.clear(), w_.cy.clear();
    remx_ = remy_ = kNotNear;
    const int nr = static_cast<int>(w_.rx.size());
    const float* rx = w_.rx.data();
    const float* ry = w_.ry.data();
    w_.raw.build(nr, rx, ry);
    bool full = false;
    for (int i = 0; i + 1 < nr && !full; ++i) {
      if (!takes_part(i)) continue;
      const SegmentBox box{std::min(rx[i], rx[i + 1]), std::max(rx[i], rx[i + 1]),
                           std::min(ry[i], ry[i + 1]), std::max(ry[i], ry[i + 1])};
      // Segments (J - 1, J) for J from the last point down to I + 2.
      w_.raw.for_overlapping(box, i + 1, nr - 2, true, [&](int j) {
        if (full || !takes_part(j)) return;
        int f;
        float px, py;
        intseg(f, rx[i], ry[i], rx[i + 1], ry[i + 1], rx[j + 1], ry[j + 1], rx[j], ry[j], px, py);
        if (f == 1 && !consider(px, py)) full = true;
      });
    }
    const bool closed = t_.np >= 1 && t_.x[t_.np - 1] == t_.x[0] && t_.y[t_.np - 1] == t_.y[0];
    if (!full && closed && !w_.cx.empty()) {
      if (static_cast<int>(w_.cx.size()) >= t_.capacity) {
        full = true;
      } else {
        w_.cx.push_back(w_.cx[0]);
        w_.cy.push_back(w_.cy[0]);
      }
    }
    if (full) ierr = 1;
    return !full;
  }

  bool pieces(int& ierr) {
    const int nc = static_cast<int>(w_.cx.size());
    const float* cx = w_.cx.data();
    const float* cy = w_.cy.data();
    w_.kx.clear(), w_.ky.clear(), w_.piece_end.clear();
    const int window = std::min(nc - 3, 10);
    int k = window;
    std::size_t piece_start = 0;
    for (int i = 0; i + 1 < nc; ++i) {
      const float a[2] = {cx[i], cy[i]}, b[2] = {cx[i + 1], cy[i + 1]};
      const bool blocked = leg_blocked(w_.contour, t_.dc, a, b);
      int seen = 0;
      ptrevu(nc, k, cx, cy, i + 1, seen);
      const bool any_kept = !w_.kx.empty();
      if (seen != 0 && any_kept && distance2d(cx[i], cy[i], w_.kx.back(), w_.ky.back()) > 1.0f &&
          distance2d(cx[i], cy[i], cx[i + 1], cy[i + 1]) > 0.5f) {
        seen = 0;
      }
      if (seen != 0 && any_kept) {
        ++k;
      } else {
        w_.kx.push_back(cx[i]);
        w_.ky.push_back(cy[i]);
        k = window;
      }
      if (blocked && w_.kx.size() > piece_start) {
        w_.piece_end.push_back(static_cast<int>(w_.kx.size()));
        piece_start = w_.kx.size();
        if (static_cast<int>(w_.piece_end.size()) + 1 >= kMaxPieces) {
          ierr = 1;
          return false;
        }
      }
    }
    w_.kx.push_back(cx[nc - 1]);
    w_.ky.push_back(cy[nc - 1]);
    w_.piece_end.push_back(static_cast<int>(w_.kx.size()));
    return true;
  }

  int piece_begin(int p) const { return p == 0 ? 0 : w_.piece_end[static_cast<std::size_t>(p) - 1]; }

  bool append_piece(int p) {
    const int from = piece_begin(p), to = w_.piece_end[static_cast<std::size_t>(p)];
    if (static_cast<int>(w_.ox.size()) + (to - from) > t_.capacity) return false;
    for (int i = from; i < to; ++i) {
      w_.ox.push_back(w_.kx[static_cast<std::size_t>(i)]);
      w_.oy.push_back(w_.ky[static_cast<std::size_t>(i)]);
    }
    return true;
  }

  // The leg from the chain's end back to its first point closes it.
  bool closing_leg_passes(float qx, float qy, float fx, float fy) const {
    const float a[2] = {qx, qy}, b[2] = {fx, fy};
    if (leg_blocked(w_.contour, kChainWidth * t_.dt, a, b)) return false;
    if (distance2d(qx, qy, fx, fy) < std::min(t_.dc, 1.0f)) return true;
    for (const float f : {0.5f, 0.25f, 0.75f}) {
      const float px = qx + f * (fx - qx), py = qy + f * (fy - qy);
      float nx, ny;
      if (!w_.contour.ptpres(t_.tol, px, py, t_.dc + kCloseReach, nx, ny)) return false;
    }
    return true;
  }

  Outcome chain(int& ierr) {
    const int np = static_cast<int>(w_.piece_end.size());
    w_.used.assign(static_cast<std::size_t>(np), 0);
    w_.ox.clear(), w_.oy.clear();
    const float width = kChainWidth * t_.dt;
    for (int p = 0; p < np; ++p) {
      if (w_.used[static_cast<std::size_t>(p)]) continue;
      w_.used[static_cast<std::size_t>(p)] = 1;
      const float fx = w_.kx[static_cast<std::size_t>(piece_begin(p))];
      const float fy = w_.ky[static_cast<std::size_t>(piece_begin(p))];
      if (!append_piece(p)) {
        ierr = 1;
        return Outcome::kEnd;
      }
      int last = p;
      for (;;) {
        const float a[2] = {w_.ox.back(), w_.oy.back()};
        int best = -1;
        float best_d = std::numeric_limits<float>::infinity();
        float best_angle = std::numeric_limits<float>::infinity();
        for (int j = 0; j < np; ++j) {
          if (w_.used[static_cast<std::size_t>(j)] || j == last - 1) continue;
          const float b[2] = {w_.kx[static_cast<std::size_t>(piece_begin(j))],
                              w_.ky[static_cast<std::size_t>(piece_begin(j))]};
          const float d = distance2d(a[0], a[1], b[0], b[1]);
          if (d > best_d) continue;
          int blocked = 0;
          float angle = 0.0f;
          chaining_leg(w_.contour, t_.x, t_.y, width, a, b, t_.pass, blocked, angle);
          if (blocked != 0 && !(t_.relax && d < kRelaxedLeg)) continue;
          if (t_.pass && !(angle < best_angle)) continue;
          best = j, best_d = d, best_angle = angle;
        }
        if (best < 0) break;
        w_.used[static_cast<std::size_t>(best)] = 1;
        if (!append_piece(best)) {
          ierr = 1;
          return Outcome::kEnd;
        }
        last = best;
      }
      if (!closing_leg_passes(w_.ox.back(), w_.oy.back(), fx, fy)) return Outcome::kFailed;
      if (static_cast<int>(w_.ox.size()) + 2 > t_.capacity) {
        ierr = 1;
        return Outcome::kEnd;
      }
      w_.ox.push_back(fx), w_.oy.push_back(fy);
      w_.ox.push_back(kNoPoint), w_.oy.push_back(kNoPoint);
    }
    return Outcome::kClosed;
  }

  DecalconWork& w_;
  Attempt& t_;
  float remx_ = kNotNear, remy_ = kNotNear;  // last near point reported by ptpres
};

// cur11s's working storage.
struct Cur11sWork {
  std::vector<float> cx, cy;    // current input contour
  std::vector<float> dx, dy;    // decalcon's output
  std::vector<float> ax, ay;    // accumulated pieces
  std::vector<int> ends;        // piece ends (counts)
  ChainIndex index;             // of the current input contour
};

Cur11sWork& cur11s_work() {
  static Cur11sWork work;
  return work;
}

// Closes the accumulated piece [i1, end): a small loop where its first
// segment crosses its last but one is cut at the crossing.
void cut_closing_loop(std::vector<float>& ax, std::vector<float>& ay, std::size_t i1) {
  const std::size_t i2 = ax.size() - 1;
  if (!(i2 > i1 + 3)) return;  // more than four points, before any segment is read
  int f;
  float px, py;
  intseg(f, ax[i1], ay[i1], ax[i1 + 1], ay[i1 + 1], ax[i2 - 2], ay[i2 - 2], ax[i2 - 1], ay[i2 - 1],
         px, py);
  if (f != 1 || !(px < kAbsent)) return;
  if (!(std::abs(px - ax[i1]) > kLoopCut || std::abs(py - ay[i1]) > kLoopCut)) return;
  ax[i1] = px, ay[i1] = py;
  ax.pop_back(), ay.pop_back();
  ax.back() = px, ay.back() = py;
}

}  // namespace

void decalcon(const int& s, const float& d, int& np, float* x, float* y, int& nout, float* xo,
              float* yo, int& ierr, const int& capacity) {
  const int sense = s, cap = capacity;
  const float dist = d;
  nout = 0;
  ierr = 0;
  if (!(dist > 0.0f) || np <= 0) return;
  DecalconWork& w = decalcon_work();
  Attempt t{sense, dist, dist, kArcTol, false, false, np, x, y, std::max(cap, 0)};
  w.contour.build(np, x, y);
  for (int attempt = 1;; ++attempt) {
    t.tol = kArcTol;
    t.dt = t.pass ? t.dc - 0.02f : t.dc;
    t.np = np;
    Offsetter offsetter(w, t);
    int status = 0;
    const Outcome outcome = offsetter.run(status);
    if (outcome == Outcome::kClosed) {
      const int n = static_cast<int>(w.ox.size());
      std::copy(w.ox.begin(), w.ox.end(), xo);
      std::copy(w.oy.begin(), w.oy.end(), yo);
      nout = n;
      return;
    }
    if (outcome == Outcome::kEnd) {
      ierr = status;
      return;
    }
    if (!t.pass) {
      t.dc = t.dc + kRetryStep;
      t.pass = true;
      continue;
    }
    if (std::abs(t.dc - dist) > kMaxGrowth || attempt >= kMaxAttempts) {
      ierr = 3;
      return;
    }
    t.dc = t.dc + kThinStep;
    w.tx.resize(static_cast<std::size_t>(np) + 1);
    w.ty.resize(static_cast<std::size_t>(np) + 1);
    int m = 0;
    filtcon(np, x, y, m, w.tx.data(), w.ty.data());
    if (m > np) m = np;  // filtpts ends on the last input point: never more
    copcon(m, w.tx.data(), w.ty.data(), np, x, y);
    t.relax = true;
    w.contour.build(np, x, y);
  }
}

void ptpres(const float& tol, const int& np, const float* x, const float* y, const float& px,
            const float& py, const float& s, int& near, float& xn, float& yn) {
  const float thr = s - 1.2f * tol, qx = px, qy = py, reach = s;
  const int n = np;
  near = 0;
  float fx = kNotNear, fy = kNotNear;
  for (int i = 0; i + 1 < n; ++i) {
    if (ptpres_segment(x, y, i, qx, qy, reach, thr, fx, fy)) {
      near = 1;
      break;
    }
  }
  if (near == 0) fx = fy = kNotNear;
  xn = fx;
  yn = fy;
}

void passlib(int& flag, const float& w, const int& np, const float* x, const float* y,
             const float* a, const float* b, float& angle) {
  const float pa[2] = {a[0], a[1]}, pb[2] = {b[0], b[1]};
  const int n = np;
  flag = 0;
  float qx[5], qy[5];
  if (!leg_band(w, pa, pb, qx, qy)) return;
  float g = kStartAngle;
  int f = 0;
  for (int i = 0; i + 1 < n; ++i) {
    if (!counted(x, i)) continue;
    float xi, yi;
    intseg(f, x[i], y[i], x[i + 1], y[i + 1], qx[0], qy[0], qx[1], qy[1], xi, yi);
    if (f == 0) intseg(f, x[i], y[i], x[i + 1], y[i + 1], qx[2], qy[2], qx[3], qy[3], xi, yi);
    if (f == 0) ptdans(0, x[i], y[i], f, 5, qx, qy);
    if (f != 0) break;
    g = segment_angle(pa, pb, x, y, i, g);
  }
  flag = f != 0 ? 1 : 0;
  angle = g;
}

void ptrevu(const int& n, const int& k, const float* x, const float* y, const int& i, int& flag) {
  const int count = n, window = k, at = i;
  flag = 0;
  if (at == 1 || at == count || count < 5 || at < 1 || at > count) return;
  const float px = x[at - 1], py = y[at - 1];
  // Leg (C(m-1), C(m)), m from 1. A foot within 0.05 of the point lies in
  // the leg's box (up to rounding): legs farther than that are passed over.
  const float reach = kRevisit + 0.00001f + 2e-6f * (std::abs(px) + std::abs(py));
  const auto on_leg = [&](int m) {
    const float ax = x[m - 2], ay = y[m - 2], bx = x[m - 1], by = y[m - 1];
    if (px < std::min(ax, bx) - reach || px > std::max(ax, bx) + reach ||
        py < std::min(ay, by) - reach || py > std::max(ay, by) + reach) {
      return false;
    }
    const float a[3] = {ax, ay, 0.0f}, b[3] = {bx, by, 0.0f};
    int f;
    float fx, fy, fz;
    projseg(f, px, py, 0.0f, a, b, fx, fy, fz);
    return f == 1 && distance2d(px, py, fx, fy) < kRevisit;
  };
  for (int m = at - 1; m >= std::max(at - window, 2); --m) {
    if (on_leg(m)) {
      flag = 1;
      return;
    }
  }
  if (at < window) {
    for (int m = count; m >= std::max(count - window + at, 2); --m) {
      if (m == at || m - 1 == at) continue;
      if (on_leg(m)) {
        flag = 1;
        return;
      }
    }
  }
}

void filtcon(const int& np, const float* x, const float* y, int& nout, float* xo, float* yo) {
  const int n = np;
  nout = 0;
  if (n <= 0) return;
  static std::vector<float> z, zo;
  z.assign(static_cast<std::size_t>(n), 0.0f);
  zo.resize(static_cast<std::size_t>(n) + 1);
  int m = 0;
  filtpts(kThinTol, n, x, y, z.data(), m, xo, yo, zo.data());
  nout = m;
}

void copcon(const int& n, const float* xs, const float* ys, int& nout, float* xd, float* yd) {
  const int count = std::max(n, 0);
  std::copy(xs, xs + count, xd);
  std::copy(ys, ys + count, yd);
  nout = n;
}

void cur11s(const float& d, const int& n, const float* x, const float* y, int& nout, float* xo,
            float* yo, int& ierr) {
  const float dist = d;
  const int count = n;
  ierr = 0;
  nout = 0;
  Cur11sWork& w = cur11s_work();
  float dw = dist;
  bool retried = false;
  for (;;) {
    w.cx.clear(), w.cy.clear(), w.ax.clear(), w.ay.clear(), w.ends.clear();
    nout = 0;
    for (int i = 0; i < count; ++i) {
      if (x[i] < kAbsent) {
        if (!w.cx.empty() && x[i] == w.cx.back() && y[i] == w.cy.back()) continue;
        w.cx.push_back(x[i]), w.cy.push_back(y[i]);
        if (static_cast<int>(w.cx.size()) >= kOffsetCapacity) {
          ierr = 1;
          return;
        }
        continue;
      }
      if (w.cx.empty()) continue;
      const float gap = distance2d(w.cx.back(), w.cy.back(), w.cx[0], w.cy[0]);
      if (gap != 0.0f) {
        if (!(gap < kMaxGap)) {
          ierr = 2;
          return;
        }
        w.cx.push_back(w.cx[0]), w.cy.push_back(w.cy[0]);
      }
      int np = static_cast<int>(w.cx.size());
      float tol = kSenseTol;
      int sense = 1;
      w.index.build(np, w.cx.data(), w.cy.data());
      senscon_with(np, w.cx.data(), w.cy.data(), tol, sense,
                   [&](float px, float py) { return w.index.ptdans(0, px, py); });
      w.dx.resize(kOffsetCapacity), w.dy.resize(kOffsetCapacity);
      int ndec = 0, status = 0;
      decalcon(sense, dw, np, w.cx.data(), w.cy.data(), ndec, w.dx.data(), w.dy.data(), status,
               kOffsetCapacity);
      if (ierr == 0) ierr = status;
      if (sense == 1 && ndec == 0) {
        nout = 0;
        return;
      }
      // Accumulate the offset's contours as pieces.
      std::size_t start = w.ax.size();
      for (int k = 0; k < ndec; ++k) {
        const float px = w.dx[static_cast<std::size_t>(k)], py = w.dy[static_cast<std::size_t>(k)];
        if (px < kAbsent) {
          const bool dup = w.ax.size() >= 2 && w.ax.size() > start &&
                           within_both(px, py, w.ax.back(), w.ay.back(), kAccumulateDup);
          if (!dup) w.ax.push_back(px), w.ay.push_back(py);
          if (static_cast<int>(w.ax.size()) >= kOffsetCapacity ||
              static_cast<int>(w.ends.size()) + 1 >= kMaxPieces) {
            ierr = 1;
            nout = 0;
            return;
          }
        } else if (w.ax.size() > start) {
          // The closing point may have gone as a duplicate of the one before
          // it: the piece ends on its first point again, exactly.
          if (w.ax.size() - start > 2 &&
              within_both(w.ax.back(), w.ay.back(), w.ax[start], w.ay[start], kAccumulateDup)) {
            w.ax.back() = w.ax[start], w.ay.back() = w.ay[start];
          }
          cut_closing_loop(w.ax, w.ay, start);
          w.ends.push_back(static_cast<int>(w.ax.size()));
          start = w.ax.size();
        }
      }
      if (w.ax.size() > start) w.ends.push_back(static_cast<int>(w.ax.size()));  // unclosed tail
      w.cx.clear(), w.cy.clear();
    }
    if (w.ends.empty() || w.ax.empty()) return;
    int nres = 0, istat = 0;
    const int npt = static_cast<int>(w.ax.size()), nc = static_cast<int>(w.ends.size());
    nettcon(npt, nc, w.ax.data(), w.ay.data(), w.ends.data(), nres, xo, yo, istat,
            kOffsetCleanup);
    if (istat != 0) {
      if (!retried) {
        dw = dw + kRetryStep;
        retried = true;
        continue;
      }
      ierr = 4;
      nout = 0;
      return;
    }
    nout = nres;
    return;
  }
}

}  // namespace kvl::machining
