/*
 * Turns the flat contours of the part model into numbered level files. The tool parameters,
 * switches and boundary sit in one LevelPass, which set_up fills before make_boundary and the
 * level loop read it. The contours give a list of heights, and for each height the collector fills
 * a LevelSet from which level_loops makes the loops to write. The status starts at 1 and turns 0
 * only once the files are closed, so every early return reports failure.
 */
#include "programs/flatlevel/plnniv.h"

#include <string>
#include <vector>

#include "machining/toolfiles/outildat.h"
#include "machining/toolfiles/zsecu.h"
#include "machining/trace/errtrace.h"
#include "machining/trace/fileunits.h"
#include "platform/saturate.h"
#include "platform/text.h"
#include "platform/units.h"
#include "programs/flatlevel/levelfiles.h"
#include "programs/flatlevel/levels.h"
#include "programs/flatlevel/liplan.h"
#include "programs/flatlevel/loopclean.h"
#include "programs/flatlevel/selection.h"
#include "programs/flatlevel/toolfiles.h"
#include "programs/flatlevel/trsurf.h"
#include "programs/workfiles/stops.h"
#include "support/core/gcompt.h"
#include "support/fb/fbname.h"

namespace kvl::flatlevel {

namespace {

constexpr int kTextLength = 80;
constexpr const char* kTooManyContours = "m=10000";

bool exists(const char* name) {
  int found = 0;
  machining::existf(platform::ftext(name), found);
  return found == 1;
}

void say(const std::string& text) { (void)platform::write_list(platform::kConsoleUnit, text); }

void delete_level_list() {
  int status = 0;
  support::kfbdel(platform::ftext(kLevelList), status);
}

// The values of the level pass.
struct LevelPass {
  bool debug = false;
  bool raw_loops = false;
  // Indexed from 0 while the parameters are counted from 1: rdata[8] is parameter 9.
  float rdata[machining::kToolParameters] = {};
  char texts[machining::kToolParameters * kTextLength] = {};
  int tool = 0;
  float offset = 0.0f;
  float tolerance = 0.0f;
  LoopList boundary;
};

void set_up(LevelPass& p) {
  p.debug = exists(kDebugSwitch);
  p.raw_loops = exists(kRawLoopsSwitch);
  machining::lioutil(p.rdata, p.texts, kTextLength);
  if (p.rdata[0] == 0.0f) workfiles::stop_run("rdata(1)=0 !");
  p.tool = platform::saturating_int(p.rdata[1]);
  p.offset = p.rdata[2] + p.rdata[9];
  // A tolerance of 0.05 is kept, one of 0.3 becomes 0.1.
  p.tolerance = p.rdata[8] < kMaxTolerance ? p.rdata[8] : kMaxTolerance;
  float xmin = 0.0f, xmax = 0.0f, ymin = 0.0f, ymax = 0.0f;
  multvu(p.tool, xmin, xmax, ymin, ymax);
  // Overwrites parameters 13 to 16 in this pass's own copy; make_boundary takes its box from
  // there.
  p.rdata[12] = xmin - kBoxGrowth;
  p.rdata[13] = xmax + kBoxGrowth;
  p.rdata[14] = ymin - kBoxGrowth;
  p.rdata[15] = ymax + kBoxGrowth;
}

void make_boundary(LevelPass& p) {
  if (p.rdata[39] != 0.0f) {
    read_boundary(p.tool, p.boundary);
    return;
  }
  const float x0 = p.rdata[12], x1 = p.rdata[13], y0 = p.rdata[14], y1 = p.rdata[15];
  // The first corner is repeated at the end, so the polygon has all four edges without a closing
  // edge being added.
  p.boundary.clear();
  p.boundary.push(x0, y0);
  p.boundary.push(x1, y0);
  p.boundary.push(x1, y1);
  p.boundary.push(x0, y1);
  p.boundary.push(x0, y0);
}

// The loops of one level, thinned and cleaned as the switches say.
void level_loops(const LevelPass& p, const LevelSet& set, float z, const FlatContours& model, LoopList& loops) {
  // The list is reused from level to level; cleared first, it stays empty on the early return and
  // the caller writes nothing for that level.
  loops.clear();
  if (set.point_count() < kMinLevelPoints || set.contour_count() < 1) return;
  trsurf(p.tool, set, z, model, loops);
  // A break, three points and the repeated first point already make five entries, so a shorter
  // list holds no complete loop.
  if (loops.count() < kMinLoopEntries || p.raw_loops) return;
  thin_loops(loops);
  clean_loops(loops);
  if (!p.debug) netbcl(loops);
}

}  // namespace

void plnniv(int& status) {
  status = 1;
  LevelPass p;
  set_up(p);
  const SurfaceSelection selection = read_selection();
  load_tool_frame(p.tool);

  FlatContours model;
  liplan(p.tolerance, selection, model);

  std::vector<Contour> contours;
  if (!split_contours(model, contours)) {
    machining::errmsg(platform::ftext(kTooManyContours));
    return;
  }
  const std::vector<float> heights = level_heights(contours);
  if (contours.empty() || heights.empty()) {
    // Nothing has been created yet, so a level list found here is from an earlier run and must not
    // pass for this one's.
    delete_level_list();
    return;
  }
  int stored = 0;
  // Comes after the empty check because highest_z is still -1000000 when no point has counted.
  machining::eczsecu(p.tool, model.highest_z + p.offset, stored);
  make_boundary(p);

  LevelFiles files;
  files.create(p.tool, p.debug);
  const int total = static_cast<int>(heights.size());
  support::compteur(total, 0);
  LevelCollector collector(model, contours);
  LevelSet set;
  LoopList loops;
  int level = 0;
  int handled = 0;
  for (int h = total - 1; h >= 0; --h) {
    // Tested before the height is counted as handled: with 1005 heights that all give a level, 999
    // are handled and 6 reported.
    if (level == kMaxLevelNumber) break;
    const float z = heights[static_cast<std::size_t>(h)];
    collector.collect(z, p.boundary, set);
    level_loops(p, set, z, model, loops);
    // The number goes up only when a level is written, so heights without loops leave no gap in
    // the file numbers.
    if (loops.count() >= kMinLoopEntries) files.write_level(++level, z, p.offset, loops);
    support::compteur(total, ++handled);
  }
  if (handled < total)
    say("more than " + std::to_string(kMaxLevelNumber) + " levels: " + std::to_string(total - handled) +
        " lower level heights not written");
  if (const int left = collector.left_out(); left > 0)
    say(std::to_string(left) + " flat contours left out: a level holds at most " + std::to_string(kLevelContours) +
        " contours and " + std::to_string(kLevelPoints) + " points");
  if (files.written() == 0) {
    files.remove();
    return;
  }
  files.close();
  status = 0;
}

}  // namespace kvl::flatlevel
