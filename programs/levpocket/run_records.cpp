/*
 * Machines the pocket zones one at a time, in the order of the pass-order file. walk_pass_order
 * checks a record, read_zone fills the contour store, zone_kept may drop the zone, zone_sense and
 * choose_plunge settle direction and plunge point, and contour_parallel or scan_line_mode cuts the
 * result. The steps share run_state() (store, tool position cx/cy, counters) and lvp.done, whose
 * entries from 1 tell which contours of the current zone are finished. The store holds a single
 * zone, so each record must go through these steps before the next one is read.
 */
#include "programs/levpocket/run_records.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "machining/sweeps/rampe.h"
#include "machining/trace/outilres.h"
#include "platform/status.h"
#include "platform/text.h"
#include "platform/units.h"
#include "programs/levpocket/contour_tests.h"
#include "programs/levpocket/entrayon.h"
#include "programs/levpocket/liaison.h"
#include "programs/levpocket/lvpstate.h"
#include "programs/levpocket/run_contours.h"
#include "programs/levpocket/run_moves.h"
#include "programs/levpocket/run_state.h"
#include "programs/levpocket/scanline.h"
#include "programs/levpocket/stock_tests.h"
#include "programs/levpocket/usiniv.h"
#include "programs/roughing/choixper.h"
#include "programs/roughing/contour_tests.h"
#include "programs/roughing/ecrfirst.h"
#include "programs/roughing/entry_file.h"
#include "programs/workfiles/names.h"
#include "programs/workfiles/passorder.h"
#include "programs/workfiles/reader.h"
#include "programs/workfiles/stops.h"
#include "support/core/gcompt.h"

namespace kvl::levpocket {

namespace {

using workfiles::PassRecord;
using workfiles::stop_run;

constexpr float kFirstDepth = 0.5f;
constexpr float kHopLink = 0.02f;
constexpr float kBigger = 3.0f;  // a zone bigger than D by this is never skipped
constexpr float kV97Mode = 1.2f;
constexpr int kRayTries = 3;

float level_z(int level) { return run_state().levels.at(level); }

// Height from which a ramp or entry descends: the level above is already the floor of earlier
// cuts, while level 1 has none above it and starts C higher than its own Z.
float start_z(int level) {
  const RunState& s = run_state();
  return level == 1 ? level_z(1) + s.v.C : level_z(level - 1);
}

// With Z(1) = -2, C = 3 and T = 20, level 1 gives min(20, 1) = 1, and a ramp angle under 90 raises
// it to 4. From level 2 on, T plays no part.
float approach_height(int level) {
  const RunState& s = run_state();
  if (level >= 2) return level_z(level - 1) + s.v.C;
  float a = std::min(s.v.T, level_z(1) + s.v.C);
  if (s.v.A < 90.0f) a += s.v.C;
  return a;
}

// Written as a less-than test so that a NaN also counts as undefined.
bool defined(float x) { return x < kUndefinedBelow; }

// Reads and classifies the contour file; false when the record ends.
bool read_zone(const PassRecord& r) {
  RunState& s = run_state();
  char name[workfiles::kNameLength];
  if (workfiles::nompm(r.level, r.zone, platform::FText(name)) != platform::kOk) return false;
  ClassifyRules rules;
  rules.reverse = s.v.p22 == 2.0f && s.v.s == -1;
  rules.Fh = s.v.Fh;
  rules.F = s.v.F;
  rules.step = s.v.step;
  const std::string file = workfiles::tmp_path(platform::CFText(name).trimmed());
  const workfiles::Outcome o = load_contour_file(file, rules, s.store, lvp.zones, lvp.mark, false);
  if (!workfiles::settle(o)) return false;
  // Recorded before the ncont test, so a file that loads with no contours is still among the
  // consumed ones.
  s.consumed.push_back(file);
  if (s.store.ncont < 1) return false;
  ctlidx(s.store.ncont, s.store.end.data());
  // Clears entries 1 to kMaxContours for the new zone. Entry 0 is left alone because it carries
  // state from record to record within a group.
  std::fill(lvp.done + 1, lvp.done + kMaxContours + 1, 0);
  return true;
}

// The zone size test; false when the zone is skipped.
bool zone_kept() {
  RunState& s = run_state();
  const Store& st = s.store;
  int result = 0;
  float size = 0.0f, bx = 0.0f, by = 0.0f;
  levrough::boitctr(st.npts, st.x.data(), st.y.data(), 1, st.last(1), s.v.D / 2.0f, result, size, bx, by);
  // With D = 8, a size of 7.9 is dropped, 9 is kept only if zonproche finds no skipped centre
  // nearby, and 11 no longer depends on that test. A result of 1 drops the zone whatever its size.
  if (result != 1 && size >= s.v.D &&
      (size - s.v.D >= kBigger || zonproche(s.nskipped, s.skx.data(), s.sky.data(), bx, by) == 0))
    return true;
  // Every dropped zone adds its centre, including one dropped for being near another, so it can in
  // turn affect later zones. A full table only stops the recording.
  if (s.nskipped < kMaxSkipped) {
    s.skx[static_cast<std::size_t>(s.nskipped)] = bx;
    s.sky[static_cast<std::size_t>(s.nskipped)] = by;
    ++s.nskipped;
  }
  return false;
}

// Returns +1 or -1. The default is -1; contbrut can turn it to +1 only when s is 1. The v97 test
// runs last and so overrides that answer.
int zone_sense(float zlevel) {
  const RunState& s = run_state();
  const Store& st = s.store;
  const int n = static_cast<int>(s.sx.size());
  int e = -1;
  if (s.v.s == 1 && contbrut(n, s.sx.data(), s.sy.data(), s.sz.data(), st.npts, st.x.data(), st.y.data(),
                             st.end.data(), 1, zlevel, s.v.Fh, s.v.p22) == 0)
    e = 1;
  if (s.v.v97 && s.v.p22 < kV97Mode) {
    int near = 0, far = 0;
    entv97(n, s.sx.data(), s.sy.data(), st.npts, st.x.data(), st.y.data(), st.end.data(), s.v.Fs, near, far);
    // far is tested first and wins over near. For s = -1, e is still -1 here, so far leaves it at
    // -1 and near flips it to +1, the same results that s = 1 gets by assignment.
    if (far == 1) {
      if (s.v.s == 1) e = -1;
    } else if (near == 1) {
      if (s.v.s == 1)
        e = 1;
      else
        e = -e;
    }
  }
  return e;
}

struct Plunge {
  float x = kUndefined, y = kUndefined;
  int kind = 0;
  bool listed = false;
};

Plunge choose_plunge(const PassRecord& r, float zlevel) {
  RunState& s = run_state();
  const Store& st = s.store;
  Plunge p;
  // The flag of the last contour stands for the zone here, as it does in contour_parallel when
  // that chooses between entry and usiniv.
  const bool list = s.v.force == 1 || st.flag[static_cast<std::size_t>(st.ncont - 1)] == 1;
  bool chosen = false;
  if (s.nuser > 0) {
    // At level 1 the search is made at least 0.5 below the level: with Z = -5 and p19 = 0.2
    // choixper receives -5.5, with p19 = 2 it receives -7. Deeper levels use their own Z.
    const float d = r.level == 1 ? std::max(kFirstDepth, s.v.p19) : 0.0f;
    static int closed[kMaxStoreContours], kinds[kMaxStoreContours];
    // Both tables are static, so they keep their contents between calls and must be refilled each
    // time.
    std::fill(closed, closed + kMaxStoreContours, 1);
    std::fill(kinds, kinds + kMaxStoreContours, 0);
    int index = 0, kind = 0;
    levrough::choixper(0, st.npts, st.x.data(), st.y.data(), st.ncont, st.end.data(), closed, kinds, zlevel - d,
                       s.nuser, s.ux.data(), s.uy.data(), index, kind);
    // index counts from 1; any value outside 1 to nuser means no user point was taken, and the
    // drilled point gets its turn.
    if (index >= 1 && index <= s.nuser) {
      p.x = s.ux[static_cast<std::size_t>(index - 1)], p.y = s.uy[static_cast<std::size_t>(index - 1)];
      p.kind = kind;
      chosen = true;
    }
  }
  // Only vertical plunges fall back on the drilled point. With a ramp angle and no user point, P
  // stays undefined, which sends contour_parallel to the ramp when its other conditions hold.
  if (!chosen && s.v.A == 90.0f) {
    const workfiles::Point2 q = s.drilled[static_cast<std::size_t>(r.group)];
    if (defined(q.x) && defined(q.y)) p.x = q.x, p.y = q.y;
    p.kind = 0;
  }
  if (defined(p.x) && list) {
    list_line(p.x, p.y, zlevel, p.kind);
    p.listed = true;
  }
  return p;
}

// The ray entry with its retries; true once first.tmp holds the entry.
bool ray_entry(const PassRecord& r, Plunge& p, int sense, float zlevel) {
  RunState& s = run_state();
  const Store& st = s.store;
  // Try 0 uses P as chosen, try 1 the drilled point, try 2 the first point of contour 1. An
  // undefined substitute is passed over without touching P.
  for (int t = 0; t < kRayTries; ++t) {
    if (t > 0) {
      float nx = kUndefined, ny = kUndefined;
      if (t == 1) {
        const workfiles::Point2 q = s.drilled[static_cast<std::size_t>(r.group)];
        nx = q.x, ny = q.y;
      } else {
        nx = st.x[0], ny = st.y[0];
      }
      if (!defined(nx) || !defined(ny)) continue;
      // A new position needs its own list line, whereas a substitute equal to the current P keeps
      // the listed mark and adds no second line.
      if (nx != p.x || ny != p.y) p.listed = false;
      p.x = nx, p.y = ny, p.kind = 0;
    }
    if (entrayon(st, p.x, p.y, sense, zlevel)) {
      if (!p.listed) list_line(p.x, p.y, zlevel, p.kind);
      p.listed = true;
      lvp.done[1] = 1;
      return true;
    }
  }
  // Undefining P is the signal to contour_parallel that the ray entry failed and the ramp may be
  // tried.
  p.x = p.y = kUndefined;
  return false;
}

// The ramp along contour 1 from (x, y) into first.tmp.
void ramp_contour(const Store& st, int c, int sense, float x, float y, float ztop, float zlevel) {
  machining::rampe(sense, run_state().v.A, st.npts, st.x.data(), st.y.data(), st.first(c), st.last(c), x, y, ztop,
                   zlevel);
}

// Contour-parallel mode.
void contour_parallel(const PassRecord& r, Plunge& p, int e, float zlevel, float approach) {
  RunState& s = run_state();
  const Store& st = s.store;
  const int c = st.ncont;
  const int flag_c = st.flag[static_cast<std::size_t>(c - 1)];
  bool entry = false;
  // Must precede the ramp test, since a failed ray entry undefines P and so opens that branch
  // within the same call.
  if (defined(p.x) && s.v.force != 1 && (flag_c == 0 || c == 1)) entry = ray_entry(r, p, s.v.s * e, zlevel);
  if (!defined(p.x) && s.v.force != 1 && flag_c == 0) {
    // The ramp follows contour 1 but begins near the first flag-0 contour from 2 on; if there is
    // none, it begins at contour 1's own first point.
    int start = 1;
    for (int k = 2; k <= c; ++k)
      if (st.flag[static_cast<std::size_t>(k - 1)] == 0) {
        start = k;
        break;
      }
    const float sxp = st.x[static_cast<std::size_t>(st.first(start) - 1)];
    const float syp = st.y[static_cast<std::size_t>(st.first(start) - 1)];
    const int touch = toucheb(static_cast<int>(s.sx.size()), s.sx.data(), s.sy.data(), s.sz.data(), st.npts,
                              st.x.data(), st.y.data(), st.end.data(), zlevel, s.v.Rmax);
    // When the stock touches, s = 1 with e = 1 gives -1, and s = 1 with e = -1 gives +1.
    const int sense = touch == 0 ? s.v.s : -e * s.v.s;
    ramp_contour(st, 1, sense, sxp, syp, start_z(r.level), zlevel);
    // Keeps scan_contours from cutting contour 1 again, and lets contours that name it as parent
    // proceed.
    lvp.done[1] = 1;
    entry = true;
  }
  if (entry) cut_entry_file(zlevel, approach);
  if (flag_c == 1 || s.v.force == 1) {
    PocketZone z;
    z.unit = s.result_unit;
    z.angle = s.v.A;
    z.npts = st.npts;
    z.x = st.x.data();
    z.y = st.y.data();
    z.ncont = c;
    z.end = st.end.data();
    z.flag = st.flag.data();
    z.clearance = s.v.T;
    z.margin = s.v.C;
    z.zlevel = zlevel;
    z.step = s.v.step;
    z.approach = approach;
    z.px = p.x, z.py = p.y;
    z.zstart = start_z(r.level);
    z.groups = st.groups;
    z.half_width = s.v.H;
    z.entry_sense = e;
    z.sense = s.v.s;
    usiniv(z, s.cx, s.cy);
  }
  scan_contours(zlevel, approach);
}

}  // namespace

// Cuts the flag-0 contours, parents before children. A pass repeats only after a contour has been
// marked done, so the loop ends after a finite number of passes; a contour whose parent never gets
// done stays uncut.
void scan_contours(float zlevel, float approach) {
  RunState& s = run_state();
  const Store& st = s.store;
  const int c = st.ncont;
  for (bool again = true; again;) {
    again = false;
    bool passed = false;
    for (int k = 1; k <= c; ++k) {
      if (lvp.done[k] != 0 || st.flag[static_cast<std::size_t>(k - 1)] != 0) continue;
      const int first = st.first(k), last = st.last(k);
      // The z word of a contour's first point is a reference to another contour, not a height;
      // cutting takes place at zlevel. Parent 0 is accepted and looks at done[0].
      const int parent = named_contour(st.z[static_cast<std::size_t>(first - 1)], c);
      if (parent >= 0 && lvp.done[parent] == 0) {
        passed = true;
        continue;
      }
      // Marked before the petitzon test, so a contour dropped there still counts as done for its
      // children.
      lvp.done[k] = 1;
      if (s.v.leading && s.v.p27 == 2.0f &&
          petitzon(st.npts, st.x.data(), st.y.data(), st.z.data(), first, last, s.v.F) == 0) {
        again = true;
        break;
      }
      const float fx = st.x[static_cast<std::size_t>(first - 1)], fy = st.y[static_cast<std::size_t>(first - 1)];
      // A start within 0.02 of the tool gets no link; the point loop below reaches it with an
      // ordinary cut move.
      if (!defined(s.cx) || std::hypot(fx - s.cx, fy - s.cy) > kHopLink) link_to(fx, fy, zlevel, approach);
      for (int i = first; i <= last; ++i) {
        const float x = st.x[static_cast<std::size_t>(i - 1)], y = st.y[static_cast<std::size_t>(i - 1)];
        if (x != s.cx || y != s.cy) move(x, y, zlevel, kCut);
        const float zw = st.z[static_cast<std::size_t>(i - 1)];
        const int j = named_contour(zw, c);
        if (j > 1 && lvp.done[j] == 0 && st.flag[static_cast<std::size_t>(j - 1)] == 1) {
          // Marked at once, so a later point naming the same contour does not enter it twice.
          lvp.done[j] = 1;
          float dist = 0.0f, ex = 0.0f, ey = 0.0f;
          levrough::ecrfirst(1, s.v.s == 1 ? 0 : -1, st.npts, st.x.data(), st.y.data(), c, st.end.data(), j, x, y,
                             dist, ex, ey);
          levrough::EntryReader file;
          levrough::EntryRecord rec;
          while (file.next(rec)) {
            if (rec.x == s.cx && rec.y == s.cy) continue;
            // The entry path is never cut below the current level, even if a record lies deeper.
            move(rec.x, rec.y, std::max(rec.z, zlevel), kCut);
          }
          file.close(true);
          if (x != s.cx || y != s.cy) move(x, y, zlevel, kCut);
        }
      }
      // Something was cut after a contour had been passed over, so its parent may now be done. If
      // 2 names 3 as parent, the first pass skips 2 and cuts 3, and the restart then cuts 2.
      if (passed) {
        again = true;
        break;
      }
    }
  }
}

void walk_pass_order() {
  RunState& s = run_state();
  workfiles::RecordReader order;
  if (!order.open(workfiles::kPassOrderFile)) stop_run("optimiz.tmp ???");
  PassRecord r;
  workfiles::Next n;
  bool group_start = true;
  while ((n = order.next(r.level, r.zone, r.group)) == workfiles::Next::record) {
    // Tested before the record check, because the level of a group end is a marker and must not
    // index the level table.
    if (r.is_group_end()) {
      s.group_counter = 0;
      group_start = true;
      if (s.v.p46 == 1.0f && s.v.p22 != 2.0f) lvp.done[0] = 0;
      continue;
    }
    // Guards the later lookups: level_z indexes the level table by r.level, and the drilled table
    // is indexed by r.group, up to 1999.
    workfiles::require_pass_record(order.file(), order.record(), r, s.levels, kDrilledZones - 1);
    ++s.group_counter;
    lvp.link.pass_count = s.group_counter;
    if (s.v.p46 == 1.0f && s.v.p22 != 2.0f) ++lvp.done[0];
    ++s.progress;
    support::compteur(s.total, s.progress);
    const bool first_of_group = group_start;
    // Cleared before the skips below, so the mark belongs to the group's first record, whether or
    // not its zone is machined.
    group_start = false;
    const float approach = approach_height(r.level);
    if (!read_zone(r)) continue;
    if (!zone_kept()) continue;
    const float zlevel = level_z(r.level);
    const int e = zone_sense(zlevel);
    if (r.level != s.previous_level) lvp.link.level_start = 0;
    Plunge p = choose_plunge(r, zlevel);
    if (s.v.p22 != 2.0f) {
      contour_parallel(r, p, e, zlevel, approach);
    } else {
      ScanZone z{r.level, zlevel, approach, start_z(r.level), e, first_of_group};
      scan_line_mode(z, p.x, p.y, p.kind, p.listed);
    }
    // Reached only for machined zones; skipped ones do not count as a change of level.
    s.previous_level = r.level;
  }
  // The loop also ends on a read failure, which must stop the run rather than pass for the end of
  // the file.
  if (n == workfiles::Next::failed) stop_run(order.failure());
  (void)order.close();
}

}  // namespace kvl::levpocket
