/*
 * Cuts a zone along parallel lines x = X and then enters the islands still to be cut.
 * scan_line_mode takes the contours from the run state's store, passbal turns the crossings found
 * by croisements into a list of runs, and the list is replayed as links and cuts. When no line
 * crosses the area, a ramp or ray entry is used instead, handed over through first.tmp. Progress
 * is kept in lvp.done, which this code only sets to 1: contour 1 must be marked before the islands
 * are entered, because an entry starts from a contour already done.
 */
#include "programs/levpocket/scanline.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "machining/sweeps/rampe.h"
#include "platform/status.h"
#include "platform/units.h"
#include "programs/levpocket/entrayon.h"
#include "programs/levpocket/lvpstate.h"
#include "programs/levpocket/run_moves.h"
#include "programs/levpocket/stock_tests.h"
#include "programs/roughing/entry_file.h"
#include "programs/workfiles/stops.h"

namespace kvl::levpocket {

namespace {

constexpr float kEntryShrink = 1.0f;
constexpr float kNoLine = std::numeric_limits<float>::infinity();  // ends a loop over lines
constexpr float kEntrySpacing = 2.0f;
// The least step of the hops of the scan-line entry: 0.1 S within 2 to 5.
constexpr float kEntryHopShare = 0.1f, kEntryHopLeast = 2.0f, kEntryHopMost = 5.0f;

// Points are numbered from 1 and the arrays from 0. A point number of 0 would wrap to a huge
// index.
float px_(const Store& st, int i) { return st.x[static_cast<std::size_t>(i - 1)]; }
float py_(const Store& st, int i) { return st.y[static_cast<std::size_t>(i - 1)]; }

// The band test of one segment (x, y1..y2).
bool stock_near(const PassInput& in, float x, float y1, float y2, float band) {
  const float lo = std::min(y1, y2), hi = std::max(y1, y2);
  const auto& X = *in.sx;
  const auto& Y = *in.sy;
  const auto& Z = *in.sz;
  for (std::size_t j = 0; j < X.size(); ++j) {
    // The negated comparisons also drop points whose x or z is not a number. A point exactly at
    // the level does not count as stock.
    if (!(X[j] < kUndefinedBelow) || !(Z[j] > in.zlevel)) continue;
    const float dx = X[j] - x;
    // Distance in y is zero beside the segment and counts from the nearer end beyond it. For x =
    // 5, y 0 to 30, the point (10, 35) gives dx = 5, dy = 5 and a distance of about 7.07, outside
    // a band of 5.5.
    const float dy = Y[j] < lo ? lo - Y[j] : (Y[j] > hi ? Y[j] - hi : 0.0f);
    if (std::hypot(dx, dy) <= band) return true;
  }
  return false;
}

bool any_real_stock(const PassInput& in) {
  for (float x : *in.sx)
    if (x < kUndefinedBelow) return true;
  return false;
}


// A ramp or entry pass in first.tmp written after a link to its first
// point: points above -99990 at their z with -1002, the others at the level
// with -1003, repeated x, y skipped.
void cut_ramp_file(float zlevel, float approach) {
  RunState& s = run_state();
  levrough::EntryReader file;
  levrough::EntryRecord r;
  bool first = true;
  while (file.next(r)) {
    const bool at_level = r.z <= levrough::kAtLevelBelow;
    const float z = at_level ? zlevel : r.z;
    if (first) {
      link_to(r.x, r.y, z, approach);
      first = false;
      continue;
    }
    if (r.x == s.cx && r.y == s.cy) continue;
    move(r.x, r.y, z, at_level ? kCut : kPlunge);
  }
  file.close(true);
}

int contour_of_box(const Store& st, float& xmin, float& xmax, float& ymin, float& ymax) {
  // An empty contour leaves the box inverted, with xmin above xmax, so the loops over lines that
  // start from it do not run.
  xmin = ymin = 1e30f;
  xmax = ymax = -1e30f;
  for (int i = st.first(1); i <= st.last(1); ++i) {
    xmin = std::min(xmin, px_(st, i)), xmax = std::max(xmax, px_(st, i));
    ymin = std::min(ymin, py_(st, i)), ymax = std::max(ymax, py_(st, i));
  }
  return st.last(1) - st.first(1) + 1;
}

// Ray entry of the scan-line mode.
bool ray_entry(const ScanZone& z, float px, float py, int kind, bool listed) {
  RunState& s = run_state();
  // The order matters: an undefined px must be ruled out before entrayon, which writes first.tmp
  // when it finds a ray.
  if (!(px < kUndefinedBelow) || !entrayon(s.store, px, py, s.v.s * z.e, z.zlevel)) return false;
  if (!listed) list_line(px, py, z.zlevel, kind);
  levrough::EntryReader file;
  levrough::EntryRecord c, p, r;
  // The first record is the point C on the contour and the second is P. The hop is tested from C
  // towards P, and the records after them lead back to C and round the contour.
  if (file.next(c) && file.next(p)) {
    const float step = hop_step(std::hypot(p.x - c.x, p.y - c.y));
    float lx = p.x, ly = p.y;
    if (landing_index(c.x, c.y, p.x, p.y, step, z.zlevel, lx, ly) < 0) lx = p.x, ly = p.y;
    link_to(lx, ly, z.zlevel, z.approach);
    move(p.x, p.y, z.zlevel, kCut);
    while (file.next(r)) {
      if (r.x == s.cx && r.y == s.cy) continue;
      // Raises the file's at-level mark to the level: -99999 with a level of -5 gives -5. No point
      // of the lap can go below the level.
      move(r.x, r.y, std::max(r.z, z.zlevel), kCut);
    }
  }
  file.close(true);
  return true;
}

// The scan-line entry into the islands not done (vertical plunges).
void scan_line_entry(const ScanZone& z) {
  RunState& s = run_state();
  const Store& st = s.store;
  const int c = st.ncont;
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  contour_of_box(st, xmin, xmax, ymin, ymax);
  xmin += kEntryShrink, xmax -= kEntryShrink;
  const auto undone = [&] {
    for (int k = 1; k <= c; ++k)
      if (lvp.done[k] == 0) return true;
    return false;
  };
  std::vector<Crossing> cr;
  // Lines stop as soon as no island is left. The conditional covers large coordinates: near 1e8 a
  // float cannot take a step of 2, so X would stay put and the loop would not end.
  for (float X = xmin; X <= xmax && undone(); X = X + kEntrySpacing > X ? X + kEntrySpacing : kNoLine) {
    croisements(st, X, cr);
    // Two crossings make a single pair, which cannot lead both to an island and away from it, and
    // an odd count cannot be paired.
    if (cr.size() <= 2 || cr.size() % 2 != 0) continue;
    for (std::size_t k = 0; k + 1 < cr.size(); k += 2) {
      const Crossing& a = cr[k];
      const Crossing& b = cr[k + 1];
      // A pair is used only from a done contour to one not done. With an outer contour 0..40 by
      // 0..30 and an island 10..20 square, X = 11 is the first line with four crossings: y = 0,
      // 10, 20, 30. The pair 0 to 10 enters the island; the pair 20 to 30 ends on contour 1,
      // already done, and is skipped.
      if (lvp.done[a.contour] == 0 || lvp.done[b.contour] != 0) continue;
      const float len = std::fabs(b.y - a.y);
      float lx = X, ly = a.y;
      if (s.lowest + s.v.S < z.zlevel) {
        // S = 30 gives a least step of 3, S = 10 is raised from 1 to 2, and S = 80 is lowered from
        // 8 to 5.
        const float least = std::min(kEntryHopMost, std::max(kEntryHopLeast, kEntryHopShare * s.v.S));
        const float step = hop_step(len, least);
        if (landing_index(X, a.y, X, b.y, step, z.zlevel, lx, ly) < 0) continue;
      }
      // Marked only once a landing is known, so a failed pair leaves the island open. Pairs
      // further up the same line may already start from this contour.
      lvp.done[b.contour] = 1;
      link_to(lx, ly, z.zlevel, z.approach);
      move(X, b.y, z.zlevel, kCut);
      // Round the contour from the point after the crossing back to it; a
      // closed contour's repeated first point is written once.
      const int first = st.first(b.contour), last = st.last(b.contour);
      const auto cut = [&](float x, float y) {
        if (x != s.cx || y != s.cy) move(x, y, z.zlevel, kCut);
      };
      // If the island's points are 5 to 9 and segment 5 is crossed, this cuts 6 to 9, the next
      // loop reaches 5, and the last cut returns to the crossing. On the closing segment b.index
      // equals last, so this loop is empty and the next one makes the whole lap.
      for (int i = std::min(b.index + 1, last + 1); i <= last; ++i) cut(px_(st, i), py_(st, i));
      for (int i = first; i <= b.index; ++i) cut(px_(st, i), py_(st, i));
      cut(X, b.y);
    }
  }
}

}  // namespace

void croisements(const Store& st, float X, std::vector<Crossing>& out) {
  out.clear();
  for (int c = 1; c <= st.ncont; ++c) {
    const int first = st.first(c), last = st.last(c);
    // A contour with fewer than two points has no segment to cross.
    if (last <= first) continue;
    const auto seg = [&](int i, int j) {
      const float ax = px_(st, i), bx = px_(st, j);
      // Treating a vertex on the line as above it gives a closed contour an even number of
      // crossings, which the pairing in the callers relies on. It also means ax and bx differ, so
      // the division below cannot be by zero.
      if ((ax < X && bx >= X) || (bx < X && ax >= X)) {
        const double t = (static_cast<double>(X) - ax) / (static_cast<double>(bx) - ax);
        const float y = static_cast<float>(py_(st, i) + t * (static_cast<double>(py_(st, j)) - py_(st, i)));
        out.push_back({y, c, i});
      }
    };
    for (int i = first; i < last; ++i) seg(i, i + 1);
    if (px_(st, first) != px_(st, last) || py_(st, first) != py_(st, last)) seg(last, first);
  }
  std::sort(out.begin(), out.end(), [](const Crossing& a, const Crossing& b) {
    if (a.y != b.y) return a.y < b.y;
    if (a.contour != b.contour) return a.contour < b.contour;
    return a.index < b.index;
  });
}

int passbal(const PassInput& in, const Store& st, std::vector<workfiles::Point2>& list) {
  list.clear();
  if (st.ncont < 1) return 2;
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  contour_of_box(st, xmin, xmax, ymin, ymax);
  const float p = in.step > 0.0f ? in.step : in.Rmax;
  const bool filter = in.zlevel > in.lowest + in.S && any_real_stock(in);
  // Half a spacing lets a point midway between two lines keep segments on both: with p = 10 and Fs
  // = 0.5 the band is 5.5, and a point at x = 10 is 5 from the lines at 5 and 15.
  const float band = p / 2.0f + in.Fs;
  bool segments = false;
  bool forward = true;
  std::vector<Crossing> cr;
  if (p > 0.0f) {
    // A step too small to move X on (huge coordinates) ends the lines.
    for (float X = xmin + p / 2.0f; X < xmax; X = X + p > X ? X + p : kNoLine) {
      croisements(st, X, cr);
      if (cr.empty() || cr.size() % 2 != 0) continue;
      bool any = false;
      const std::size_t pairs = cr.size() / 2;
      for (std::size_t q = 0; q < pairs; ++q) {
        // On a backward line the pairs are taken from the top down: with two pairs, k is 2 and
        // then 0. The ends are swapped only after the filter.
        const std::size_t k = forward ? 2 * q : 2 * (pairs - 1 - q);
        float y1 = cr[k].y, y2 = cr[k + 1].y;
        // Set before the filter, so that a result of 0 (all segments rejected) can be told from 2
        // (no line crossed the area).
        segments = true;
        if (filter && !stock_near(in, X, y1, y2, band)) continue;
        if (!forward) std::swap(y1, y2);
        list.push_back({X, y1});
        list.push_back({X, y2});
        list.push_back({kUndefined, kUndefined});
        any = true;
      }
      // The direction turns only after a line that gave a run. Skipped lines therefore do not
      // upset the alternation, and the next run starts on the side where the last one ended.
      if (any) forward = !forward;
    }
  }
  if (!list.empty()) return 1;
  return segments ? 0 : 2;
}

void scan_line_mode(const ScanZone& z, float px, float py, int kind, bool listed) {
  RunState& s = run_state();
  const Store& st = s.store;
  const int c = st.ncont;
  std::vector<workfiles::Point2> list;
  // The values are matched to the fields of PassInput by position and the first six are all
  // floats, so a changed order would compile without notice.
  PassInput in{s.lowest, z.zlevel, s.v.S, s.v.Fs, s.v.step, s.v.Rmax, &s.sx, &s.sy, &s.sz};
  const int r = passbal(in, st, list);
  // Set whatever passbal returned: scan_line_entry accepts a pair only from a done contour, and
  // contour 1 is where the first entry begins.
  lvp.done[1] = 1;
  if (s.v.p46 == 1.0f && z.first_of_group && static_cast<int>(s.starts.size()) < kMaxStarts) {
    // Taken before the zone's first link, so the count covers the result lines written ahead of
    // this zone, without the header.
    const long long records = (result_bytes() - s.header_bytes) / kResultLineBytes;
    s.starts.push_back({st.x[0], st.y[0], z.zlevel, records});
  }
  const bool ramps = s.v.A > 0.0f && s.v.A < 90.0f;
  if (r == 2) {
    if (ramps && !(s.nuser > 0 && px < kUndefinedBelow)) {
      // Level 1 has no level above it to descend from, so the ramp starts above the first level by
      // the larger of the two clearances.
      const float ztop = z.level == 1 ? s.levels.at(1) + std::max(s.v.C, s.rdata[10]) : z.zstart;
      machining::rampe(s.v.s, s.v.A, st.npts, st.x.data(), st.y.data(), 1, st.last(1), st.x[0], st.y[0], ztop,
                       z.zlevel);
      cut_ramp_file(z.zlevel, z.approach);
    } else {
      (void)ray_entry(z, px, py, kind, listed);
    }
  } else if (r == 1) {
    bool start = true;
    for (const auto& q : list) {
      // A break writes no move. It makes the next point a link, so the tool does not cut from the
      // end of one run to the start of the next.
      if (!(q.x < kUndefinedBelow)) {
        start = true;
        continue;
      }
      if (start) {
        link_to(q.x, q.y, z.zlevel, z.approach);
        start = false;
      } else {
        move(q.x, q.y, z.zlevel, kCut);
      }
    }
  }
  if (c > 1) {
    const int n = static_cast<int>(s.sx.size());
    // An island is marked done when contbrut gives 0. With parameter 22 at 2, that means each of
    // its points has near stock and the first near stock point found is no higher than the level
    // less S. For a level of 10 and S = 4 the limit is 6.
    for (int k = 2; k <= c; ++k)
      if (contbrut(n, s.sx.data(), s.sy.data(), s.sz.data(), st.npts, st.x.data(), st.y.data(), st.end.data(), k,
                   z.zlevel - s.v.S, s.v.Fh, s.v.p22) == 0)
        lvp.done[k] = 1;
    if (ramps) {
      for (int k = 2; k <= c; ++k) {
        if (lvp.done[k] != 0) continue;
        lvp.done[k] = 1;
        const int f = st.first(k);
        machining::rampe(s.v.s, s.v.A, st.npts, st.x.data(), st.y.data(), f, st.last(k),
                         st.x[static_cast<std::size_t>(f - 1)], st.y[static_cast<std::size_t>(f - 1)], z.zstart,
                         z.zlevel);
        cut_ramp_file(z.zlevel, z.approach);
      }
    } else {
      scan_line_entry(z);
    }
  }
}

}  // namespace kvl::levpocket
