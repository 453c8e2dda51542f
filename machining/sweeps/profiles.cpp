/*
 * Derives centre lines from a closed contour: balprof lays a grid of lines over the contour's box,
 * and profmil joins the midpoints of the segments found into chains. For each line coupprof gives
 * the cuts with the contour, and raccprof keeps the parts of each inner chord that stay clear of
 * it. tbande limits the second direction to the neighbourhood of the first one's segments. Points
 * at or beyond kAbsent separate polylines, and segments travel as pairs of consecutive points.
 * When the segment table overflows, balprof repeats the sweep with a coarser step; a full output
 * array stops the run.
 */
#include "machining/sweeps/profiles.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "machining/geometry/geometry.h"
#include "machining/geometry/intersect.h"
#include "machining/geometry/sorting.h"
#include "machining/sweeps/work_file.h"
#include "platform/saturate.h"

namespace kvl::machining {

namespace {

constexpr float kNearEnd = 0.0001f;        // coupprof: an edge end this close to the line...
constexpr float kLineShift = 0.001f;       // ...moves the line this far
constexpr float kAxisTolerance = 0.0001f;  // raccprof: an axis-parallel chord's ends
constexpr float kShortEdge = 0.00001f;     // raccprof: shorter edges are skipped
constexpr float kMinBlocked = 0.05f;       // raccprof: a narrower spread blocks nothing
constexpr float kCutMerge = 0.00001f;      // raccprof: closer cut values are one
constexpr float kProbe = 0.001f;           // raccprof: probes on each side of a cut
constexpr float kBandWidths = 5.0f;        // tbande
constexpr float kMinAhead = 0.01f;         // profmil: least advance along the sort coordinate
constexpr float kReachSteps = 1.7f;        // profmil: largest advance, in steps
constexpr float kTieWithin = 0.01f;        // profmil
constexpr float kMinTurnCosine = 0.5f;     // profmil: sharper turns end a chain
constexpr int kMaxSegments = 9998;         // balprof
// Marks the end of balprof's result and differs from kNoPoint, which opens each chain in it. It
// also exceeds kAbsent, so a reader testing for absent points sees a break here too.
constexpr float kEndOfList = 99998.0f;

[[noreturn]] void overflow(const char* routine, int capacity) {
  sweep_stop(std::string(routine) + " nb > " + std::to_string(capacity) + " !");
}

// The check comes before the write, so an array filled exactly to its capacity is accepted and the
// next point stops the run.
void put(const char* routine, int& count, int capacity, float* xo, float* yo, float x, float y) {
  if (count >= capacity) overflow(routine, capacity);
  xo[count] = x, yo[count] = y, ++count;
}

// Cuts the polylines with the line x = pos (axis 1) or y = pos, between lo and hi along it. Each
// edge gives at most one point.
int cut_polyline(int n, const float* x, const float* y, int axis, float pos, float lo, float hi,
                 float* cx, float* cy, int capacity) {
  int count = 0;
  float line = pos;
  for (int k = 0; k + 1 < n; ++k) {
    // An edge touching a separator would join two polylines. Written in this form, the test also
    // skips NaN coordinates.
    if (!(x[k] < kAbsent && x[k + 1] < kAbsent)) continue;
    const float a = axis == 1 ? x[k] : y[k], b = axis == 1 ? x[k + 1] : y[k + 1];
    // A line through a vertex could be counted by both neighbouring edges or by neither. With pos
    // 2 and a vertex at 2.00005 the line moves to 2.001, and it stays there for the later edges,
    // so both edges at the vertex meet the same line.
    if (std::fabs(a - pos) < kNearEnd || std::fabs(b - pos) < kNearEnd) line = pos + kLineShift;
    int f;
    float xi, yi;
    if (axis == 1)
      intseg(f, line, lo, line, hi, x[k], y[k], x[k + 1], y[k + 1], xi, yi);
    else
      intseg(f, lo, line, hi, line, x[k], y[k], x[k + 1], y[k + 1], xi, yi);
    if (f != 1) continue;
    // The cut is reported on pos, not on the shifted line.
    if (axis == 1)
      put("coupprof", count, capacity, cx, cy, pos, yi);
    else
      put("coupprof", count, capacity, cx, cy, xi, pos);
  }
  return count;
}

}  // namespace

// Returns an even number of cuts, in edge order and not sorted along the line. Callers pair them
// as entry and exit, so an odd count cannot be used: the line is tried once more 0.001 further,
// with the points reported there, and a second odd count gives none.
void coupprof(const int& n, const float* x, const float* y, const int& axis, const float& pos,
              const float& lo, const float& hi, int& count, float* cx, float* cy, const int& capacity) {
  const int np = n, ax = axis, cap = capacity;
  const float p = pos, a = lo, b = hi;
  int c = cut_polyline(np, x, y, ax, p, a, b, cx, cy, cap);
  if (c % 2 != 0) c = cut_polyline(np, x, y, ax, p + kLineShift, a, b, cx, cy, cap);
  count = c % 2 != 0 ? 0 : c;
}

// Sets flag when v lies strictly inside one of the n intervals in b, each widened by five times w
// at both ends. With w = 0.5 the interval 10 to 20 accepts values between 7.5 and 22.5. Without
// intervals the flag is 0.
void tbande(const int& n, const float* b, const float& v, const float& w, int& flag) {
  const float value = v, band = kBandWidths * w;
  const int count = n;
  flag = 0;
  for (int i = 0; i < count; ++i) {
    if (b[2 * i] - band < value && value < b[2 * i + 1] + band) {
      flag = 1;
      return;
    }
  }
}

// Writes the parts of an axis-parallel chord that no edge blocks at clearance w, as start and end
// pairs in rising order. Any other chord gives count 0.
void raccprof(const int& n, const float* x, const float* y, const float& x1, const float& y1,
              const float& x2, const float& y2, const float& w, const float& reach, int& count,
              float* xo, float* yo, const int& capacity) {
  const int np = n, cap = capacity;
  const float ax = x1, ay = y1, bx = x2, by = y2, clear = w, len = reach;
  count = 0;
  const bool vertical = std::fabs(ax - bx) < kAxisTolerance;
  if (!vertical && !(std::fabs(ay - by) < kAxisTolerance)) return;
  // The chord as its line's position c and the range lo..hi along it.
  const float c = vertical ? ax : ay;
  const float lo = std::fmin(vertical ? ay : ax, vertical ? by : bx);
  const float hi = std::fmax(vertical ? ay : ax, vertical ? by : bx);

  std::vector<float> blocked;  // lower, upper pairs
  for (int k = 0; k + 1 < np; ++k) {
    if (x[k] > kAbsent || x[k + 1] > kAbsent) continue;
    if (std::fabs(x[k + 1] - x[k]) < kShortEdge && std::fabs(y[k + 1] - y[k]) < kShortEdge) continue;
    const float e0 = vertical ? x[k] : y[k], e1 = vertical ? x[k + 1] : y[k + 1];
    // Cheap rejection: an edge whose extent across the chord, widened by the clearance, misses the
    // chord's line cannot block it.
    if (!(std::fmin(e0, e1) - clear <= c && c <= std::fmax(e0, e1) + clear)) continue;
    int m;
    float px[8], py[8];
    // The line is lengthened by reach at both ends, so a blocked stretch that begins before the
    // chord is still found with its full spread.
    if (vertical)
      raccseg(clear, c, lo - len, c, hi + len, x[k], y[k], x[k + 1], y[k + 1], m, px, py);
    else
      raccseg(clear, lo - len, c, hi + len, c, x[k], y[k], x[k + 1], y[k + 1], m, px, py);
    float* along = vertical ? py : px;
    trireel(m, along);
    // The points found on one edge count as a single interval from the lowest to the highest, so
    // each edge adds at most one pair.
    if (m > 0 && along[m - 1] - along[0] > kMinBlocked) blocked.push_back(along[0]), blocked.push_back(along[m - 1]);
  }

  std::vector<float> cuts{lo, hi};
  // Bounds outside the chord are not needed as cuts, but their intervals remain in blocked and
  // still decide the probes.
  for (const float v : blocked)
    if (lo < v && v < hi) cuts.push_back(v);
  const int ncuts = static_cast<int>(cuts.size());
  trireel(ncuts, cuts.data());
  auto free_at = [&](float v) {
    for (std::size_t i = 0; i < blocked.size(); i += 2)
      if (blocked[i] <= v && v <= blocked[i + 1]) return false;
    return true;
  };
  auto emit = [&](float s, float e) {
    if (vertical) {
      put("raccprof", count, cap, xo, yo, c, s);
      put("raccprof", count, cap, xo, yo, c, e);
    } else {
      put("raccprof", count, cap, xo, yo, s, c);
      put("raccprof", count, cap, xo, yo, e, c);
    }
  };
  // Probes beyond the chord's ends tell nothing about it: without that, a
  // chord blocked from its start would give a run of zero length there.
  bool open = false;
  float start = 0, end = 0;
  // Between neighbouring cuts the state does not change, so probing beside each cut is enough. For
  // a chord 0 to 10 blocked from 4 to 6 the cuts are 0, 4, 6, 10: the probe 3.999 is free, 4.001
  // is blocked and emits 0 to 4, 6.001 opens a run at 6, and 9.999 extends it to 10.
  for (int j = 0; j < ncuts; ++j) {
    // Of cuts that nearly coincide only the last is probed.
    if (j + 1 < ncuts && cuts[j + 1] - cuts[j] < kCutMerge) continue;
    for (const float probe : {cuts[j] - kProbe, cuts[j] + kProbe}) {
      if (probe < lo || probe > hi) continue;
      if (free_at(probe)) {
        if (!open) open = true, start = cuts[j];
        end = cuts[j];
      } else if (open) {
        emit(start, end);
        open = false;
      }
    }
  }
  // A run reaching the chord's end meets no blocked probe and is closed here.
  if (open) emit(start, end);
}

// Chains the midpoints of n segments; the first n1 are ordered by x, the others by y, and the two
// groups are not mixed. Each chain is written as a kNoPoint entry followed by its points, and
// count includes these entries.
void profmil(const int& n, const int& n1, const float* px, const float* py, const float& step,
             const float& link, int& count, float* xo, float* yo, const int& capacity) {
  const int total = std::max(0, n), cap = capacity;
  const int split = std::clamp(n1, 0, total);
  const float reach = kReachSteps * step, limit = link;
  count = 0;
  std::vector<float> mx(total), my(total);
  for (int i = 0; i < total; ++i) {
    mx[i] = (px[2 * i] + px[2 * i + 1]) / 2;
    my[i] = (py[2 * i] + py[2 * i + 1]) / 2;
  }
  for (int group = 0; group < 2; ++group) {
    const float* key = group == 0 ? mx.data() : my.data();
    std::vector<int> order(group == 0 ? split : total - split);
    std::iota(order.begin(), order.end(), group == 0 ? 0 : split);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      // NaN keys go last, which keeps the ordering valid for the sort and for the binary search
      // below.
      const bool na = std::isnan(key[a]), nb = std::isnan(key[b]);
      return na != nb ? nb : (!na && key[a] < key[b]);
    });
    std::vector<float> keys(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) keys[i] = key[order[i]];
    std::vector<bool> used(order.size(), false);
    std::vector<int> chain;
    // Positions in chain, used and keys refer to the sorted order; order leads back to the
    // midpoint. A chain only grows forward, so it starts at the lowest key still unused.
    for (std::size_t s = 0; s < order.size(); ++s) {
      if (used[s]) continue;
      chain.assign(1, static_cast<int>(s));
      used[s] = true;
      for (;;) {
        const int cur = chain.back();
        const float k0 = keys[cur];
        // Candidates lie ahead in the sorted order, from k0 + 0.01 to k0 + reach.
        const auto from = std::lower_bound(keys.begin(), keys.end(), k0 + kMinAhead);
        int best = -1;
        float best_d = 0;
        for (auto it = from; it != keys.end() && *it <= k0 + reach; ++it) {
          const int j = static_cast<int>(it - keys.begin());
          if (used[j]) continue;
          const float d = std::fabs(mx[order[j]] - mx[order[cur]]) + std::fabs(my[order[j]] - my[order[cur]]);
          // A later candidate wins unless it is more than 0.01 farther: after 1.000 a distance of
          // 1.005 is taken and becomes the new measure.
          if (best < 0 || d <= best_d + kTieWithin) best = j, best_d = d;
        }
        if (best < 0 || !(best_d < limit)) break;
        if (chain.size() >= 2) {
          const int prev = chain[chain.size() - 2];
          const float ux = mx[order[cur]] - mx[order[prev]], uy = my[order[cur]] - my[order[prev]];
          const float vx = mx[order[best]] - mx[order[cur]], vy = my[order[best]] - my[order[cur]];
          const float norms = std::sqrt(ux * ux + uy * uy) * std::sqrt(vx * vx + vy * vy);
          // A cosine below 0.5 is a turn of more than 60 degrees. The rejected candidate stays
          // unused and can start or join a later chain. Coinciding midpoints have no direction and
          // pass.
          if (norms > 0 && (ux * vx + uy * vy) < kMinTurnCosine * norms) break;
        }
        chain.push_back(best);
        used[best] = true;
      }
      // A lone midpoint makes no line and is dropped.
      if (chain.size() < 2) continue;
      put("profmil", count, cap, xo, yo, kNoPoint, kNoPoint);
      for (const int j : chain) put("profmil", count, cap, xo, yo, mx[order[j]], my[order[j]]);
    }
  }
}

namespace {

// One sweep of balprof at the given step: the segments of the lines of
// constant x, then of the lines of constant y near them. False when they
// overflow the table.
bool sweep_segments(int n, const float* x, const float* y, const float box[4], float margin, float step,
                    std::vector<float>& sx, std::vector<float>& sy, int& n1) {
  sx.clear(), sy.clear();
  // An edge yields at most one cut, so n places suffice. It also blocks at most one interval, and
  // n - 1 intervals leave at most n free runs, or 2n points.
  std::vector<float> cx(std::max(n, 1)), cy(std::max(n, 1));
  std::vector<float> rx(2 * std::max(n, 1) + 4), ry(2 * std::max(n, 1) + 4);
  const int cut_cap = static_cast<int>(cx.size()), run_cap = static_cast<int>(rx.size());
  std::vector<float> bands;  // the y intervals of the first direction
  for (int axis = 1; axis <= 2; ++axis) {
    const float lo = axis == 1 ? box[0] : box[1], hi = axis == 1 ? box[2] : box[3];
    // The cutting lines extend 1 beyond the box, so their ends lie outside the contour.
    const float alo = axis == 1 ? box[1] - 1 : box[0] - 1, ahi = axis == 1 ? box[3] + 1 : box[2] + 1;
    // Lines run from lo + margin up to at most hi - margin: a width of 100 with margin 8 and step
    // 1 gives 84 + 1 = 85 lines. A box narrower than two margins gives none. The cap leaves room
    // for the added 1.
    const int lines = std::min(platform::saturating_int(std::floor((hi - lo - 2 * margin) / step)), INT_MAX - 1) + 1;
    for (int i = 0; i < lines; ++i) {
      const float pos = lo + margin + static_cast<float>(i) * step;
      // Bands are complete by now, since the first direction has finished. If it found no segment,
      // every line of the second is skipped.
      if (axis == 2) {
        int near = 0;
        tbande(static_cast<int>(bands.size() / 2), bands.data(), pos, step, near);
        if (near == 0) continue;
      }
      int m;
      coupprof(n, x, y, axis, pos, alo, ahi, m, cx.data(), cy.data(), cut_cap);
      float* along = axis == 1 ? cy.data() : cx.data();
      // Only after sorting do consecutive pairs of cuts enclose the inside of the contour.
      trireel(m, along);
      for (int k = 0; k + 1 < m; k += 2) {
        float ex1 = pos, ey1 = along[k], ex2 = pos, ey2 = along[k + 1];
        if (axis == 2) std::swap(ex1, ey1), std::swap(ex2, ey2);
        int r;
        raccprof(n, x, y, ex1, ey1, ex2, ey2, margin, step, r, rx.data(), ry.data(), run_cap);
        for (int q = 0; q + 1 < r; q += 2) {
          if (static_cast<int>(sx.size() / 2) >= kMaxSegments) return false;
          sx.push_back(rx[q]), sx.push_back(rx[q + 1]);
          sy.push_back(ry[q]), sy.push_back(ry[q + 1]);
          if (axis == 1) bands.push_back(std::fmin(ry[q], ry[q + 1])), bands.push_back(std::fmax(ry[q], ry[q + 1]));
        }
      }
    }
    // The number of segments so far is the split that profmil needs between its two groups.
    if (axis == 1) n1 = static_cast<int>(sx.size() / 2);
  }
  return true;
}

}  // namespace

// Fills xr and yr, each of size dim, with the chains and an end mark, and returns the step used.
// On flag 0 step, xr and yr are left untouched.
void balprof(const int& dim, const int& n, const float* x, const float* y, const float& margin,
             float& step, int& flag, float* xr, float* yr) {
  const int size = dim, np = std::max(0, n);
  const float f = margin;
  flag = 0;
  float box[4] = {1.0e7f, 1.0e7f, -1.0e7f, -1.0e7f};  // min x, min y, max x, max y
  for (int i = 0; i < np; ++i) {
    if (x[i] >= kAbsent) continue;
    box[0] = std::fmin(box[0], x[i]), box[1] = std::fmin(box[1], y[i]);
    box[2] = std::fmax(box[2], x[i]), box[3] = std::fmax(box[3], y[i]);
  }
  // Without a valid point the box keeps its inverted start values and fails this test.
  if (!(box[0] <= box[2]) || size < 1) return;
  const float side = std::fmax(box[2] - box[0], box[3] - box[1]);
  const float most = f / 4;
  // One hundredth of the longer side, held between 0.2 and 2, but at most a quarter of the margin.
  // Side 150 and margin 10 give 1.5.
  float s = std::fmin(std::fmax(std::fmin(0.01f * side, 2.0f), 0.2f), most);
  std::vector<float> sx, sy;
  int n1 = 0;
  for (;;) {
    // A margin of zero or less gives no positive step, with which the number of lines would have
    // no meaning.
    if (!(s > 0) || !std::isfinite(s)) return;
    if (sweep_segments(np, x, y, box, f, s, sx, sy, n1)) break;
    // At the largest step allowed a table overflow is final. From 1.5 with a maximum of 2.5 there
    // is exactly one more attempt.
    if (s >= most) return;
    s = std::fmin(s + 1.0f, most);
  }
  step = s;
  int count;
  // One place is held back for the end mark, so writing at index count stays within the arrays.
  // Midpoints are linked at less than three steps.
  profmil(static_cast<int>(sx.size() / 2), n1, sx.data(), sy.data(), s, 3.0f * s, count, xr, yr, size - 1);
  xr[count] = kEndOfList, yr[count] = kEndOfList;
  flag = 1;
}

}  // namespace kvl::machining
