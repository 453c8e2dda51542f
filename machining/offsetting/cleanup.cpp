/*
 * Resolves a set of contours that may cross each other into closed contours separated by kNoPoint.
 * nettcon checks the limits, then boxes, indexes and orients every contour, because the later
 * steps test each one against all the others. split cuts the contours at their crossings,
 * keep_or_drop flags the pieces to leave out, and chain joins the rest end to start. The steps
 * hand over their data in one shared CleanupWork, and the caller's output arrays are written only
 * once everything has succeeded.
 */
#include "machining/offsetting/cleanup.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "machining/geometry/geometry.h"
#include "machining/geometry/inside.h"
#include "machining/geometry/intersect.h"
#include "machining/offsetting/chain_index.h"

namespace kvl::machining {

namespace {

constexpr float kSenseTol = 0.2f;
constexpr float kBoxStart = 10000000.0f;
// Used per axis to decide that a chain is closed, and as an L1 distance to accept the next piece
// without searching further.
constexpr float kClosed = 0.005f;     // a chain this near its first point is closed
constexpr float kMaxLink = 0.1f;      // farthest start a chain continues to (L1)
constexpr float kMilsegTie = 0.01f;

struct Contour {
  int first, last;  // indices of its points, 0-based, inclusive
  SegmentBox box;
  int sense;
};

// Sub-pieces lie back to back in the split list, so each one starts where the previous one ends
// and only the end is stored.
struct SubPiece {
  int end;    // one past its last point in the split list
  int owner;  // contour
  // Set by keep_or_drop for a dropped piece and by chain for a used one; either way chain passes
  // over it.
  bool flagged;
};

struct Crossing {
  // d is the distance from the start of the segment being cut, the key the crossings are sorted
  // by.
  float x, y, d;
};

struct CleanupWork {
  std::vector<Contour> contours;
  std::vector<float> sx, sy;            // split list
  std::vector<SubPiece> subs;
  std::vector<Crossing> crossings;
  // Grows but never shrinks, so entries past the current contour count may point at arrays of an
  // earlier call and must not be queried.
  std::vector<ChainIndex> inside;       // one per contour
  std::vector<float> ox, oy;
};

// Reusing one workspace keeps its storage between calls. It is shared by the whole program, so two
// calls must not overlap.
CleanupWork& cleanup_work() {
  static CleanupWork work;
  return work;
}

float l1(float ax, float ay, float bx, float by) { return std::abs(ax - bx) + std::abs(ay - by); }

// Boxes that only touch count as meeting.
bool boxes_meet(const SegmentBox& a, const SegmentBox& b) {
  return a.xmin <= b.xmax && a.xmax >= b.xmin && a.ymin <= b.ymax && a.ymax >= b.ymin;
}

// The split list and its sub-pieces within their capacities.
class Splitter {
 public:
  Splitter(CleanupWork& w, const CleanupLimits& limits) : w_(w), limits_(limits) {}

  // Needs an open sub-piece, since it moves the end of the last one. At the limit it returns false
  // and adds nothing.
  bool point(float x, float y) {
    if (static_cast<int>(w_.sx.size()) >= limits_.split) return false;
    w_.sx.push_back(x);
    w_.sy.push_back(y);
    w_.subs.back().end = static_cast<int>(w_.sx.size());
    return true;
  }
  // The new sub-piece starts empty, with its end at the current list size; each following point()
  // extends it.
  bool open(int owner) {
    if (static_cast<int>(w_.subs.size()) >= limits_.pieces) return false;
    w_.subs.push_back({static_cast<int>(w_.sx.size()), owner, false});
    return true;
  }

 private:
  CleanupWork& w_;
  const CleanupLimits& limits_;
};

// Step 3: every contour cut at its crossings with the others.
bool split(const float* xa, const float* ya, CleanupWork& w, const CleanupLimits& limits) {
  w.sx.clear(), w.sy.clear(), w.subs.clear();
  Splitter out(w, limits);
  const int nc = static_cast<int>(w.contours.size());
  for (int s = 0; s < nc; ++s) {
    const Contour& cs = w.contours[static_cast<std::size_t>(s)];
    if (!out.open(s)) return false;
    // Each pass adds a segment's first point and its crossings; the contour's last point is added
    // after the loop.
    for (int c = cs.first; c < cs.last; ++c) {
      if (!out.point(xa[c], ya[c])) return false;
      const SegmentBox seg{std::min(xa[c], xa[c + 1]), std::max(xa[c], xa[c + 1]),
                           std::min(ya[c], ya[c + 1]), std::max(ya[c], ya[c + 1])};
      w.crossings.clear();
      bool full = false;
      // The other contours whose box meets the segment's, in order, each
      // one's segments in order.
      for (int e = 0; e < nc && !full; ++e) {
        const Contour& ce = w.contours[static_cast<std::size_t>(e)];
        if (e == s || !boxes_meet(ce.box, seg)) continue;
        const ChainIndex& index = w.inside[static_cast<std::size_t>(e)];
        // The index was built from ce.first, so its segment j is segment ce.first + j of the whole
        // arrays.
        index.for_overlapping(seg, 0, ce.last - ce.first - 1, false, [&](int j) {
          // The walk cannot be stopped from here, so once the limit is hit the remaining calls do
          // nothing.
          if (full) return;
          const int d = ce.first + j;
          int f;
          float xi, yi;
          intseg(f, xa[c], ya[c], xa[c + 1], ya[c + 1], xa[d], ya[d], xa[d + 1], ya[d + 1], xi, yi);
          if (f != 1) return;
          if (static_cast<int>(w.crossings.size()) >= limits.split) {
            full = true;
            return;
          }
          float dist;
          dist3(xa[c], ya[c], 0.0f, xi, yi, 0.0f, dist);
          w.crossings.push_back({xi, yi, dist});
        });
      }
      if (full) return false;
      // tridist's order: by distance from point c, equal distances as found.
      std::stable_sort(w.crossings.begin(), w.crossings.end(),
                       [](const Crossing& a, const Crossing& b) { return a.d < b.d; });
      for (const Crossing& k : w.crossings) {
        // The crossing ends one sub-piece and starts the next, so it is stored twice. A segment
        // from x = 0 to 10 crossed at 3 and 7 gives ..0,3 | 3,7 | 7,10..
        if (!out.point(k.x, k.y) || !out.open(s) || !out.point(k.x, k.y)) return false;
      }
    }
    if (!out.point(xa[cs.last], ya[cs.last])) return false;
  }
  if (!w.subs.empty()) {
    const SubPiece& last = w.subs.back();
    const int begin = w.subs.size() > 1 ? w.subs[w.subs.size() - 2].end : 0;
    if (last.end == begin) w.subs.pop_back();
  }
  return true;
}

int sub_begin(const CleanupWork& w, std::size_t i) { return i == 0 ? 0 : w.subs[i - 1].end; }

// Step 4: a sub-piece is kept by the net count of contours around it.
void keep_or_drop(CleanupWork& w) {
  const int nc = static_cast<int>(w.contours.size());
  for (std::size_t i = 0; i < w.subs.size(); ++i) {
    SubPiece& sp = w.subs[i];
    const int begin = sub_begin(w, i);
    float tx, ty;
    // The ends may be crossings, which lie on another contour where an inside test is unreliable,
    // so the middle of a segment is tested instead.
    if (sp.end - begin == 2) {
      tx = (w.sx[static_cast<std::size_t>(begin)] + w.sx[static_cast<std::size_t>(begin) + 1]) / 2.0f;
      ty = (w.sy[static_cast<std::size_t>(begin)] + w.sy[static_cast<std::size_t>(begin) + 1]) / 2.0f;
    } else {
      // milseg counts points from 1 with both ends included: begin + 1 is the first point and
      // sp.end the last.
      milseg(sp.end, begin + 1, w.sx.data(), w.sy.data(), tx, ty);
    }
    int net = 0;
    for (int e = 0; e < nc; ++e) {
      if (e == sp.owner) continue;
      if (w.inside[static_cast<std::size_t>(e)].ptdans(0, tx, ty) == 1) {
        // Surrounding contours of sense 1 add one and the others take one away. Inside one of each
        // the net is 0, which keeps a piece of sense 1 and drops a piece of the other sense.
        net += w.contours[static_cast<std::size_t>(e)].sense == 1 ? 1 : -1;
      }
    }
    const bool keep =
        w.contours[static_cast<std::size_t>(sp.owner)].sense == 1 ? net == 0 : net >= 1;
    sp.flagged = !keep;
  }
}

// Step 5: kept sub-pieces chained into closed contours.
bool chain(CleanupWork& w, int capacity) {
  w.ox.clear(), w.oy.clear();
  const auto append = [&](std::size_t i) {
    const int from = sub_begin(w, i), to = w.subs[i].end;
    // Checked before copying, so the output lists never exceed the capacity.
    if (static_cast<int>(w.ox.size()) + (to - from) > capacity) return false;
    w.ox.insert(w.ox.end(), w.sx.begin() + from, w.sx.begin() + to);
    w.oy.insert(w.oy.end(), w.sy.begin() + from, w.sy.begin() + to);
    return true;
  };
  for (std::size_t i = 0; i < w.subs.size(); ++i) {
    if (w.subs[i].flagged) continue;
    w.subs[i].flagged = true;
    const float fx = w.sx[static_cast<std::size_t>(sub_begin(w, i))];
    const float fy = w.sy[static_cast<std::size_t>(sub_begin(w, i))];
    if (!append(i)) return false;
    // Tested before any search, so a piece that closes on itself is finished at once. Each further
    // pass uses up one sub-piece, which bounds the loop.
    while (!(std::abs(w.ox.back() - fx) < kClosed && std::abs(w.oy.back() - fy) < kClosed)) {
      const float qx = w.ox.back(), qy = w.oy.back();
      std::size_t best = w.subs.size();
      float best_d = std::numeric_limits<float>::infinity();
      for (std::size_t j = 0; j < w.subs.size(); ++j) {
        if (w.subs[j].flagged) continue;
        const std::size_t b = static_cast<std::size_t>(sub_begin(w, j));
        const float d = l1(qx, qy, w.sx[b], w.sy[b]);
        // Ties go to the later piece. With starts at 0.05, 0.05, 0.003 and 0.001 the third is
        // taken, because the loop stops at the first one below kClosed.
        if (!(d <= best_d)) continue;
        best = j, best_d = d;
        if (d < kClosed) break;
      }
      // No piece left, or a gap above 0.1, means the contour cannot be closed and the whole
      // clean-up fails.
      if (best == w.subs.size() || best_d > kMaxLink) return false;
      w.subs[best].flagged = true;
      if (!append(best)) return false;
    }
    // A chain that ends near its start but not on it gets the first point again, so every contour
    // closes exactly. That takes one more place besides the separator.
    const bool exact = w.ox.back() == fx && w.oy.back() == fy;
    if (static_cast<int>(w.ox.size()) + (exact ? 1 : 2) > capacity) return false;
    if (!exact) w.ox.push_back(fx), w.oy.push_back(fy);
    w.ox.push_back(kNoPoint), w.oy.push_back(kNoPoint);
  }
  return true;
}

}  // namespace

void nettcon(const int& npt, const int& nc, const float* xa, const float* ya, const int* ie,
             int& nres, float* xo, float* yo, int& istat, const CleanupLimits& limits) {
  const int points = npt, count = nc;
  nres = 0;
  istat = 0;
  if (count <= 0 || points <= 0) return;
  if (count > limits.contours) {
    istat = 1;
    return;
  }
  CleanupWork& w = cleanup_work();
  w.contours.clear();
  for (int k = 0, from = 0; k < count; ++k) {
    const int end = ie[k];  // last point, counted from 1
    // The ends must rise strictly and stay within npt. For ie = {5, 9} the contours are points 0
    // to 4 and 5 to 8.
    if (end <= from || end > points || end - from > limits.split) {
      istat = 1;
      return;
    }
    w.contours.push_back({from, end - 1, {}, 1});
    from = end;
  }
  // A single contour has nothing to cross: all npt points are copied as they are, with no
  // separator added.
  if (count == 1) {
    if (points > limits.output) {
      istat = 1;
      return;
    }
    std::copy(xa, xa + points, xo);
    std::copy(ya, ya + points, yo);
    nres = points;
    return;
  }

  // Step 2: boxes and senses.
  if (w.inside.size() < static_cast<std::size_t>(count)) w.inside.resize(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    Contour& c = w.contours[static_cast<std::size_t>(k)];
    // Starts inside out, so the first point sets all four sides.
    c.box = {kBoxStart, -kBoxStart, kBoxStart, -kBoxStart};
    for (int i = c.first; i <= c.last; ++i) {
      c.box.xmin = std::min(c.box.xmin, xa[i]);
      c.box.xmax = std::max(c.box.xmax, xa[i]);
      c.box.ymin = std::min(c.box.ymin, ya[i]);
      c.box.ymax = std::max(c.box.ymax, ya[i]);
    }
    const int n = c.last - c.first + 1;
    ChainIndex& index = w.inside[static_cast<std::size_t>(k)];
    index.build(n, xa + c.first, ya + c.first);
    float tol = kSenseTol;
    senscon_with(n, xa + c.first, ya + c.first, tol, c.sense,
                 [&](float px, float py) { return index.ptdans(0, px, py); });
  }

  // Any failure leaves nres at 0 and xo, yo untouched.
  if (!split(xa, ya, w, limits)) {
    istat = 1;
    return;
  }
  keep_or_drop(w);
  if (!chain(w, limits.output)) {
    istat = 1;
    return;
  }
  std::copy(w.ox.begin(), w.ox.end(), xo);
  std::copy(w.oy.begin(), w.oy.end(), yo);
  nres = static_cast<int>(w.ox.size());
}

// Insertion sort in place by distance from (xr, yr). Shifting only strictly farther points keeps
// equal distances in their original order, as the stable sort in split does.
void tridist(const float& xr, const float& yr, const int& n, float* x, float* y) {
  const float rx = xr, ry = yr;
  for (int i = 1; i < n; ++i) {
    const float px = x[i], py = y[i];
    float d;
    dist3(rx, ry, 0.0f, px, py, 0.0f, d);
    int j = i - 1;
    for (; j >= 0; --j) {
      float dj;
      dist3(rx, ry, 0.0f, x[j], y[j], 0.0f, dj);
      if (!(dj > d)) break;
      x[j + 1] = x[j], y[j + 1] = y[j];
    }
    x[j + 1] = px, y[j + 1] = py;
  }
}

// Points i1 to i2 are counted from 1, so segment r joins x[r - 1] and x[r]. Lengths are L1 sums,
// not Euclidean.
void milseg(const int& i2, const int& i1, const float* x, const float* y, float& xm, float& ym) {
  const int last = i2, first = i1;
  int chosen = -1;
  float longest = 0.0f;
  for (int r = first; r < last; ++r) {
    const float len = l1(x[r - 1], y[r - 1], x[r], y[r]);
    longest = std::max(longest, len);
    // The last segment within 0.01 of the longest so far wins: lengths 5, 4.995, 3 choose the
    // second.
    if (longest - len < kMilsegTie) chosen = r;
  }
  // Without a segment, as when i1 equals i2, the first point itself is returned.
  if (chosen < 0) {
    xm = x[first - 1], ym = y[first - 1];
    return;
  }
  xm = (x[chosen - 1] + x[chosen]) / 2.0f;
  ym = (y[chosen - 1] + y[chosen]) / 2.0f;
}

}  // namespace kvl::machining
