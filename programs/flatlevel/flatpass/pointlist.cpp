/*
 * Stores loops as runs of points between break entries in one flat list, and finds, copies, joins
 * and measures them. The writers go through add(), so a full list ends the run through list_full
 * instead of growing. loops_of turns a list into index ranges, which cpbcl copies and tabbcl
 * extends with a turning sense for chbcl to look up. The ranges hold indices only, so they are
 * valid just as long as the list they came from is unchanged.
 */
#include "programs/flatlevel/flatpass/pointlist.h"

#include <algorithm>
#include <cmath>

#include "machining/geometry/geometry.h"
#include "machining/geometry/inside.h"
#include "programs/workfiles/stops.h"

namespace kvl::flatlevel {

namespace {

constexpr float kSenseTolerance = 0.2f;
constexpr int kFusedLoopPoints = 3;   // fusbcl: the first loop ends at a break after more points
// Lower than kBreakFrom, so an x of 95000 is a point to loops_of but is left out of the box by
// dimbox.
constexpr float kDimboxPenUp = 90000.0f;
constexpr float kFar = 1.0e7f;

}  // namespace

int PointList::points() const {
  return static_cast<int>(std::count_if(x.begin(), x.end(), [](float v) { return !is_break(v); }));
}

bool PointList::try_add(float px_, float py_) {
  if (size() >= kListCapacity) return false;
  x.push_back(px_), y.push_back(py_);
  return true;
}

void PointList::add(float px_, float py_) {
  if (!try_add(px_, py_)) list_full();
}

void PointList::append(const PointList& other) {
  for (int i = 0; i < other.size(); ++i) add(other.px(i), other.py(i));
}

void list_full() { workfiles::stop_run("nb > 20000 !"); }

std::vector<LoopRange> loops_of(const PointList& list) { return loops_of(list, 0, list.size()); }

// The range is clamped to the list, and a loop that straddles either limit is returned cut to the
// part inside. Break, point, point, break, point gives 1..2 and 4..4; adjacent breaks give no
// empty loop.
std::vector<LoopRange> loops_of(const PointList& list, int begin, int end) {
  std::vector<LoopRange> loops;
  int i = std::max(begin, 0);
  const int stop = std::min(end, list.size());
  while (i < stop) {
    if (!list.is_point(i)) {
      ++i;
      continue;
    }
    LoopRange r{i, i};
    while (r.last + 1 < stop && list.is_point(r.last + 1)) ++r.last;
    loops.push_back(r);
    i = r.last + 1;
  }
  return loops;
}

void cpbcl(const PointList& from, const LoopRange& loop, PointList& out) {
  for (int i = loop.first; i <= loop.last; ++i) out.add(from.px(i), from.py(i));
  out.add_break();
}

// Beyond B the distance is still taken to A: P (12, 0) against A (0, 0), B (10, 0) gives 12, not
// 2. Along a chain of segments B is measured as the start of the next one.
float foot_or_start_distance(float px, float py, float ax, float ay, float bx, float by) {
  const float a[3] = {ax, ay, 0.0f}, b[3] = {bx, by, 0.0f};
  int flag = 0;
  float fx = 0.0f, fy = 0.0f, fz = 0.0f;
  machining::projseg(flag, px, py, 0.0f, a, b, fx, fy, fz);
  float d = 0.0f;
  if (flag == 1)
    machining::dist3(px, py, 0.0f, fx, fy, 0.0f, d);
  else
    machining::dist3(px, py, 0.0f, ax, ay, 0.0f, d);
  return d;
}

float distbcl(const PointList& list, int first, const PointList& loop, float limit) {
  float best = kFar;
  // Four entries give end = 2, so indices 0 and 1 are walked; with two entries or fewer nothing
  // is, and kFar is returned.
  const int end = list.size() - 2;
  for (int i = std::max(first, 0); i < end; ++i) {
    if (!list.is_point(i)) continue;
    for (int k = 0; k + 1 < loop.size(); ++k) {
      // Both ends must be points, or a segment would bridge two loops across a break.
      if (!loop.is_point(k) || !loop.is_point(k + 1)) continue;
      best = std::min(best, foot_or_start_distance(list.px(i), list.py(i), loop.px(k), loop.py(k),
                                                   loop.px(k + 1), loop.py(k + 1)));
      // A result below the limit is therefore not necessarily the minimum; a closer point may
      // follow.
      if (best < limit) return best;
    }
  }
  return best;
}

void fusbcl(const PointList& pass, const PointList& ring, PointList& out) {
  out.clear();
  // This break also keeps `out` from being empty, so the size() - 1 lookups below have a valid
  // index. `out` must not be `pass` or `ring`, since it is cleared before they are read.
  out.add_break();
  int taken = 0;
  for (int i = 0; i < pass.size(); ++i) {
    if (!pass.is_point(i)) {
      // A break met after 3 points or fewer is swallowed: runs of 2 and 2 points become one loop
      // of 4, which ends at the next break.
      if (taken > kFusedLoopPoints) break;
      continue;
    }
    out.add(pass.px(i), pass.py(i));
    ++taken;
  }
  out.add_break();
  for (int i = 0; i < ring.size(); ++i) {
    if (ring.is_point(i))
      out.add(ring.px(i), ring.py(i));
    else if (out.is_point(out.size() - 1))
      out.add_break();
  }
  if (out.is_point(out.size() - 1)) out.add_break();
}

void tabbcl(const PointList& list, std::vector<LoopEntry>& table) {
  table.clear();
  for (const LoopRange& r : loops_of(list)) {
    float tol = kSenseTolerance;
    int sense = 1;
    machining::senscon(r.count(), list.x.data() + r.first, list.y.data() + r.first, tol, sense);
    table.push_back({r.first, r.last, sense});
  }
}

void chbcl(const std::vector<LoopEntry>& table, int index, int& sense, int& first, int& last) {
  // Both ends of a range are inclusive, so the index of a break matches no entry and falls through
  // to the defaults.
  for (const LoopEntry& e : table) {
    if (e.first <= index && index <= e.last) {
      sense = e.sense, first = e.first, last = e.last;
      return;
    }
  }
  sense = 1, first = -1, last = -1;
}

void cpoint(float x, float y, LastPoint& last) { last.x = x, last.y = y; }

void dimbox(const PointList& list, float& width, float& height) {
  float xmin = kBoxStart, xmax = -kBoxStart, ymin = kBoxStart, ymax = -kBoxStart;
  for (int i = 0; i < list.size(); ++i) {
    // The negated comparison leaves out a NaN x as well.
    if (!(list.px(i) < kDimboxPenUp)) continue;
    xmin = std::min(xmin, list.px(i)), xmax = std::max(xmax, list.px(i));
    ymin = std::min(ymin, list.py(i)), ymax = std::max(ymax, list.py(i));
  }
  width = xmax - xmin;
  height = ymax - ymin;
}

}  // namespace kvl::flatlevel
