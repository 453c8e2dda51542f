/*
 * Cuts a plane area into parallel passes and puts finished loops into cutting order. balpar
 * measures the pass, repeats sweep_segments with a wider spacing until the segments fit, and hands
 * their flat coordinate arrays to profmil for chaining. ordbcl tests each loop against a growing
 * list of those already written, using a SegmentIndex over that list. The index holds a reference
 * to the list, so sync must run after an append and before the next test. tstbcl makes the same
 * test with an index built for one call.
 */
#include "programs/flatlevel/flatpass/sweep.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "machining/geometry/intersect.h"
#include "machining/geometry/sorting.h"
#include "machining/geometry/thinning.h"
#include "machining/sweeps/profiles.h"
#include "platform/saturate.h"
#include "platform/units.h"

namespace kvl::flatlevel {

namespace {

constexpr float kMinSpacing = 0.3f;
constexpr float kFirstG = 2.0f;
constexpr float kBoxShare = 0.001f;
constexpr float kCapShare = 0.25f;        // spacing at most 0.25 f
constexpr float kSpacingGrowth = 1.25f;
constexpr int kMaxRestarts = 10;
constexpr float kBandSpacings = 4.0f;     // y lines without segments: 4 spacings reach width - 2 f
constexpr float kLinkSpacings = 3.0f;
constexpr int kRunCapacity = 1000;        // raccprof's points for one chord
constexpr float kAlongMargin = 1.0f;      // the line's segment reaches 1 beyond the box
constexpr float kShortLoop = 5.0f;        // loops shorter than min(2 f, 5) become circles
constexpr float kCircleShare = 0.25f;
constexpr float kSameLoop = 0.01f;        // tstbcl: a largest distance above this
constexpr float kCircleTolerance = 0.1f;
constexpr float kFullTurn = 6.28f;
constexpr int kMinCirclePoints = 8;
constexpr int kMaxCirclePoints = 1000;
constexpr float kTwoPi = 6.28318531f;

// Starts inside out, so the first point sets both ends of each axis and any() stays false for a
// list holding nothing but breaks.
struct Box {
  float xmin = kBoxStart, xmax = -kBoxStart, ymin = kBoxStart, ymax = -kBoxStart;
  bool any() const { return xmin <= xmax; }
};

Box box_of(const PointList& list) {
  Box b;
  for (int i = 0; i < list.size(); ++i) {
    if (!list.is_point(i)) continue;
    b.xmin = std::min(b.xmin, list.px(i)), b.xmax = std::max(b.xmax, list.px(i));
    b.ymin = std::min(b.ymin, list.py(i)), b.ymax = std::max(b.ymax, list.py(i));
  }
  return b;
}

// The cap comes last and so wins over the minimum: a box 40 wide with f = 1 gives 0.04, raised to
// 0.3, then held to 0.25.
float box_spacing(float g, const Box& b, float f) {
  const float side = std::max(b.xmax - b.xmin, b.ymax - b.ymin);
  return std::min(std::max(kMinSpacing, std::min(g, kBoxShare * side)), kCapShare * f);
}

// The number of lines from lo + f to hi - f, `spacing` apart.
int line_count(float lo, float hi, float f, float spacing) {
  const float span = hi - lo - 2.0f * f;
  // The negated test also turns away a NaN span. A span of exactly 0 still gives one line; 0 to 40
  // with f = 2 and spacing 0.5 gives 36 / 0.5 + 1 = 73 lines, at 2 to 38.
  if (!(span >= 0.0f)) return 0;
  return platform::saturating_int(std::floor(span / spacing)) + 1;
}

// The segments of one sweep; false when there are more than 9998.
bool sweep_segments(const PointList& pass, const PointList& boundary, const Box& b, float f, float spacing,
                    std::vector<float>& sx, std::vector<float>& sy, int& n1) {
  // Each segment takes two neighbouring entries in sx and sy, its start and its end, which is why
  // sizes are halved below. n1 is the number of segments from the first direction, which come
  // first.
  sx.clear(), sy.clear();
  n1 = 0;
  const int np = pass.size(), nb = boundary.size();
  std::vector<float> cx(static_cast<std::size_t>(std::max(np, 1))), cy(cx.size());
  std::vector<float> rx(kRunCapacity), ry(kRunCapacity);
  const int cut_cap = static_cast<int>(cx.size());
  std::vector<float> bands;  // the y intervals of the first direction
  for (int axis = 1; axis <= 2; ++axis) {
    const float lo = axis == 1 ? b.xmin : b.ymin, hi = axis == 1 ? b.xmax : b.ymax;
    // The cutting line starts and ends outside the box, so a chord that reaches the box's edge is
    // still crossed at both ends.
    const float alo = (axis == 1 ? b.ymin : b.xmin) - kAlongMargin;
    const float ahi = (axis == 1 ? b.ymax : b.xmax) + kAlongMargin;
    const bool banded = axis == 2 && !sx.empty();
    // With f = 2 and spacing 0.3 the second direction is dropped for a box wider than 1.2 + 4 =
    // 5.2.
    if (axis == 2 && !banded && kBandSpacings * spacing < (b.xmax - b.xmin) - 2.0f * f) break;
    const int lines = line_count(lo, hi, f, spacing);
    for (int i = 0; i < lines; ++i) {
      // Worked out from the line number rather than added up, so rounding does not build up over
      // thousands of lines.
      const float pos = lo + f + static_cast<float>(i) * spacing;
      if (banded) {
        int near = 0;
        machining::tbande(static_cast<int>(bands.size() / 2), bands.data(), pos, spacing, near);
        if (near == 0) continue;
      }
      int m = 0;
      machining::coupprof(np, pass.x.data(), pass.y.data(), axis, pos, alo, ahi, m, cx.data(), cy.data(), cut_cap);
      float* along = axis == 1 ? cy.data() : cx.data();
      machining::trireel(m, along);
      // Sorted crossings alternate between entering and leaving, so 0-1, 2-3 and so on are chords.
      // A last crossing without a partner is dropped.
      for (int k = 0; k + 1 < m; k += 2) {
        float x1 = pos, y1 = along[k], x2 = pos, y2 = along[k + 1];
        // For axis 2 the line's position is a y and the crossings are x values, so both ends swap
        // their coordinates.
        if (axis == 2) std::swap(x1, y1), std::swap(x2, y2);
        int r = 0;
        machining::raccprof(nb, boundary.x.data(), boundary.y.data(), x1, y1, x2, y2, f, spacing, r, rx.data(),
                            ry.data(), kRunCapacity);
        for (int q = 0; q + 1 < r; q += 2) {
          // On this return sx and sy hold a partial sweep. The caller must not use it; the next
          // call clears them.
          if (static_cast<int>(sx.size() / 2) >= kMaxSweepSegments) return false;
          sx.push_back(rx[q]), sx.push_back(rx[q + 1]);
          sy.push_back(ry[q]), sy.push_back(ry[q + 1]);
          // The run may go either way along y, so the ends are ordered before they are stored as a
          // low and high pair.
          if (axis == 1) bands.push_back(std::min(ry[q], ry[q + 1])), bands.push_back(std::max(ry[q], ry[q + 1]));
        }
      }
    }
    if (axis == 1) n1 = static_cast<int>(sx.size() / 2);
  }
  return true;
}

void no_sweep() {
  (void)platform::write_list(platform::kConsoleUnit, "no sweep of the flat area: more than 9998 segments");
}

// r.last is itself a point of the loop, so the sum stops one short of it. A loop of one point has
// length 0.
float polyline_length(const PointList& list, const LoopRange& r) {
  float len = 0.0f;
  for (int i = r.first; i < r.last; ++i) len += std::hypot(list.px(i + 1) - list.px(i), list.py(i + 1) - list.py(i));
  return len;
}

// The segments of a list in a grid of square cells, for the tests of one
// loop against everything written before it.
class SegmentIndex {
 public:
  // The list must outlive the index and may only grow, since segments are known by their position
  // in it. The lower limit on the cell size keeps the division in cell_number away from 0.
  SegmentIndex(const PointList& list, float cell) : list_(list), cell_(std::max(cell, 0.01f)) { sync(); }

  // Takes in the segments of points appended to the list since.
  void sync() {
    // next_ stops at the last point, whose segment has no end yet. If a point is appended later,
    // that segment is taken in then.
    for (; next_ + 1 < list_.size(); ++next_) insert(next_);
  }

  // The segment starts (i, i + 1) of cells that the box touches, each once.
  template <typename F>
  void visit(float x0, float y0, float x1, float y1, F&& f) {
    // A new stamp marks all segments as unseen without clearing seen_. New entries are 0, which no
    // query uses, as stamps start at 1.
    ++stamp_;
    seen_.resize(static_cast<std::size_t>(list_.size()), 0);
    // A false from f ends the whole visit; a segment already offered counts as true and is passed
    // over.
    auto take = [&](int s) {
      if (seen_[static_cast<std::size_t>(s)] == stamp_) return true;
      seen_[static_cast<std::size_t>(s)] = stamp_;
      return f(s);
    };
    // Wide segments are offered whatever the box, and cells are coarser than the box, so f gets
    // candidates and must do the exact test itself.
    for (int s : wide_)
      if (!take(s)) return;
    const auto [c0, r0] = cell(x0, y0);
    const auto [c1, r1] = cell(x1, y1);
    // Multiplied as doubles, because two spans of far-off coordinates can exceed the integer
    // range.
    if (static_cast<double>(c1 - c0 + 1) * static_cast<double>(r1 - r0 + 1) > kMaxVisit) {
      for (int s = 0; s + 1 < list_.size(); ++s)
        if (list_.is_point(s) && list_.is_point(s + 1) && !take(s)) return;
      return;
    }
    for (std::int64_t c = c0; c <= c1; ++c)
      for (std::int64_t r = r0; r <= r1; ++r) {
        const auto it = cells_.find(key(c, r));
        if (it == cells_.end()) continue;
        for (int s : it->second)
          if (!take(s)) return;
      }
  }

 private:
  static constexpr double kMaxCells = 64.0;     // a longer segment is tested always
  static constexpr double kMaxVisit = 4096.0;   // a wider query walks the list

  // Far-off coordinates share the edge cells (a NaN the lowest), so that
  // every cell number converts and the cell spans stay in range.
  std::int64_t cell_number(float v) const {
    constexpr double kEdge = 1e15;
    const double c = std::floor(static_cast<double>(v) / cell_);
    return static_cast<std::int64_t>(c > kEdge ? kEdge : c >= -kEdge ? c : -kEdge);
  }
  std::pair<std::int64_t, std::int64_t> cell(float x, float y) const { return {cell_number(x), cell_number(y)}; }
  // Wrapping arithmetic: a far cell number must not overflow.
  static std::int64_t key(std::int64_t c, std::int64_t r) {
    // Two cells may share a key. That only adds candidates to a query and loses none.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(c) * 73856093ULL ^
                                     static_cast<std::uint64_t>(r) * 19349663ULL);
  }

  void insert(int i) {
    if (!list_.is_point(i) || !list_.is_point(i + 1)) return;
    const float x0 = std::min(list_.px(i), list_.px(i + 1)), x1 = std::max(list_.px(i), list_.px(i + 1));
    const float y0 = std::min(list_.py(i), list_.py(i + 1)), y1 = std::max(list_.py(i), list_.py(i + 1));
    const auto [c0, r0] = cell(x0, y0);
    const auto [c1, r1] = cell(x1, y1);
    // Counts the cells of the segment's box, not those it crosses: with cells of 2, a diagonal
    // from (0, 0) to (20, 20) counts 11 x 11 = 121 and is wide, while a level line of 20 counts
    // 11.
    if (static_cast<double>(c1 - c0 + 1) * static_cast<double>(r1 - r0 + 1) > kMaxCells) {
      wide_.push_back(i);
      return;
    }
    for (std::int64_t c = c0; c <= c1; ++c)
      for (std::int64_t r = r0; r <= r1; ++r) {
        std::vector<int>& v = cells_[key(c, r)];
        // Cells of one segment can meet under one key. Segments come in rising order, so a look at
        // the last entry is enough to avoid a double.
        if (v.empty() || v.back() != i) v.push_back(i);
      }
  }

  const PointList& list_;
  double cell_;
  std::unordered_map<std::int64_t, std::vector<int>> cells_;
  std::vector<int> wide_;
  std::vector<int> seen_;
  int stamp_ = 0;
  int next_ = 0;  // the first segment not yet indexed
};

// The index must be in step with the output. An empty output accepts any loop, so the first one
// written always passes.
int tstbcl_indexed(const PointList& output, SegmentIndex& index, const PointList& loop, float width) {
  if (output.empty()) return 0;
  // A crossing with the output.
  for (int i = 0; i + 1 < loop.size(); ++i) {
    if (!loop.is_point(i) || !loop.is_point(i + 1)) continue;
    const float x1 = loop.px(i), y1 = loop.py(i), x2 = loop.px(i + 1), y2 = loop.py(i + 1);
    bool crossed = false;
    index.visit(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), [&](int s) {
      int flag = 0;
      float xi = 0.0f, yi = 0.0f;
      machining::intseg(flag, x1, y1, x2, y2, output.px(s), output.py(s), output.px(s + 1), output.py(s + 1), xi, yi);
      crossed = flag == 1;
      return !crossed;
    });
    if (crossed) return 1;
  }
  // Every point within `width` of the output.
  float largest = 0.0f;
  bool any = false;
  for (int i = 0; i < loop.size(); ++i) {
    if (!loop.is_point(i)) continue;
    const float px = loop.px(i), py = loop.py(i);
    // Starting at `width` with a <= test below lets a point at exactly that distance count as
    // within.
    float nearest = width;
    bool within = false;
    index.visit(px - width, py - width, px + width, py + width, [&](int s) {
      const float d =
          foot_or_start_distance(px, py, output.px(s), output.py(s), output.px(s + 1), output.py(s + 1));
      // The segment's far end is measured on its own and the smaller distance taken.
      const float e = std::hypot(px - output.px(s + 1), py - output.py(s + 1));
      const float dm = std::min(d, e);
      if (dm <= nearest) nearest = dm, within = true;
      return true;
    });
    // One point out of reach is enough to keep the loop, so the remaining points need no test.
    if (!within) return 0;
    largest = std::max(largest, nearest);
    any = true;
  }
  // A loop running 1 beside the output with width 2 gives 1; one lying on it to within 0.01 gives
  // 0 here.
  return any && largest > kSameLoop ? 1 : 0;
}

}  // namespace

void cercle(float cx, float cy, float r, PointList& circle) {
  circle.clear();
  if (!(r > 0.0f)) return;
  // The step keeps the chord within 0.1 of the arc. Below r = 0.05 the argument would pass -1; for
  // a very large r it rounds to 1 and the step to 0, and the lower limit on the step then keeps
  // the loop finite.
  const float arg = std::clamp(1.0f - kCircleTolerance / r, -1.0f, 1.0f);
  float step = 2.0f * std::acos(arg);
  step = std::clamp(step, kFullTurn / static_cast<float>(kMaxCirclePoints), kTwoPi / static_cast<float>(kMinCirclePoints));
  for (int k = 0;; ++k) {
    const float a = static_cast<float>(k) * step;
    // The limit lies just under a full turn: with 8 steps, k = 8 gives 6.2832 and stops, so the
    // first point is not added twice before the closing one.
    if (a > kFullTurn) break;
    circle.add(cx + r * std::cos(a), cy + r * std::sin(a));
  }
  circle.add(circle.px(0), circle.py(0));
}

int tstbcl(const PointList& output, const PointList& loop, float width) {
  SegmentIndex index(output, width);
  return tstbcl_indexed(output, index, loop, width);
}

void ordbcl(float f, const PointList& loops, PointList& out) {
  out.clear();
  const std::vector<LoopRange> all = loops_of(loops);
  const int n = static_cast<int>(all.size());
  std::vector<PointList> items(static_cast<std::size_t>(n));
  // The loop numbers are kept as floats so that trishe2 can carry them along with the lengths.
  std::vector<float> lengths(static_cast<std::size_t>(n)), order(static_cast<std::size_t>(n));
  const float shortest = std::min(2.0f * f, kShortLoop);
  for (int k = 0; k < n; ++k) {
    const LoopRange& r = all[static_cast<std::size_t>(k)];
    const float len = polyline_length(loops, r);
    lengths[static_cast<std::size_t>(k)] = len;
    order[static_cast<std::size_t>(k)] = static_cast<float>(k);
    PointList& item = items[static_cast<std::size_t>(k)];
    if (len < shortest) {
      // For a loop of two points this is the second: (30, 30), (31, 30) with f = 2 gives a circle
      // of radius 0.5 round (31, 30).
      const int mid = r.first + r.count() / 2;
      cercle(loops.px(mid), loops.py(mid), kCircleShare * f, item);
    } else {
      for (int i = r.first; i <= r.last; ++i) item.add(loops.px(i), loops.py(i));
    }
  }
  // A circle is ranked by the length of the loop it replaced, not by its own.
  machining::trishe2(n, lengths.data(), order.data());

  // The output grows while it is tested: the index covers what was written
  // before each loop.
  PointList written;
  SegmentIndex index(written, f);
  for (int k = n - 1; k >= 0; --k) {
    const PointList& item = items[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])];
    if (item.empty()) continue;
    index.sync();
    if (tstbcl_indexed(written, index, item, f) != 0) continue;
    PointList both;
    for (int i = 0; i < item.size(); ++i) both.add(item.px(i), item.py(i));
    // Starts one before the end so that the turning point is not doubled: n points become 2n - 1.
    for (int i = item.size() - 2; i >= 0; --i) both.add(item.px(i), item.py(i));
    out.add_break();
    out.append(both);
    written.append(both);
    // The break keeps the index from seeing a segment between the end of this loop and the start
    // of the next.
    written.add_break();
  }
  out.add_break();
}

void balpar(const PointList& pass, const PointList& boundary, float f, PointList& passes, int& count,
            float& spacing) {
  passes.clear();
  count = 0;
  spacing = 0.0f;
  const Box b = box_of(pass);
  // The results are already reset, so an area without points or with f not above 0 returns count 0
  // and spacing 0.
  if (!b.any() || !(f > 0.0f)) return;
  float g = kFirstG;
  float sp = box_spacing(g, b, f);
  std::vector<float> sx, sy;
  int n1 = 0;
  for (int restarts = 0;; ++restarts) {
    if (!(sp > 0.0f)) return;
    if (sweep_segments(pass, boundary, b, f, sp, sx, sy, n1)) break;
    if (restarts >= kMaxRestarts) return no_sweep();
    g += 1.0f;
    float wider = box_spacing(g, b, f);
    // For a 40000 square with f = 2 the spacing goes 0.5, 0.625, 0.78 and on to 1.91, then is held
    // at 2. The next try cannot widen it, so the sweep ends there, before the restart limit.
    if (!(wider > sp)) wider = std::min(sp * kSpacingGrowth, f);
    if (!(wider > sp)) return no_sweep();
    sp = wider;
  }
  spacing = sp;
  std::vector<float> xo(kListCapacity), yo(kListCapacity);
  int m = 0;
  // n1 tells profmil where the second direction's segments begin.
  machining::profmil(static_cast<int>(sx.size() / 2), n1, sx.data(), sy.data(), sp, kLinkSpacings * sp, m, xo.data(),
                     yo.data(), kListCapacity);
  for (int i = 0; i < m; ++i) passes.add(xo[static_cast<std::size_t>(i)], yo[static_cast<std::size_t>(i)]);
  // The count includes the break entries, not just the points.
  count = m;
}

}  // namespace kvl::flatlevel
