/*
 * Joins the toolpaths of the zone files into one result file by repeated choice of the next piece
 * of work. The outer loop picks a zone, which is either copied whole or loaded and cut pass by
 * pass; an inner loop picks the passes. The current point is carried through both, so each choice
 * and link starts where the last move ended, and the stock map is lowered as passes are written.
 * Failures travel back as an Outcome, and only the outermost call passes it to settle.
 */
#include "programs/levrough/zonemerge/fuszones.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "machining/geometry/geometry.h"
#include "machining/toolfiles/outildat.h"
#include "machining/trace/chtexg.h"
#include "machining/trace/errtrace.h"
#include "machining/trace/fileunits.h"
#include "machining/trace/outilres.h"
#include "platform/status.h"
#include "platform/units.h"
#include "programs/levrough/lrrdr.h"
#include "programs/levrough/run_console.h"
#include "programs/levrough/zonemerge/passes.h"
#include "programs/levrough/zonemerge/zonefile.h"
#include "programs/levrough/zonemerge/zones.h"
#include "programs/roughing/nearest.h"
#include "programs/workfiles/names.h"
#include "support/core/gcompt.h"
#include "support/fb/fbname.h"

namespace kvl::levrough {

namespace {

using workfiles::Outcome;

constexpr const char* kNoLevel = "i0 = 0";
constexpr const char* kNoParameters = "rdata(1)=0";
constexpr int kTitleText = 42;
constexpr const char* kSevenBlanks = "       ";
constexpr int kParameterText = 80;
constexpr float kNoStock = -99999.0f;
constexpr float kDroppedStock = -90000.0f;  // a stock height beyond belief
constexpr float kStockBelief = 5.0f;        // times the clearance
constexpr float kNoPointX = 90000.0f;
constexpr float kFirstPointZ = 9999.0f;     // the current z before a pass: its first point is written
constexpr int kResultCount = 0;

std::string zone_file(int group) {
  char name[workfiles::kNameLength];
  if (workfiles::nomzone(group, platform::FText(name)) != platform::kOk) return {};
  return workfiles::tmp_path(platform::CFText(name).trimmed());
}

bool file_exists(const std::string& name) {
  int exists = 0;
  machining::existf(platform::ftext(name), exists);
  return exists == 1;
}

// State of a single merge. It keeps a reference to the input, which must outlive the object.
class Merge {
 public:
  Merge(const MergeInput& in, std::vector<ZmapCall>* log) : in_(in) { map_.log = log; }

  Outcome run();

 private:
  // Closes the result file if it is open, so a failed merge leaves no unit behind. The close
  // status is dropped because the first failure is the one to report.
  Outcome fail(std::string text) {
    if (unit_ > 0) (void)platform::unit_close(unit_);
    unit_ = -1;
    return Outcome::fail(std::move(text));
  }
  void start_result();
  Outcome merge_zone(int group);
  bool machine_zone();
  bool machine_pass(int p, int& level);
  void retest_dependencies();
  void finish();

  const MergeInput& in_;
  StockMap map_;
  float half_step_ = 0.0f;
  int unit_ = -1;
  // Where the tool stands; it lives across passes and zones.
  CurrentPoint cur_;
  ZoneTable zones_;
  ZonePasses zp_;
  std::vector<std::string> read_;  // zone files to delete once the result is closed
};

Outcome Merge::run() {
  // start_result clears this flag, so a second call does nothing unless the flag is set again.
  if (lrrdr.link.zone_mode == 0) return Outcome::ok();
  if (in_.nz >= kMaxZoneGroups)
    return Outcome::fail("fuszones: zone group " + std::to_string(in_.nz) + " out of range");

  float rdata[machining::kToolParameters] = {};
  std::vector<char> texts(static_cast<std::size_t>(machining::kToolParameters) * kParameterText, ' ');
  machining::lioutil(rdata, texts.data(), kParameterText);
  if (rdata[0] == 0.0f) return Outcome::fail(kNoParameters);
  const StockSetup setup{in_.tool, rdata[2], rdata[3], in_.reduced_radius};
  if (const Outcome o = build_stock_map(setup, map_); !o.is_done()) return o;
  half_step_ = in_.step / 2.0f;
  zp_.cut_code = in_.cut;
  zp_.plunge_code = in_.plunge;

  // The result file is created only after the checks and the map setup, so a failure in them
  // leaves a former result untouched.
  start_result();
  zones_.set(in_.nz, in_.gxmin, in_.gxmax, in_.gymin, in_.gymax, in_.gztop);
  int total = 0;
  for (int k = 0; k <= zones_.last; ++k) {
    if (file_exists(zone_file(k)))
      ++total;
    else
      zones_.done[static_cast<std::size_t>(k)] = 1;
  }
  support::compteur(total, 0);

  int progress = 0;
  for (;;) {
    // Finishing a zone may free others, so blockers are worked out again each round. A zone whose
    // blocker is kNoZone is not tested again.
    for (int k = 0; k <= zones_.last; ++k) {
      const auto z = static_cast<std::size_t>(k);
      if (zones_.done[z] == 0 && zones_.blocker[z] != kNoZone) zones_.blocker[z] = zonebloq(k, zones_);
    }
    int k = zoneproche(cur_.x, cur_.y, zones_);
    // No zone from the search does not mean the work is over: the remaining ones may block each
    // other. The first undone zone is then taken, and the loop ends only when there is none.
    if (k == kNoZone) {
      for (int j = 0; j <= zones_.last && k == kNoZone; ++j)
        if (zones_.done[static_cast<std::size_t>(j)] == 0) k = j;
    }
    if (k == kNoZone) break;
    // Marked before the merge, so every round uses up one zone and the loop ends even if the file
    // has vanished.
    zones_.done[static_cast<std::size_t>(k)] = 1;
    if (const Outcome o = merge_zone(k); !o.is_done()) return o;
    support::compteur(total, ++progress);
  }

  finish();
  support::compteur(total, total);
  for (const std::string& name : read_) {
    // The status is not examined: a zone file that stays behind does not turn a finished merge
    // into a failure.
    int status = 0;
    support::kfbdel(platform::ftext(name), status);
  }
  return Outcome::ok();
}

void Merge::start_result() {
  lrrdr.link.zone_mode = 0;
  unit_ = machining::iulibre();
  machining::crfresn(unit_, in_.tool, kResultCount, lrrdr.tool_radius);
  lrrdr.link.level_start = 1;
  cur_ = CurrentPoint{};
  console_note(kSevenBlanks);
  char text[machining::kCatalogueTextLength + 10];
  int length = 0;
  machining::txtg(kTitleText, platform::FText(text), length);
  // The length is clamped before it becomes unsigned, as a negative one would turn into a huge
  // count; the upper bound keeps the view within the buffer.
  const auto shown = static_cast<std::size_t>(std::clamp(length, 0, machining::kCatalogueTextLength));
  console_note(std::string_view(text, shown));
  console_note(kSevenBlanks);
}

Outcome Merge::merge_zone(int group) {
  const std::string name = zone_file(group);
  ZoneFileReader reader;
  if (!reader.open(name)) return Outcome::ok();  // gone since: nothing to merge
  // Noted only once opened. Deletion waits for the end of run, so a later failure keeps this file.
  read_.push_back(name);
  if (reader.header() != workfiles::Next::record) return fail(reader.failure());
  switch (load_zone(reader, in_.rapid, zp_)) {
    case ZoneLoad::failed: return fail(reader.failure());
    case ZoneLoad::over_limits:
      // copzone works through the same reader, so it is closed only afterwards. It also receives
      // the current point, from which the next zone is linked.
      if (!copzone(reader, unit_, in_.clearance, in_.rapid, cur_)) return fail(reader.failure());
      (void)reader.close();
      return Outcome::ok();
    case ZoneLoad::loaded: break;
  }
  (void)reader.close();
  if (!machine_zone()) return fail(kNoLevel);
  return Outcome::ok();
}

bool Merge::machine_zone() {
  lrrdr.link.pass_count = 1;
  // Two loops, because depctr is given the whole pass table: every closed flag is set before its
  // first call.
  for (int p = 1; p <= zp_.count(); ++p) zp_.at(p).closed = ctrferme(p, zp_);
  for (int p = 1; p <= zp_.count(); ++p)
    if (zp_.at(p).closed == 0) depctr(p, zp_, half_step_, in_.reduced_radius);
  for (;;) {
    int p = ctrproche(cur_.x, cur_.y, zp_);
    // When the search offers no pass, the first undone one is taken, so passes that wait for each
    // other cannot stall the zone.
    for (int q = 1; q <= zp_.count() && p == 0; ++q)
      if (zp_.at(q).done == 0) p = q;
    if (p == 0) return true;
    while (p != 0) {
      int level = 0;
      if (!machine_pass(p, level)) return false;
      // Levels count from 1 while the array counts from 0, so zlevels[level] below is the next
      // level down: after level 1 it reads element 1, the Z of level 2. Leaving at the last level
      // keeps that index in range.
      if (level == in_.nlevels) break;
      ++lrrdr.link.pass_count;
      if (zp_.at(p).closed != 0) break;
      p = continuation_pass(p, in_.zlevels[static_cast<std::size_t>(level)], 1, half_step_, zp_);
    }
  }
}

void Merge::retest_dependencies() {
  // The range check comes first because a side or dependency may hold a value that is no pass
  // number.
  const auto done = [&](int q) { return q >= 1 && q <= zp_.count() && zp_.at(q).done != 0; };
  for (int q = 1; q <= zp_.count(); ++q) {
    const ZonePass& Q = zp_.at(q);
    if (Q.done != 0 || Q.closed != 0 || Q.dependency == 0) continue;
    // Only passes whose state can have changed are tested again: an enclosed one when a side has
    // no neighbour or a finished one, another when the pass it waits for is done.
    const bool may_be_free = Q.dependency == kEnclosed
                                 ? Q.left == 0 || Q.right == 0 || done(Q.left) || done(Q.right)
                                 : done(Q.dependency);
    if (may_be_free) depctr(q, zp_, half_step_, in_.reduced_radius);
  }
}

bool Merge::machine_pass(int p, int& level) {
  ZonePass& P = zp_.at(p);
  // Must precede the retest, which would otherwise still find the passes waiting for this one
  // blocked.
  P.done = 1;
  retest_dependencies();

  const auto f = static_cast<std::size_t>(P.first), l = static_cast<std::size_t>(P.last);
  bool reversed = false;
  // Only an open pass with both ends at the same z may be run backwards. The comparison is strict,
  // so equal distances keep the file order.
  if (in_.traversal > 2 && P.closed == 0 && zp_.z[f] == zp_.z[l])
    reversed = plane_distance(cur_.x, cur_.y, zp_.x[l], zp_.y[l]) < plane_distance(cur_.x, cur_.y, zp_.x[f], zp_.y[f]);
  const std::size_t s = reversed ? l : f;
  const float sx = zp_.x[s], sy = zp_.y[s], sz = zp_.z[s];

  // Measured from the higher of the two ends: with margin 1, a start at -2 gives -1 from a tool at
  // -2, but 21 from a tool at 20.
  const float approach = (cur_.has_height() ? std::max(sz, cur_.z) : sz) + in_.margin;
  float stock = kNoStock;
  if (map_.on && cur_.has_point() && !(sx > kNoPointX)) {
    float along = stock_along(map_, cur_.x, cur_.y, sx, sy);
    // With clearance 20, a height above 100 is replaced. Margin 1 and radius 2 then give 1 + 2 -
    // 90000 = -89997, far below any real link height.
    if (in_.clearance > 0.0f && along > kStockBelief * in_.clearance) along = kDroppedStock;
    stock = in_.margin + map_.radius + along;
  }
  int stay = 0;
  liaisonz(unit_, cur_.x, cur_.y, sx, sy, in_.clearance, in_.margin, sz, in_.clearance, approach, in_.rapid,
           in_.plunge, in_.angle, stock, lrrdr.link, stay);
  // Here the step over to the start is written directly, at the higher z first. From -2 to a start
  // at -4 it goes across at -2, then down to -4.
  if (stay == 1 && cur_.has_height()) {
    const float above = std::max(sz, cur_.z);
    machining::ecores(unit_, sx, sy, above, in_.plunge);
    if (above != sz) machining::ecores(unit_, sx, sy, sz, in_.plunge);
  }
  cur_ = {sx, sy, kFirstPointZ};

  float lowest = std::numeric_limits<float>::infinity();
  const int n = P.points();
  for (int k = 0; k < n; ++k) {
    // Backwards, each point still takes its own stored code.
    const std::size_t i = reversed ? l - static_cast<std::size_t>(k) : f + static_cast<std::size_t>(k);
    const float x = zp_.x[i], y = zp_.y[i], z = zp_.z[i];
    lowest = std::min(lowest, z);
    // A point equal to the current one is not written, but its z has already counted towards the
    // lowest.
    if (x == cur_.x && y == cur_.y && z == cur_.z) continue;
    machining::ecores(unit_, x, y, z, zp_.code[i]);
    // The first point is left out because the current z is then the artificial 9999, not a height
    // the tool cut from.
    if (map_.on && k > 0) stock_cut(map_, cur_.x, cur_.y, cur_.z, x, y, z);
    cur_ = {x, y, z};
  }
  // The lowest z decides, so a pass that ramps from -1 to -2 belongs to the level at -2. Level 0
  // means no match and makes machine_zone fail.
  level = numniv(lowest, in_.nlevels, in_.zlevels);
  return level != 0;
}

void Merge::finish() {
  // Without a current point nothing was written, and there is no position to retract from.
  if (cur_.has_point()) machining::ecores(unit_, cur_.x, cur_.y, in_.clearance_end, in_.rapid);
  const int unit = unit_;
  // Cleared before the close, so the unit cannot be closed a second time through fail.
  unit_ = -1;
  if (platform::unit_close(unit) != platform::kOk)
    machining::fatal1(platform::ftext("fuszones"), platform::ftext("Error writing to file on unit %"), unit);
}

}  // namespace

Outcome merge_zones(const MergeInput& in, std::vector<ZmapCall>* log) {
  Merge merge(in, log);
  return merge.run();
}

void fuszones(const int& nlevels, const float* zlevels, const int& cut, const int& plunge, const int& rapid,
              const int& tool, const float& clearance, const float& margin, const float& clearance_end,
              const float& step, const float& reduced_radius, const float& angle, const int& nz, const float* gxmin,
              const float* gxmax, const float* gymin, const float* gymax, const float* gztop, const int& traversal) {
  MergeInput in;
  in.nlevels = nlevels;
  in.zlevels = zlevels;
  in.cut = cut;
  in.plunge = plunge;
  in.rapid = rapid;
  in.tool = tool;
  in.clearance = clearance;
  in.margin = margin;
  in.clearance_end = clearance_end;
  in.step = step;
  in.reduced_radius = reduced_radius;
  in.angle = angle;
  in.nz = nz;
  in.gxmin = gxmin;
  in.gxmax = gxmax;
  in.gymin = gymin;
  in.gymax = gymax;
  in.gztop = gztop;
  in.traversal = traversal;
  // The Merge object is already gone here and its result unit closed, so settle has only the
  // outcome to deal with.
  workfiles::settle(merge_zones(in));
}

}  // namespace kvl::levrough
