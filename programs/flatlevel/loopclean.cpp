/*
 * Shortens loop lists in place: each function builds a new list and moves it over the one passed
 * in. Points are only dropped, not moved, by clean_loops and netbcl, so what is left keeps its
 * exact coordinates. clean_loops gathers one loop at a time as a ring without its closing point,
 * has clean_ring reduce it, and writes it back closed under its own break.
 */
#include "programs/flatlevel/loopclean.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "machining/geometry/thinning.h"

namespace kvl::flatlevel {

namespace {

struct P {
  float x = 0.0f;
  float y = 0.0f;
};

bool near(const P& a, const P& b) { return std::hypot(a.x - b.x, a.y - b.y) <= kSamePoint; }

// b is the tip of a spike: the loop turns back there with no width.
bool spike(const P& a, const P& b, const P& c) {
  // The cross product divided by the longer arm is the distance of the shorter arm's end from the
  // longer arm's line. For (1, 0), (3, 0), (1, 0.0001) it is 0.0002 against a limit of 0.001 * 2,
  // so (3, 0) is a tip.
  const float ux = b.x - a.x, uy = b.y - a.y;
  const float vx = c.x - b.x, vy = c.y - b.y;
  if (!(ux * vx + uy * vy < 0.0f)) return false;
  const float longer = std::max(std::hypot(ux, uy), std::hypot(vx, vy));
  return std::abs(ux * vy - uy * vx) <= kSpikeWidth * longer;
}

// Step a on one ring (its closing point not repeated).
void clean_ring(std::vector<P>& ring) {
  std::vector<P> st;
  st.reserve(ring.size());
  for (const P& p : ring) {
    if (!st.empty() && near(st.back(), p)) continue;
    st.push_back(p);
    // Dropping a tip gives the last point a new neighbour, so the test is repeated until nothing
    // turns back.
    while (st.size() >= 3 && spike(st[st.size() - 3], st[st.size() - 2], st.back())) {
      st.erase(st.end() - 2);
      if (near(st[st.size() - 2], st.back())) st.pop_back();
    }
  }
  // Where the ring's end meets its start.
  for (bool changed = true; changed && st.size() >= 2;) {
    changed = false;
    if (near(st.back(), st.front())) {
      st.pop_back();
      changed = true;
      continue;
    }
    // With two points left, both neighbours of a point are the same one and no spike can be told.
    if (st.size() < 3) break;
    if (spike(st[st.size() - 2], st.back(), st.front())) {
      st.pop_back();
      changed = true;
    } else if (spike(st.back(), st.front(), st[1])) {
      st.erase(st.begin());
      changed = true;
    }
  }
  ring = std::move(st);
}

bool narrow(const std::vector<P>& ring) {
  Box2 box;
  for (const P& p : ring) box.grow(p.x, p.y);
  return box.xmax - box.xmin < kNarrowBox || box.ymax - box.ymin < kNarrowBox;
}

}  // namespace

void thin_loops(LoopList& loops, float tolerance) {
  const int n = loops.count();
  if (n == 0) return;
  const std::vector<float> z(static_cast<std::size_t>(n), 0.0f);
  std::vector<float> xo(static_cast<std::size_t>(n) + 1), yo(xo.size()), zo(xo.size());
  int m = 0;
  machining::filtpts(tolerance, n, loops.x.data(), loops.y.data(), z.data(), m, xo.data(), yo.data(), zo.data());
  xo.resize(static_cast<std::size_t>(m));
  yo.resize(static_cast<std::size_t>(m));
  loops.x = std::move(xo);
  loops.y = std::move(yo);
}

void clean_loops(LoopList& loops) {
  LoopList out;
  std::vector<P> ring;
  float tag = kBreak;
  bool open = false;  // a loop is being gathered
  auto flush = [&] {
    if (!open) return;
    open = false;
    // A loop that arrives unclosed keeps its last point here and is closed on output all the same.
    if (ring.size() > 1 && ring.back().x == ring.front().x && ring.back().y == ring.front().y) ring.pop_back();
    clean_ring(ring);
    if (static_cast<int>(ring.size()) < kMinLoopPoints || narrow(ring)) return;
    out.push_break(tag);
    for (const P& p : ring) out.push(p.x, p.y);
    out.push(ring.front().x, ring.front().y);
  };
  for (std::size_t i = 0; i < loops.size(); ++i) {
    if (is_break(loops.x[i])) {
      flush();
      // Set after flush, which still needs the tag of the loop before.
      tag = loops.y[i];
      ring.clear();
      open = true;
      continue;
    }
    if (!open) {  // points before the first break make a loop of their own
      open = true;
      tag = kBreak;
      ring.clear();
    }
    ring.push_back({loops.x[i], loops.y[i]});
  }
  // The end break opens an empty ring, which is dropped here for having too few points; that is
  // why an end break is written anew.
  flush();
  if (!out.empty()) out.push(kBreak, kBreak);
  loops = std::move(out);
}

void netbcl(LoopList& loops) {
  LoopList out;
  for (std::size_t i = 0; i < loops.size(); ++i) {
    const float x = loops.x[i], y = loops.y[i];
    if (is_break(x)) {
      if (!out.empty() && is_break(out.x.back())) {  // the loop before had no point
        out.x.back() = x;
        out.y.back() = y;
      } else {
        out.push(x, y);
      }
      continue;
    }
    // The distance is taken to the last point kept, so tiny steps add up until one is far enough
    // to stay.
    if (!out.empty() && !is_break(out.x.back()) && std::hypot(x - out.x.back(), y - out.y.back()) < kNetDistance)
      continue;
    out.push(x, y);
  }
  loops = std::move(out);
}

}  // namespace kvl::flatlevel
