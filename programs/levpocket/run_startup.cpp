/*
 * Prepares everything the pass-order walk relies on, filling run_state() and part of lvp. Tool
 * parameters come first, because the derived values (radii, C, ramp angle, tool number) are used
 * by all the later loading steps except the contact points. User points must be read before the
 * drilled points, since leading points are built from both and appended to the user table. Input
 * that is required but unreadable ends the run through stop_run, while optional input leaves an
 * empty or undefined value. prepare_pass_order comes last: it opens the result file, then checks
 * and counts the records to be machined.
 */
#include "programs/levpocket/run_startup.h"

#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "machining/partmodel/dimbase.h"
#include "machining/partmodel/toolframe.h"
#include "machining/toolfiles/outildat.h"
#include "machining/toolfiles/zsecu.h"
#include "machining/trace/chtexg.h"
#include "machining/trace/errtrace.h"
#include "machining/trace/fileunits.h"
#include "machining/trace/liunite.h"
#include "machining/trace/outilres.h"
#include "platform/text.h"
#include "platform/units.h"
#include "programs/levpocket/lvpstate.h"
#include "programs/levpocket/run_moves.h"
#include "programs/levpocket/run_state.h"
#include "programs/levpocket/stock_tests.h"
#include "programs/workfiles/passorder.h"
#include "programs/workfiles/reader.h"
#include "programs/workfiles/stops.h"
#include "support/core/gcompt.h"
#include "support/environment/expand.h"
#include "support/frames/reperes.h"

namespace kvl::levpocket {

namespace {

using platform::CFText;
using platform::FText;
using workfiles::stop_run;

constexpr int kFrameCalcul = 3;
constexpr int kFrameCad = 1;
constexpr float kStepShare = 1.9f;
constexpr int kV97Length = 20;
constexpr int kText69 = 69;

}  // namespace

void console_line(std::string_view text) {
  (void)platform::write_formatted(platform::kConsoleUnit, "(a)", platform::ftext(text));
}

// The returned view points into the caller's buffer, which must hold kNameWork characters and
// outlive the view; reusing the buffer changes the name.
std::string_view tool_file(int tool, std::string_view extension, char* buffer) {
  machining::nomoutil(tool, FText(buffer, machining::kNameWork), platform::ftext(extension));
  return CFText(buffer, machining::kNameWork).trimmed();
}

bool exists(std::string_view name) {
  int found = 0;
  machining::existf(platform::ftext(name), found);
  return found == 1;
}

void open_trace(std::string_view version) {
  machining::set_version_text(version);
  machining::errinit(0);
}

void read_tool_parameters() {
  RunState& s = run_state();
  machining::lioutil(s.rdata, &s.texts[0][0], kTextLength);
  // A zero first parameter is taken as no usable tool data, and nothing is derived from it.
  if (s.rdata[0] == 0.0f) stop_run("rdata(1) = 0");
  float display = 0.0f;
  machining::convunit(display);
  console_line("");
  // Replaces the whole Values object, so the display factor and the two switches must be set after
  // it, as must T, the step and the force option in later steps.
  s.v = derive_values(s.rdata);
  s.v.f = display == 0.0f ? 1.0f : display;
  s.v.leading = exists("?CFG/vupt.cnf");

  char text[kV97Length];
  int status = 0;
  support::expfic2(platform::ftext("$KVL_V97_METHOD"), FText(text, kV97Length), status);
  // A failed expansion counts as "off", and only the exact text "on" enables the method.
  const std::string_view value = status == 0 ? CFText(text, kV97Length).trimmed() : std::string_view("off");
  s.v.v97 = value == "on";
  if (s.v.v97) {
    console_line("$KVL_V97_METHOD = on");
    console_line("");
  } else {
    console_line("$KVL_V97_METHOD = off");
  }
}

void read_contact_points() {
  RunState& s = run_state();
  std::vector<workfiles::Point3> points;
  s.sx.clear(), s.sy.clear(), s.sz.clear();
  if (workfiles::read_contact_points(points)) {
    for (const auto& p : points) s.sx.push_back(p.x), s.sy.push_back(p.y), s.sz.push_back(p.z);
  } else {
    // One undefined point stands in for a missing file, so the stock tests receive a count of 1
    // and valid arrays instead of empty ones.
    s.sx.push_back(kUndefined), s.sy.push_back(kUndefined), s.sz.push_back(kUndefined);
  }
}

void load_part_model() {
  RunState& s = run_state();
  // Two free units: the bases open on free units of their own anyway.
  const int first = machining::iulibre();
  // The search starts past the first unit, so the two numbers differ even though neither has been
  // opened yet.
  const int second = platform::free_unit(first + 1);
  int flag = 0;
  machining::libase(first, second, flag);
  float safety = 0.0f;
  int iconf = 0;
  machining::lizsecu(machining::iulibre(), s.v.tool, safety, iconf);
  if (iconf != 1) stop_run("iconf !=1 lizsecu");
  // T is completed only here, because derive_values does not know the safety value;
  // approach_height and usiniv depend on it.
  s.v.T = s.v.p18 + safety;
  // The second argument is how far the widest radius exceeds R: parameters 3, 4 and 10 of 1, 6 and
  // 0.3 give 6.3 - 1.3 = 5, and a tool with parameter 4 of 0 gives 0.
  machining::inioutb(s.v.R, std::max(0.0f, s.v.Rmax - s.v.R), s.v.tool);
  lvp.link.clearance_bare = s.v.p18;
  lvp.link.zone_mode = 0;
}

void read_step() {
  RunState& s = run_state();
  workfiles::Opt02 opt;
  if (!workfiles::read_opt02(opt, 4)) stop_run("opt02 ???");
  // With Rmax = 6.3 the limit is 11.97, so a step of 15 is cut down to it. There is no lower
  // limit.
  s.v.step = std::min(opt.a4, kStepShare * s.v.Rmax);
  s.v.force = opt.i3;
}

void read_user_points() {
  RunState& s = run_state();
  float scale = 1.0f;
  machining::facunit(scale);
  int slot = kFrameCalcul, status = 0;
  char name[machining::kNameWork];
  // Copied into a string of its own because the same buffer receives the .per name further down.
  const std::string mul(tool_file(s.v.tool, ".mul", name));
  support::frame_select(slot, scale, platform::ftext(mul), status);

  s.nuser = 0;
  workfiles::TextReader per;
  if (per.open(tool_file(s.v.tool, ".per", name))) {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    workfiles::Next next;
    while ((next = per.line(x, y, z)) == workfiles::Next::record) {
      // Points past the limit are read but not stored, so the reader still goes through the rest
      // of the file and reports a failure there.
      if (s.nuser >= kMaxUserPoints) continue;
      const float in[3] = {x, y, z};
      float out[3] = {x, y, z};
      int st = 0;
      support::frame_point(kFrameCad, in, out, st);
      s.ux[static_cast<std::size_t>(s.nuser)] = out[0];
      s.uy[static_cast<std::size_t>(s.nuser)] = out[1];
      ++s.nuser;
    }
    (void)workfiles::settle(per.outcome());
  }
  // Freezes the count of points from the file; nuser may still grow when leading points are added.
  s.nread = s.nuser;

  // These are the two cases in which choose_plunge can define a point, and so the ones in which it
  // needs the list file.
  if (s.nuser > 0 || s.v.A == 90.0f) {
    s.list_unit = machining::iulibre();
    int error = 0;
    machining::opensq(s.list_unit, platform::ftext("$TMP/list.tmp"), -machining::kModeNew, error);
  }
}

// Stores each point before calling each. A repeated zone number overwrites the earlier point, yet
// each is called for both records. After a failure the points already stored remain in the table.
workfiles::Outcome load_drilled_points(std::span<workfiles::Point2> drilled,
                                      const std::function<void(float, float)>& each) {
  workfiles::RecordReader reader;
  if (!reader.open(workfiles::tmp_path("percage.tmp"))) return workfiles::Outcome::missing();
  int n = 0, i = 0, j = 0;
  float x = 0.0f, y = 0.0f, z = 0.0f;
  workfiles::Next next;
  while ((next = reader.next_finite(n, i, j, x, y, z)) == workfiles::Next::record) {
    if (n < 0) return reader.out_of_range("zone", n);
    // For the run's table of 2000 entries, zone 1999 is the last accepted and 2000 fails.
    if (n >= static_cast<int>(drilled.size())) return workfiles::Outcome::fail("nb > 2000");
    drilled[static_cast<std::size_t>(n)] = {x, y};
    each(x, y);
  }
  if (next == workfiles::Next::failed) return workfiles::Outcome::fail(reader.failure());
  (void)reader.close();
  return workfiles::Outcome::ok();
}

void read_levels_and_drilled_points() {
  RunState& s = run_state();
  if (!workfiles::read_levels(s.levels)) stop_run("level.tmp ???");
  // The table is indexed from 1, so count is the index of the last level; an empty table gives 0.
  s.lowest = s.levels.count >= 1 ? s.levels.at(s.levels.count) : 0.0f;

  const bool leading = s.v.leading && s.nread > 0;
  const float d = std::max(s.v.Rmax, s.v.C);
  const int nstock = static_cast<int>(s.sx.size());
  const workfiles::Outcome o = load_drilled_points(s.drilled, [&](float x, float y) {
    if (!leading) return;
    // Runs to nread, not nuser: the body appends to the same table, and newly made leading points
    // must not serve as user points.
    for (int u = 0; u < s.nread; ++u) {
      float lx = kUndefined, ly = kUndefined;
      ptattaq(d, nstock, s.sx.data(), s.sy.data(), s.ux[static_cast<std::size_t>(u)],
              s.uy[static_cast<std::size_t>(u)], x, y, lx, ly);
      // The negated test also rejects a NaN from ptattaq.
      if (!(lx < kUndefinedBelow)) continue;
      console_line("leading point created");
      (void)platform::write_list(platform::kConsoleUnit, "for x,y", lx, ly);
      // With a full table the point has been announced on the console but is not stored.
      if (s.nuser < kUserTable) {
        s.ux[static_cast<std::size_t>(s.nuser)] = lx;
        s.uy[static_cast<std::size_t>(s.nuser)] = ly;
        ++s.nuser;
      }
    }
  });
  if (!workfiles::settle(o)) stop_run("percage.tmp ???");
  if (leading) console_line("");

  char text[kTextLength];
  int length = 0;
  machining::txtg(kText69, FText(text), length);
  console_line(CFText(text).trimmed());
  console_line("");
  // No tool position is known yet, so scan_contours would link to a first start instead of
  // measuring a hop to it.
  s.cx = s.cy = kUndefined;
}

// Stops at the first bad record, leaving in total the count reached so far; a missing file leaves
// 0. Nothing in the run state is changed.
workfiles::Outcome count_pass_records(const workfiles::LevelTable& levels, int& total) {
  total = 0;
  workfiles::RecordReader order;
  if (!order.open(workfiles::kPassOrderFile)) return workfiles::Outcome::missing();
  workfiles::PassRecord r;
  workfiles::Next n;
  while ((n = order.next(r.level, r.zone, r.group)) == workfiles::Next::record) {
    // The group limit of 1999 matches the drilled table, which is later indexed by that number.
    if (workfiles::Outcome o = workfiles::check_pass_record(order.file(), order.record(), r, levels, kDrilledZones - 1);
        !o.is_done())
      return o;
    if (r.level < workfiles::kUncountedLevel) ++total;
  }
  if (n == workfiles::Next::failed) return workfiles::Outcome::fail(order.failure());
  (void)order.close();
  return workfiles::Outcome::ok();
}

void prepare_pass_order() {
  RunState& s = run_state();
  s.result_unit = machining::iulibre();
  machining::crfresn(s.result_unit, s.v.tool, 0, s.v.R);
  // Taken right after crfresn and before any toolpath is written, so it measures the header alone.
  s.header_bytes = result_bytes();
  // Comes before the count, so that the checks and the total apply to the file as trioptim leaves
  // it.
  if (s.v.p46 == 2.0f) workfiles::trioptim(s.levels, kDrilledZones - 1);
  // Entry 0 starts at 1 so that a contour naming parent 0 is not held back. With parameter 46 at 1
  // outside mode 2 it starts at 0, and walk_pass_order raises it for each record of a group.
  lvp.done[0] = (s.v.p46 != 1.0f || s.v.p22 == 2.0f) ? 1 : 0;

  if (!exists(workfiles::kPassOrderFile)) stop_run("optimiz.tmp ???");
  if (!workfiles::settle(count_pass_records(s.levels, s.total))) stop_run("optimiz.tmp ???");
  s.progress = 0;
  support::compteur(s.total, s.progress);
}

}  // namespace kvl::levpocket
