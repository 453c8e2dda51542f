/*
 * Prepares everything the pass-order walk needs, leaving it in the run state and in lrrdr. The
 * tool parameters have to be read first, since the later steps take the tool number, radii, entry
 * angle and modes from the values derived there. The level table must be loaded before the pass
 * order is prepared, as sorting, regrouping and checking all use it. An input that is required but
 * absent stops the run at once, before any move is written.
 */
#include "programs/levrough/run_startup.h"

#include <algorithm>
#include <span>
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
#include "programs/levrough/lrrdr.h"
#include "programs/levrough/run_console.h"
#include "programs/levrough/run_state.h"
#include "programs/workfiles/stops.h"
#include "programs/workfiles/passorder.h"
#include "programs/workfiles/reader.h"
#include "support/core/gcompt.h"
#include "support/frames/reperes.h"

namespace kvl::levrough {

namespace {

using platform::CFText;
using platform::FText;

constexpr int kFrameCalcul = 3;
constexpr int kFrameCad = 1;
constexpr float kMode205StockExtra = 0.5f;   // mode 205: stock tolerance outer radius + 0.5
constexpr float kStockTolerance = 0.01f;
constexpr float kDefaultLevelStep = 5.0f;    // triz205 when p19 is below 0.001
constexpr float kSmallestLevelStep = 0.001f;
constexpr int kText69 = 69;

// The expanded name of one of the tool's files.
std::string tool_file(int tool, std::string_view extension) {
  char name[machining::kNameWork];
  machining::nomoutil(tool, FText(name), platform::ftext(extension));
  return std::string(CFText(name).trimmed());
}

bool exists(std::string_view name) {
  int found = 0;
  machining::existf(platform::ftext(name), found);
  return found == 1;
}

}  // namespace

workfiles::Outcome load_user_points(std::string_view name, float* ux, float* uy, int capacity, int& n) {
  // Cleared before the open, so an absent file leaves a count of 0.
  n = 0;
  workfiles::TextReader per;
  if (!per.open(name)) return workfiles::Outcome::missing();
  float x = 0.0f, y = 0.0f, z = 0.0f;
  workfiles::Next next;
  while ((next = per.line(x, y, z)) == workfiles::Next::record) {
    const float in[3] = {x, y, z};
    float out[3] = {x, y, z};
    int status = 0;
    support::frame_point(kFrameCad, in, out, status);
    // Lines beyond the capacity are still read, so an unreadable one among them is reported. With
    // room for 500, a file of 502 good lines gives n = 500.
    if (n < capacity) {
      ux[n] = out[0];
      uy[n] = out[1];
      ++n;
    }
  }
  return per.outcome();
}

void open_trace(std::string_view version) {
  // Taking the first four characters also works for a shorter text, since position 0 is valid even
  // in an empty one.
  if (version.substr(0, 4) == "toto") workfiles::stop_run("bad sccsid");
  machining::set_version_text(version);
  machining::errinit(0);
}

void read_tool_parameters() {
  RunState& s = run_state();
  machining::lioutil(s.rdata, &s.texts[0][0], kTextLength);
  // The message counts parameters from 1, so rdata(1) is element 0 here.
  if (s.rdata[0] == 0.0f) workfiles::stop_run("rdata(1)=0");
  float display = 0.0f;
  machining::convunit(display);
  console_line("   ");
  s.v = derive_values(s.rdata);
  // derive_values replaces the whole set of values, so the display factor has to be stored after
  // it. A factor of 0 becomes 1.
  s.v.display = display == 0.0f ? 1.0f : display;
  // In mode 205 stock.opt is not looked for and the option stays off.
  if (!s.v.mode205) {
    s.stock_opt = exists("$KVLZONE/stock.opt");
    if (s.stock_opt) console_line("     ");
  }
  // Copies for the linking and machining code, which works from lrrdr; they must follow
  // derive_values.
  lrrdr.tool_radius = s.v.tool_radius;
  lrrdr.mode205 = s.v.mode205 ? 1 : 0;
  lrrdr.link.zone_mode = s.v.zone_mode ? 1 : 0;
  lrrdr.link.clearance_bare = s.v.clearance_bare;
}

void read_contact_points() {
  RunState& s = run_state();
  std::vector<workfiles::Point3> points;
  // Without points the stock list is still assigned, as an empty one. For an outer radius of 10
  // the tolerance is 10.5 in mode 205 and 0.01 otherwise.
  if (!workfiles::read_contact_points(points)) points.clear();
  s.stock.assign(points, s.v.mode205 ? s.v.outer_radius + kMode205StockExtra : kStockTolerance);
}

void load_part_model() {
  RunState& s = run_state();
  const int unit = machining::iulibre();
  int flag = 0;
  machining::libase(unit, unit + 1, flag);
  float safety = 0.0f;
  int found = 0;
  machining::lizsecu(machining::iulibre(), s.v.tool, safety, found);
  if (found != 1) workfiles::stop_run("iconf=1 lizsecu");
  add_safety_height(s.v, safety);
  // The second argument is how far the outer radius exceeds the tool radius, never negative: 10
  // and 8 give 2, 8 and 10 give 0.
  machining::inioutb(s.v.tool_radius, std::max(s.v.outer_radius - s.v.tool_radius, 0.0f), s.v.tool);
}

void read_step_width() {
  RunState& s = run_state();
  workfiles::Opt02 opt;
  if (!workfiles::read_opt02(opt, 4)) workfiles::stop_run("opt02 ???");
  // Needs the outer radius, so the tool parameters must already be read.
  s.v.step = step_width(opt.a4, s.v.outer_radius);
}

void read_user_points() {
  RunState& s = run_state();
  float scale = 1.0f;
  machining::facunit(scale);
  int slot = kFrameCalcul, status = 0;
  const std::string mul = tool_file(s.v.tool, ".mul");
  // The frame has to be selected before the points are loaded, as each point is moved through it.
  support::frame_select(slot, scale, platform::ftext(mul), status);

  // A missing .per file is no error.
  (void)workfiles::settle(load_user_points(tool_file(s.v.tool, ".per"), s.ux, s.uy, kMaxUserPoints, s.nuser));

  // These are the two cases in which the closed contours can list a plunge point, so the count of
  // user points must be known by now.
  if (s.nuser > 0 || s.v.angle == 90.0f) {
    s.list_unit = machining::iulibre();
    int error = 0;
    machining::opensq(s.list_unit, platform::ftext("$TMP/list.tmp"), -machining::kModeNew, error);
  }
}

void read_levels_and_plunge_points() {
  RunState& s = run_state();
  if (!workfiles::read_levels(s.levels)) workfiles::stop_run("level.tmp ???");
  if (!workfiles::read_percage(std::span<workfiles::Point2>(s.plunge), "nb > 1000")) workfiles::stop_run("percage.tmp ???");
  char text[kTextLength];
  int length = 0;
  machining::txtg(kText69, FText(text), length);
  console_line(CFText(text).trimmed());
  console_line("  ");
}

void prepare_pass_order() {
  RunState& s = run_state();
  // Parameter 46 at 2 sorts the order; the regrouping for mode 205 below is held back in that
  // case, so at most one of the two is run.
  if (s.v.p46 == 2.0f) workfiles::trioptim(s.levels);
  // In zone mode moves go to the group's own file, opened during the walk, so no result file is
  // created.
  if (!s.v.zone_mode) {
    s.result_unit = machining::iulibre();
    machining::crfresn(s.result_unit, s.v.tool, 0, s.v.tool_radius);
  }
  s.cx = s.cy = kNone;
  lrrdr.link.pass_count = s.v.p46 == 1.0f ? 0 : 1;

  if (!exists(workfiles::kPassOrderFile)) workfiles::stop_run("optimiz.tmp ???");
  if (s.v.mode205 && s.v.p46 != 2.0f) {
    // A p19 of 0.0005 gives a step of 5, while 0.001 and above are used as they are.
    const float step = s.v.p19 < kSmallestLevelStep ? kDefaultLevelStep : s.v.p19;
    workfiles::triz205(platform::ftext(workfiles::kPassOrderFile), step, s.levels);
  }

  workfiles::RecordReader order;
  if (!order.open(workfiles::kPassOrderFile)) workfiles::stop_run("optimiz.tmp ???");
  workfiles::PassRecord r;
  workfiles::Next n;
  s.total = 0;
  // Reads the whole order once before machining, so a bad record near its end stops the run before
  // any cut. Records from kUncountedLevel up are checked but not added to the total.
  while ((n = order.next(r.level, r.zone, r.group)) == workfiles::Next::record) {
    workfiles::require_pass_record(order.file(), order.record(), r, s.levels);
    if (r.level < workfiles::kUncountedLevel) ++s.total;
  }
  if (n == workfiles::Next::failed) workfiles::stop_run(order.failure());
  (void)order.close();
  s.progress = 0;
  support::compteur(s.total, s.progress);
}

}  // namespace kvl::levrough
