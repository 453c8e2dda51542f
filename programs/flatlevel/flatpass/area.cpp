#include "programs/flatlevel/flatpass/area.h"

#include <algorithm>
#include <cmath>

#include "machining/geometry/thinning.h"
#include "platform/saturate.h"
#include "programs/flatlevel/flatpass/corners.h"
#include "programs/flatlevel/flatpass/heights.h"
#include "programs/flatlevel/flatpass/rings.h"
#include "programs/flatlevel/flatpass/sweep.h"
#include "programs/flatlevel/flatpass/walls.h"

namespace kvl::flatlevel {

namespace {

constexpr int kMinAreaPoints = 3;
constexpr int kOuterRecords = 5;          // the break after more records starts the inner loops
constexpr float kIslandHeight = 0.075f;   // inner loops: lower than Z + dz + 0.075
constexpr float kDeepBelow = 1.0f;        // an area more than this below its level
constexpr float kMinStockStep = 0.02f;
constexpr float kMinContact = 0.075f;
constexpr float kContactGrowth = 1.5f;
constexpr float kSame = 1.0e-6f;          // a point this near the last one is not written again
constexpr float kLinkLift = 0.1f;         // links at Z + dz + 0.1
constexpr float kLinkReach = 0.5f;        // radius max(parameter 20, o) + 0.5
constexpr float kLinkApart = 0.01f;
constexpr float kBoundaryThinning = 0.05f;
constexpr float kPlungeReach = 4.0f;      // a plunge point within 4 o of the boundary
constexpr float kPlungeStep = 0.01f;
constexpr float kPlungeMargin = 1.0f;     // no part farther than o + 1 from the boundary
constexpr float kNoPartBelow = -90000.0f;
constexpr float kAtOffset = 0.001f;       // a ring at o within this
constexpr float kFineRing = 0.01f;        // rings this near o thinned at 0.01
constexpr float kRingThinning = 0.05f;
constexpr float kFineThinning = 0.01f;
constexpr float kRingTop = 0.5f;          // a ring standing higher than Z + 0.5 ends the rings
constexpr float kLimitGrowth = 1.1f;      // corner loops: length limit f 1.1 when s < f
constexpr int kMinSweepPoints = 2;
constexpr float kSweepSpan = 2.0f;        // s <= 2 f
constexpr int kOrderedSweep = 5;          // more points: thinned and ordered
constexpr float kSweepThinning = 0.05f;
constexpr float kSweepTop = 0.5f;

struct Box {
  float xmin = kBoxStart, xmax = -kBoxStart, ymin = kBoxStart, ymax = -kBoxStart;
};

// The records written to the pass file.
class Writer {
 public:
  Writer(float z, std::vector<Record3>& out) : z_(z), out_(out) { out_.clear(); }

  void point(float x, float y) {
    if (is_break(x)) return brk();
    if (std::fabs(x - last_.x) <= kSame && std::fabs(y - last_.y) <= kSame) return;
    out_.push_back({x, y, z_});
    cpoint(x, y, last_);
  }
  void brk() {
    if (last_is_break()) return;
    out_.push_back({kBreak, kBreakY, kBreakThird});
    cpoint(kBreak, kBreakY, last_);
  }
  // The area keeps one break record.
  void only_break() {
    out_.assign({{kBreak, kBreakY, kBreakThird}});
    cpoint(kBreak, kBreakY, last_);
  }
  bool last_is_point() const { return !is_break(last_.x); }
  const LastPoint& last() const { return last_; }

 private:
  bool last_is_break() const { return last_.x == kBreak && last_.y == kBreakY; }

  float z_;
  std::vector<Record3>& out_;
  LastPoint last_;
};

void thin(const PointList& in, float tol, PointList& out) {
  const int n = in.size();
  std::vector<float> z(static_cast<std::size_t>(n), 0.0f);
  std::vector<float> xo(static_cast<std::size_t>(n) + 1), yo(xo.size()), zo(xo.size());
  int m = 0;
  machining::filtpts(tol, n, in.x.data(), in.y.data(), z.data(), m, xo.data(), yo.data(), zo.data());
  out.clear();
  for (int i = 0; i < m; ++i) out.add(xo[static_cast<std::size_t>(i)], yo[static_cast<std::size_t>(i)]);
}

// The index where the loop after the first `loops` loops starts (the list's
// size when there is none), and the index past the break after them.
int start_of_loop(const PointList& list, std::size_t loop) {
  const std::vector<LoopRange> all = loops_of(list);
  return loop < all.size() ? all[loop].first : list.size();
}
int end_of_loops(const PointList& list, int loops) {
  const std::vector<LoopRange> all = loops_of(list);
  if (loops <= 0 || all.empty()) return 0;
  const int last = all[static_cast<std::size_t>(std::min<std::size_t>(all.size(), static_cast<std::size_t>(loops)) - 1)].last;
  return std::min(last + 2, list.size());  // the loop and its break
}

// An inner loop that is no real island: a small low hole in the face.
bool removable_inner_loop(const PointList& loop, float o, float h) {
  float w = 0.0f, hgt = 0.0f;
  dimbox(loop, w, hgt);
  if (!(std::min(w, hgt) < 2.0f * o)) return false;
  float px = 0.0f, py = 0.0f, d = 0.0f;
  interior_point(loop, px, py, d);
  if (!(d < o)) return false;
  if (!(zpoint_at(px, py) < h)) return false;
  return tstmil(loop, h) == 0;
}

// The points of the pass file without the inner loops that are no islands.
void remove_inner_loops(const PointList& in, float o, float h, PointList& out, bool& islands) {
  out.clear();
  islands = false;
  bool inner = false;
  int loop_start = -1;  // index in `out` of the gathered inner loop's first point
  PointList loop;
  for (int i = 0; i < in.size(); ++i) {
    if (in.is_point(i)) {
      if (inner) {
        if (loop.empty()) loop_start = out.size();
        loop.add(in.px(i), in.py(i));
      }
      out.add(in.px(i), in.py(i));
      continue;
    }
    if (inner && !loop.empty()) {
      islands = true;
      if (removable_inner_loop(loop, o, h)) {
        out.x.resize(static_cast<std::size_t>(loop_start)), out.y.resize(static_cast<std::size_t>(loop_start));
        loop.clear();
        continue;  // the break before the loop stays
      }
      loop.clear();
    }
    if (!inner && i > kOuterRecords) inner = true;
    out.add_break();
  }
  if (inner && !loop.empty()) islands = true;
}

// The boundary walk of step 7.
void walk(const FlatSettings& run, float z, int c, const PointList& bl, int limit, int inner, Writer& w) {
  const float stand = z + run.lift + kContactMargin;
  const float link_h = z + run.lift + kLinkLift;
  const float link_r = std::max(run.p20, run.offset) + kLinkReach;
  bool link_due = false;
  PointList runs;
  for (int i = 0; i < limit; ++i) {
    const float x = bl.px(i), y = bl.py(i);
    if (!bl.is_point(i)) {
      w.brk();
      continue;
    }
    if (c == 0) {
      w.point(x, y);
      continue;
    }
    const bool loop_start = i == 0 || !bl.is_point(i - 1);
    if (loop_start && zpoint_at(x, y) <= stand) w.point(x, y);
    if (i + 1 >= limit || !bl.is_point(i + 1)) continue;
    const float x2 = bl.px(i + 1), y2 = bl.py(i + 1);
    int from_start = 0;
    bordlib(bl, inner, run.offset, x, y, x2, y2, z, run.lift, runs, from_start);
    if (runs.empty() || from_start == 0) {
      if (w.last_is_point()) w.brk();
      if (!runs.empty() || std::fabs(x2 - x) > kLinkApart || std::fabs(y2 - y) > kLinkApart) link_due = true;
    }
    for (int k = 0; k < runs.size(); ++k) {
      if (!runs.is_point(k)) {
        w.brk();
        link_due = true;
        continue;
      }
      const bool run_start = k == 0 || !runs.is_point(k - 1);
      if (run_start && link_due && k + 1 < runs.size()) {
        float lx = kBreak, ly = kBreak;
        lienpt(runs.px(k), runs.py(k), runs.px(k + 1), runs.py(k + 1), link_h, link_r, lx, ly);
        if (!is_break(lx)) w.point(lx, ly);
        link_due = false;
      }
      w.point(runs.px(k), runs.py(k));
    }
  }
}

void write_entry(float px, float py, float bx, float by, Writer& w) {
  w.brk();
  w.point(px, py);
  w.point(bx, by);
  w.brk();
}

// The entry of step 9.
void entry(const FlatSettings& run, float z, const Box& box, const PointList& boundary, Writer& w) {
  const float o = run.offset;
  if (!run.plunges.empty()) {
    int index = -1;
    float bx = kBreak, by = kBreak, d = 0.0f;
    perproche(boundary, run.plunges, index, bx, by, d);
    if (index >= 0 && d < kPlungeReach * o) {
      const PlungePoint& p = run.plunges[static_cast<std::size_t>(index)];
      std::vector<Sample> samples;
      projsegb_along(p.x, p.y, bx, by, kPlungeStep * d, samples);
      if (zmaxapp(samples, o + kPlungeMargin) < kNoPartBelow) return write_entry(p.x, p.y, bx, by, w);
    }
  }
  const float b[4] = {box.xmin, box.xmax, box.ymin, box.ymax};
  float ax = kBreak, ay = kBreak, bx = kBreak, by = kBreak;
  entrext(b, std::max(run.p20, o), z, boundary, ax, ay, bx, by);
  if (!is_break(ax)) write_entry(ax, ay, bx, by, w);
}

enum class Rings { done, final };

// The rings of step 10; `pass` ends as the last ring made.
Rings rings(FlatSettings& run, float z, int c, float e, PointList& boundary, PointList& pass, Writer& w) {
  const float s = run.step, o = run.offset, f = run.flat;
  const float first = c != 0 ? o : s;
  const float span = (e - first + s) / s;
  const int count = span > 0.0f ? platform::saturating_int(span) : 0;
  const float limit = s < f ? f * kLimitGrowth : s;
  float t0 = 0.0f;
  pass.clear();
  PointList ring, thinned, loop, fused;
  std::vector<LoopEntry> table;
  for (int r = 0; r < count; ++r) {
    const float t = first + static_cast<float>(r) * s;
    const bool merge = std::fabs(t - o) < kAtOffset && c == 2;
    decbcl_or_stop(merge, t - t0, boundary, ring);
    if (ring.points() == 0) break;
    thin(ring, std::fabs(t - o) < kFineRing ? kFineThinning : kRingThinning, thinned);
    if (std::fabs(t - o) < kAtOffset && tstpass(thinned, z + run.contact + run.lift) != 0) {
      w.only_break();
      return Rings::final;
    }
    w.brk();
    tabbcl(thinned, table);
    for (int i = 0; i < thinned.size(); ++i) {
      if (!thinned.is_point(i)) continue;
      if (zpoint_at(thinned.px(i), thinned.py(i)) > z + kRingTop) {
        w.only_break();
        return Rings::final;
      }
      break;
    }
    const CornerSettings corner{std::fabs(t - o), o, z, 1, limit, f, run.lift};
    for (int i = 0; i < thinned.size(); ++i) {
      w.point(thinned.px(i), thinned.py(i));
      if (i < 1 || i + 1 >= thinned.size() || table.empty() || merge || !thinned.is_point(i)) continue;
      int sense = 1, lf = 0, ll = 0;
      chbcl(table, i, sense, lf, ll);
      CornerSettings here = corner;
      here.sense = sense;
      const float p0[2] = {thinned.px(i - 1), thinned.py(i - 1)}, p1[2] = {thinned.px(i), thinned.py(i)};
      const float p2[2] = {thinned.px(i + 1), thinned.py(i + 1)};
      const float anchor[2] = {w.last().x, w.last().y};
      bclcoin(here, boundary, p0, p1, p2, anchor, loop);
      for (int k = 0; k < loop.size(); ++k) w.point(loop.px(k), loop.py(k));
    }
    pass = thinned;
    if (merge) {
      // The boundary becomes the ring at o: its first loop, then the rest.
      const std::vector<LoopRange> loops = loops_of(ring);
      PointList head, rest;
      if (!loops.empty()) cpbcl(ring, loops.front(), head);
      for (std::size_t k = 1; k < loops.size(); ++k) cpbcl(ring, loops[k], rest);
      fusbcl(head, rest, fused);
      boundary = fused;
      t0 = o;
    }
  }
  return Rings::done;
}

// The sweep of step 12.
void sweep(const FlatSettings& run, float z, const PointList& pass, const PointList& boundary, Writer& w) {
  const float s = run.step, o = run.offset, f = run.flat;
  if (pass.points() < kMinSweepPoints || boundary.points() < kMinSweepPoints) return;
  if (!(s <= kSweepSpan * f) || !(o <= s)) return;
  PointList passes, thinned, ordered, kept;
  int count = 0;
  float spacing = 0.0f;
  balpar(pass, boundary, f, passes, count, spacing);
  const PointList* sweep = &passes;
  if (passes.size() > kOrderedSweep && !run.verify) {
    thin(passes, kSweepThinning, thinned);
    ordbcl(f, thinned, ordered);
    sweep = &ordered;
  }
  PointList ended = *sweep;
  ended.add_break();
  fltbcl(ended, z + kSweepTop, kept);
  for (int i = 0; i < kept.size(); ++i) w.point(kept.px(i), kept.py(i));
}

}  // namespace

void area_loops(const std::vector<Record3>& input, float o, float h, PointList& list, bool& islands) {
  PointList read;
  for (const Record3& r : input) {
    if (r[0] > kPassBreakFrom || is_break(r[0]))
      read.add_break();
    else
      read.add(r[0], r[1]);
  }
  remove_inner_loops(read, o, h, list, islands);
}

void finish_area(FlatSettings& run, float level_z, const std::vector<Record3>& input, std::vector<Record3>& output) {
  const float z = level_z, dz = run.lift, o = run.offset;
  Writer w(z, output);
  Box box;
  int points = 0;
  for (const Record3& r : input) {
    if (r[0] > kPassBreakFrom || is_break(r[0])) continue;
    ++points;
    box.xmin = std::min(box.xmin, r[0]), box.xmax = std::max(box.xmax, r[0]);
    box.ymin = std::min(box.ymin, r[1]), box.ymax = std::max(box.ymax, r[1]);
  }
  if (points < kMinAreaPoints) return w.only_break();

  // Inner loops, and whether the area can be finished.
  PointList list;
  bool islands = false;
  area_loops(input, o, z + dz + kIslandHeight, list, islands);
  float cx = 0.0f, cy = 0.0f, clear = 0.0f;
  interior_point(list, cx, cy, clear);
  const float zc = zpoint_at(cx, cy);
  if (zc > z + run.contact + dz || (zc < z - kDeepBelow && !islands && run.p11 < kMinStockStep))
    return w.only_break();
  run.contact = std::max(kMinContact, std::min(run.contact, kContactGrowth * std::fabs(zc - z - dz)));

  // Loops from their walls.
  PointList turned, sorted;
  const PointList* loops = &list;  // the loop list, as its file gives it
  int c = 0;
  debbcl(list, z, dz, turned, c);
  int limit = turned.size();
  if (c == 1) {
    const float least = 2.0f * o + run.p58;
    if (!(box.xmax - box.xmin >= least || box.ymax - box.ymin >= least)) return w.only_break();
    PointList plain;
    int plain_c = 0, outer = 0, outer_end = 0, sorted_count = 0;
    debbcl(list, kBreak, dz, plain, plain_c);
    trbcl(plain, z, o, sorted, outer, outer_end, sorted_count);
    debbcl(sorted, z, dz, turned, c);
    limit = end_of_loops(turned, outer);
    loops = &sorted;
  }
  walk(run, z, c, turned, limit, start_of_loop(turned, 1), w);

  // The boundary the rings are offset from: the loop list in its own turning
  // (the walk's turning only sets the direction of the walk).
  PointList closed, boundary;
  int closed_c = 0;
  debbcl(*loops, kBreak, dz, closed, closed_c);
  const float e = std::min(box.xmax - box.xmin, box.ymax - box.ymin) * 0.5f + run.step;
  thin(closed, kBoundaryThinning, boundary);

  if (c != 1) entry(run, z, box, boundary, w);
  PointList pass;
  if (rings(run, z, c, e, boundary, pass, w) == Rings::final) return;
  w.brk();
  sweep(run, z, pass, boundary, w);
}

}  // namespace kvl::flatlevel
