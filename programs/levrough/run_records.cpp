/*
 * Machines a roughing job by walking the pass order and turning each record into toolpath moves.
 * Every record is checked first, then either ends a group or loads one contour file into the run
 * state and cuts it in stages: small contours dropped, contour 1, open contours, closed contours.
 * The stages hand over through the done flags in lrrdr, so a contour finished early is left alone
 * later. The current point in the run state carries from one record to the next, as each link
 * starts from it. The start-up steps must have filled the level table, the plunge points and the
 * output unit before the walk begins.
 */
#include "programs/levrough/run_records.h"

#include <algorithm>
#include <string>
#include <vector>

#include "machining/geometry/inside.h"
#include "machining/sweeps/rampe.h"
#include "machining/trace/fileunits.h"
#include "machining/trace/outilres.h"
#include "platform/status.h"
#include "platform/text.h"
#include "programs/levrough/lrrdr.h"
#include "programs/levrough/run_console.h"
#include "programs/levrough/run_open.h"
#include "programs/levrough/run_state.h"
#include "programs/levrough/run_zone.h"
#include "programs/levrough/usiniv.h"
#include "programs/roughing/choixper.h"
#include "programs/roughing/contour_tests.h"
#include "programs/roughing/entry_file.h"
#include "programs/roughing/liaison.h"
#include "programs/roughing/nearest.h"
#include "programs/workfiles/stops.h"
#include "programs/workfiles/passorder.h"
#include "programs/workfiles/reader.h"
#include "support/core/gcompt.h"

namespace kvl::levrough {

namespace {

using workfiles::PassRecord;

// The plunge table starts filled with 99999, so a group that was never given a computed point
// fails the test x < 99990.
constexpr float kNoCurrent = 99990.0f;
constexpr float kFarEntry = 90000.0f;     // an entry point below this x was found
constexpr float kFar = 1000000.0f;        // start of the nearest search
constexpr float kSenseOffset = 0.2f;      // senscon
constexpr int kShortPoints = 5;           // open contours with fewer points after the first are short
constexpr const char* kTooManyResiduals = "nbres > 500 !";

float level_z(int level) { return run_state().levels.at(level); }

// The name comes back in a fixed-length, padded buffer, hence the trim; level 1 and zone 1 give
// pm1.1.
std::string contour_file_name(int level, int zone) {
  char name[workfiles::kNameLength];
  (void)workfiles::nompm(level, zone, platform::FText(name));
  return std::string(platform::CFText(name).trimmed());
}

// With stock.opt every record goes to group 1, so the zone file has to stay open across group
// ends.
void group_end() {
  RunState& s = run_state();
  if (s.v.p46 == 1.0f) lrrdr.link.pass_count = 0;
  if (s.v.zone_mode && !s.stock_opt) close_zone_group();
}

// With parameter 46 at 1, a group starting from 0 counts 2 after its level 1 record and 3 after
// the next level. Progress moves for every parameter value, and before any file is read, so
// skipped records advance the bar too.
void count_pass(int level) {
  RunState& s = run_state();
  if (s.v.p46 == 1.0f) {
    ++lrrdr.link.pass_count;
    if (level == 1) ++lrrdr.link.pass_count;
  }
  ++s.progress;
  support::compteur(s.total, s.progress);
}

// With levels at -1.2 and -3.7, margin 2 and clearance 50, level 1 gives min(50, 0.8) = 0.8, or
// 2.8 for an entry angle below 90. Level 2 gives -1.2 + 2 = 0.8, and in mode 205 -3.7 + 2 = -1.7.
float approach_height(int level) {
  const RunState& s = run_state();
  const RunValues& v = s.v;
  if (level > 1) return (v.mode205 ? level_z(level) : level_z(level - 1)) + v.margin;
  float a = std::min(v.clearance, level_z(1) + v.margin);
  if (v.angle < 90.0f) a += v.margin;
  return a;
}

// The start height of ramps.
float top_z(int level) {
  // Below level 1 the ramp starts no higher than the level above. With levels -1.2 and -3.7, a
  // margin of 2 gives -1.7, while a margin of 5 would give 1.3 and is held to -1.2.
  const RunValues& v = run_state().v;
  const float z = level_z(level);
  if (v.mode205 && v.p19 > 0.0f) return z + v.p19;
  if (level == 1) return z + v.margin;
  return std::min(level_z(level - 1), z + v.margin);
}

ClassifyRules classify_rules() {
  const RunValues& v = run_state().v;
  ClassifyRules r;
  r.closing_count = v.closing_count;
  r.stock_kinds = v.p27 == 3.0f;
  r.mode205 = v.mode205;
  r.box_difference = v.box_difference;
  r.small_difference = v.small_difference;
  r.limit_step = v.limit_step;
  return r;
}

// Contour 1 closed and every contour within 0.9 of half parameter 58 of its
// box centre: the record makes no moves.
bool all_within_p58() {
  // One contour that fails ends the search, so the record is machined in full. Later contours may
  // be open, as the closed test looks at contour 1 alone. Parameter 58 at 5 gives h = 2.5 and a
  // limit of 2.25.
  const RunState& s = run_state();
  const ContourSet& set = s.contours;
  if (set.closed[0] != 1) return false;
  const float h = s.v.p58 / 2.0f;
  for (int c = 1; c <= set.ncont; ++c) {
    int result = 0;
    float size = 0.0f, bx = 0.0f, by = 0.0f;
    boitctr(set.npts, set.x.data(), set.y.data(), set.first(c), set.last(c), h, result, size, bx, by);
    if (result != 1) return false;
  }
  return true;
}

// Contour numbers run from 1, while the arrays start at 0, hence the c - 1 and last(c) - 1. The
// done flags must have been cleared before this call.
void drop_small_contours() {
  RunState& s = run_state();
  const ContourSet& set = s.contours;
  for (int c = 1; c <= set.ncont; ++c) {
    const int points = set.last(c) - set.first(c) + 1;
    // A lone point is dropped without trace. An open contour of 2 to 5 points that passes the
    // other tests leaves its last point as a residual instead: 5 points give 4 < 5, 6 points give
    // 5 and stay a contour.
    if (points == 1) {
      lrrdr.done[c - 1] = 1;
    } else if (set.closed[c - 1] == 0 && set.kind[c - 1] == 0 && points - 1 < kShortPoints && !s.v.mode205 &&
               short_contour(set, c, s.v.small_difference)) {
      lrrdr.done[c - 1] = 1;
      if (!add_residual(lrrdr.residuals, set.x[set.last(c) - 1], set.y[set.last(c) - 1])) workfiles::stop_run(kTooManyResiduals);
    }
  }
}

// Returns the stay flag of liaison. At 1 the caller still has to write the move to the target;
// otherwise the link already ends there. Callers bring the current point up to date themselves.
int link_to(float tx, float ty, float level, float approach) {
  RunState& s = run_state();
  int stay = 0;
  liaison(s.unit(), s.cx, s.cy, tx, ty, s.v.clearance, s.v.margin, level, s.v.clearance, approach, kRapid, kPlunge,
          s.v.angle, lrrdr.link, stay);
  return stay;
}

// Moves written through here keep the current point in step with the file. Only x and y are
// remembered, not z.
void write_move(float x, float y, float z, int code) {
  RunState& s = run_state();
  machining::ecores(s.unit(), x, y, z, code);
  s.cx = x, s.cy = y;
}

// Contour 1 machined first (parameter 27 other than 3).
void machine_contour_1(int level, float approach) {
  RunState& s = run_state();
  const ContourSet& set = s.contours;
  const float zlevel = level_z(level);
  // Marked before cutting, so the closed-contour stage does not machine contour 1 a second time.
  lrrdr.done[0] = 1;
  if (set.closed[0] == 0) {
    if (link_to(set.x[0], set.y[0], zlevel, approach) == 1) write_move(set.x[0], set.y[0], zlevel, kCut);
    // When the link already reached the first point, no move was written here, so the current
    // point has to be set by hand before the loop goes on from point 2.
    s.cx = set.x[0], s.cy = set.y[0];
    for (int i = 2; i <= set.last(1); ++i) write_move(set.x[i - 1], set.y[i - 1], zlevel, kCut);
    return;
  }
  const int direction = s.v.traversal == 2 ? -1 : 1;
  machining::rampe(direction, s.v.angle, set.npts, set.x.data(), set.y.data(), 1, set.last(1), set.x[0], set.y[0],
                   top_z(level), zlevel);
  EntryReader file;
  EntryRecord r;
  // If rampe left no point, nothing is written and the current point stays where it was.
  if (file.next(r)) {
    // The link ends on the first ramp point; with the stay flag the loop
    // writes it. A record that repeats the point written last is left out.
    const bool pending_first = link_to(r.x, r.y, std::max(r.z, zlevel), approach) == 1;
    bool pending = pending_first;
    bool have_last = !pending_first;
    // The link stops at the higher of the ramp point and the level: with level -1.2, a point at
    // 0.5 gives 0.5 and one at -3 gives -1.2. The first comparison below needs this same z.
    float last_x = r.x, last_y = r.y, last_z = std::max(r.z, zlevel);
    if (have_last) s.cx = r.x, s.cy = r.y;
    for (;;) {
      if (pending)
        pending = false;
      else if (!file.next(r))
        break;
      // A z at or below kAtLevelBelow stands for the level itself. It is replaced before the
      // comparison with the last point, so repeats are recognised by the z really written.
      const bool at_level = r.z <= kAtLevelBelow;
      const float z = at_level ? zlevel : r.z;
      if (have_last && r.x == last_x && r.y == last_y && z == last_z) continue;
      write_move(r.x, r.y, z, at_level ? kCut : kPlunge);
      last_x = r.x, last_y = r.y, last_z = z;
      have_last = true;
    }
  }
  file.close(true);
}

// The unit stays at -1 when start-up did not open list.tmp, and then nothing is listed.
void list_plunge_point(float x, float y, float z, int kind) {
  const RunState& s = run_state();
  if (s.list_unit <= 0) return;
  if (workfiles::write_plunge_use(s.list_unit, {x, y, z, kind}) != platform::kOk) workfiles::stop_run("list.tmp: cannot be written");
}

bool any_undone() {
  const ContourSet& set = run_state().contours;
  for (int c = 1; c <= set.ncont; ++c)
    if (lrrdr.done[c - 1] == 0) return true;
  return false;
}

// The closed contours: entry point, then usiniv.
void machine_closed_contours(const PassRecord& r, float approach, bool open_cut) {
  // The entry point is settled in order: a user point, the group's computed point, then the
  // nearest closed contour once open ones were cut. If none applies, ex and ey keep kNoEntry and
  // usiniv is called with that.
  RunState& s = run_state();
  const ContourSet& set = s.contours;
  const RunValues& v = s.v;
  const float zlevel = level_z(r.level);
  float ex = kNoEntry, ey = kNoEntry;
  int found = 0;
  bool chosen = false;
  if (s.nuser > 0 && set.closed[0] == 1 && !open_cut) {
    int index = 0, kind = 0;
    choixper(v.mode205 ? 1 : 0, set.npts, set.x.data(), set.y.data(), set.ncont, set.end, set.closed, set.kind,
             zlevel, s.nuser, s.ux, s.uy, index, kind);
    if (index > 0) {
      // Set even when the chosen point gives no entry. That keeps the group's computed point from
      // taking its place, and ex stays at kNoEntry.
      chosen = true;
      if (kind != kPlungeNoEntry) {
        ex = s.ux[index - 1], ey = s.uy[index - 1];
        list_plunge_point(ex, ey, zlevel, kind);
      }
    }
  }
  if (v.angle == 90.0f && !chosen && set.closed[0] == 1 && !open_cut) {
    int sense = 0;
    // The sense is worked out for a single contour only; with several contours the computed point
    // is taken whatever the sense.
    if (set.ncont == 1) {
      float tol = kSenseOffset;
      machining::senscon(set.last(1), set.x.data(), set.y.data(), tol, sense);
    }
    const workfiles::Point2 p = s.plunge[static_cast<std::size_t>(r.group)];
    if ((set.ncont > 1 || sense == 1) && p.x < kNoCurrent) {
      ex = p.x, ey = p.y;
      list_plunge_point(ex, ey, zlevel, kPlungeNone);
    }
  }
  if (ex == kNoEntry && open_cut) {
    nearest_closed_point(s.cx, s.cy, ex, ey);
    // With no closed contour left the search returns 99999, which is not below 90000, so found
    // stays 0.
    found = ex < kFarEntry ? 1 : 0;
  }

  LevelZone in;
  in.unit = s.unit();
  in.angle = v.angle;
  in.npts = set.npts;
  in.x = set.x.data();
  in.y = set.y.data();
  in.ncont = set.ncont;
  in.end = set.end;
  in.clearance = v.clearance;
  in.margin = v.margin;
  in.link_clearance = v.clearance;
  in.approach = approach;
  in.zlevel = zlevel;
  in.step = v.step;
  in.ex = ex;
  in.ey = ey;
  in.ztop = top_z(r.level);
  in.small = v.small;
  in.nlim = s.limits.n();
  in.lx = s.limits.x.data();
  in.ly = s.limits.y.data();
  in.open_cut = open_cut ? 1 : 0;
  in.traversal = v.traversal;
  in.mode205 = v.mode205 ? 1 : 0;
  // Takes the first closed contour, numbered from 1: closed flags 0, 1, 1 give 2.
  if (v.mode205)
    for (int c = 1; c <= set.ncont && in.remembered == 0; ++c)
      if (set.closed[c - 1] == 1) in.remembered = c;
  usiniv(in, s.cx, s.cy, found);
}

void machine_record(const PassRecord& r) {
  RunState& s = run_state();
  const RunValues& v = s.v;
  const int group = s.stock_opt ? 1 : r.group;
  // The zone file is opened by the first record that finds none open, so it must come before any
  // move of that record.
  if (v.zone_mode && s.groups.unit <= 0) open_zone_group(group, level_z(r.level));
  count_pass(r.level);

  const std::string pm = contour_file_name(r.level, r.zone);
  std::vector<workfiles::Point2> limits;
  if (!workfiles::read_level_limits(r.level, limits)) {
    console_note("niv" + std::to_string(r.level) + ".tmp ??? " + pm + " skipped");
    return;
  }
  // The limits go in before the contour file is read, because the classification input is built
  // from them.
  s.limits.assign(limits);
  const float approach = approach_height(r.level);

  const ClassifyRules rules = classify_rules();
  ClassifyInput in{rules, s.limits, s.stock, v.zone_mode ? &s.groups.box[static_cast<std::size_t>(group)] : nullptr};
  const std::string file = workfiles::tmp_path(pm);
  const workfiles::Outcome o = load_contour_file(file, in, s.contours, lrrdr.mark, lrrdr.residuals, false);
  if (o.kind == workfiles::Outcome::absent) return;
  if (o.kind == workfiles::Outcome::failed) workfiles::stop_run(o.failure);
  // Queued before the checks for empty or small contours, so a file that yields no moves is still
  // deleted at the end.
  s.consumed.push_back(file);
  const ContourSet& set = s.contours;
  if (set.ncont == 0) {
    lrrdr.link.pass_count = std::max(lrrdr.link.pass_count - 1, 0);
    return;
  }
  ctlidx(set.npts, set.ncont, set.end);
  if (all_within_p58()) return;

  // The previous level starts at 0 and changes only for records that get this far, so a level
  // whose first record was skipped still clears the flag at its first machined one.
  if (r.level != s.previous_level) lrrdr.link.level_start = 0;
  s.previous_level = r.level;
  std::fill(lrrdr.done, lrrdr.done + kMaxContours, 0);
  drop_small_contours();

  // Contour 1 may just have been dropped or turned into a residual point, and then must not be
  // cut.
  if (v.p27 != 3.0f && lrrdr.done[0] == 0) machine_contour_1(r.level, approach);

  OpenCutting open;
  open.unit = s.unit();
  open.v = &s.v;
  open.set = &s.contours;
  open.limits = &s.limits;
  open.zlevel = level_z(r.level);
  open.approach = approach;
  // The result steers the closed stage: once open contours were cut, user and computed plunge
  // points are passed over for the nearest point.
  const bool open_cut = cut_open_contours(open, s.cx, s.cy);

  if (any_undone()) machine_closed_contours(r, approach, open_cut);
}

}  // namespace

void nearest_closed_point(float cx, float cy, float& ex, float& ey) {
  const ContourSet& set = run_state().contours;
  RunFoot best;
  best.d = kFar;
  best.x = best.y = kNone;
  for (int c = 1; c <= set.ncont; ++c) {
    // Finished and open contours are no place to enter, so they take no part. The best foot
    // carries over from contour to contour.
    if (lrrdr.done[c - 1] != 0 || set.closed[c - 1] == 0) continue;
    (void)nearest_on_run(cx, cy, set.x.data(), set.y.data(), set.first(c), set.last(c), best);
  }
  ex = best.x, ey = best.y;
}

void walk_pass_order() {
  RunState& s = run_state();
  workfiles::RecordReader order;
  if (!order.open(workfiles::kPassOrderFile)) workfiles::stop_run("optimiz.tmp ???");
  PassRecord r;
  workfiles::Next n;
  while ((n = order.next(r.level, r.zone, r.group)) == workfiles::Next::record) {
    // Level, zone and group serve as table indexes and in file names, so the check has to come
    // before the record is used.
    workfiles::require_pass_record(order.file(), order.record(), r, s.levels);
    if (r.is_group_end())
      group_end();
    else
      machine_record(r);
  }
  // The loop ends both at the end of the file and on a bad record; this tells them apart.
  if (n == workfiles::Next::failed) workfiles::stop_run(order.failure());
  (void)order.close();
}

}  // namespace kvl::levrough
