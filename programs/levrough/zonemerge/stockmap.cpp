/*
 * Turns the stock section files into a process-wide z-map height grid that is then queried and cut
 * through small wrappers. build_stock_map runs once, ahead of the others: it selects the frame,
 * sizes the grid from the part box or from a first pass over the sections, makes the cutter, then
 * raises the map from the sections. The grid itself lives in the z-map engine; StockMap carries
 * only the flag, the cutter handle, the corridor radius and the optional call log. Both passes
 * over the sections send their points through the same frame slot, so box and raised heights
 * agree.
 */
#include "programs/levrough/zonemerge/stockmap.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "machining/partmodel/partboxes.h"
#include "machining/trace/fileunits.h"
#include "machining/trace/liunite.h"
#include "platform/units.h"
#include "programs/levrough/run_console.h"
#include "programs/workfiles/names.h"
#include "programs/workfiles/stocksections.h"
#include "support/frames/reperes.h"
#include "zmap/zbuf3.h"

namespace kvl::levrough {

namespace {

using workfiles::Outcome;
using workfiles::SectionAxis;
using workfiles::StockPoint;

constexpr int kPartBoxMode = 2;
constexpr int kFrameSlot = support::kSlotCalcul;
constexpr const char* kGridFailure = "memory pb: kf3_create_grid";
constexpr const char* kNoCutter = "no cutter for the stock map: links stay above the uncut stock";

// The engine samples a raised segment every half step of its length in
// space, so a rise of kilometres between two points of a section (a damaged
// value) would take millions of samples or more. A segment that rises more
// than 10000 half steps raises the map along its plan at the higher of its
// heights instead: never lower than the sampled raise would be.
constexpr float kSteepestRaise = 1.0e4f * (kStockGridStep / 2.0f);

// The default bounds are inverted, so a fresh Box is empty. The negated test also counts a box
// with a NaN bound in x or y as empty.
struct Box {
  float xmin = 1.0f, xmax = -1.0f, ymin = 1.0f, ymax = -1.0f, zmin = 0.0f;
  bool empty() const { return !(xmin <= xmax && ymin <= ymax); }
};

StockPoint in_frame(const StockPoint& p) {
  const float in[3] = {p.x, p.y, p.z};
  // Starts as a copy of the input, so a coordinate that frame_point does not write passes through
  // unchanged.
  float out[3] = {p.x, p.y, p.z};
  int status = 0;
  support::frame_point(kFrameSlot, in, out, status);
  return {out[0], out[1], out[2]};
}

// A file that exists but does not open cannot be read.
Outcome unopened(const char* name) {
  return Outcome::fail(workfiles::cannot_be_read(workfiles::base_name(name), 1));
}

// The box of the stock points of both files, in the frame.
Outcome stock_box(Box& box) {
  bool any = false;
  Box b;
  auto grow = [&](const StockPoint& raw, bool) {
    const StockPoint p = in_frame(raw);
    // The first point replaces the default bounds instead of growing them: with a single point at
    // x = 5, growing would keep xmin at 1.
    if (!any) {
      b = {p.x, p.x, p.y, p.y, p.z};
      any = true;
      return;
    }
    b.xmin = std::min(b.xmin, p.x);
    b.xmax = std::max(b.xmax, p.x);
    b.ymin = std::min(b.ymin, p.y);
    b.ymax = std::max(b.ymax, p.y);
    b.zmin = std::min(b.zmin, p.z);
  };
  const Outcome x = workfiles::for_each_stock_point(workfiles::kStockSectionsX, SectionAxis::x, grow);
  if (x.kind == Outcome::failed) return x;
  if (x.kind == Outcome::absent) return unopened(workfiles::kStockSectionsX);
  const Outcome y = workfiles::for_each_stock_point(workfiles::kStockSectionsY, SectionAxis::y, grow);
  // An absent Y file is accepted here and the box then rests on the X sections alone; the absent X
  // file above is a failure.
  if (y.kind == Outcome::failed) return y;
  box = any ? b : Box{};
  return Outcome::ok();
}

}  // namespace

Outcome raise_stock_sections(const char* name, SectionAxis axis) {
  StockPoint previous;
  // previous outlives each callback, and first marks the start of a section, so no segment joins
  // the end of one section to the start of the next. A section of one point raises nothing.
  return workfiles::for_each_stock_point(name, axis, [&](const StockPoint& raw, bool first) {
    const StockPoint p = in_frame(raw);
    if (!first) {
      if (std::abs(p.z - previous.z) > kSteepestRaise) {
        const float top = std::max(p.z, previous.z);
        zmap::kf3_raise_segment(previous.x, previous.y, top, p.x, p.y, top);
      } else {
        zmap::kf3_raise_segment(previous.x, previous.y, previous.z, p.x, p.y, p.z);
      }
    }
    // Keeps the point's own height, not the raised top, so the next segment is judged by its real
    // rise.
    previous = p;
  });
}

Outcome build_stock_map(const StockSetup& setup, StockMap& map) {
  // The flag goes on only at the very end, so every early return leaves the map off. A done
  // outcome therefore does not mean there is a map: callers must look at map.on.
  map.on = false;
  map.tool = 0;
  map.radius = std::max(setup.corner, setup.outer);
  int exists = 0;
  machining::existf(platform::ftext(workfiles::kStockSectionsX), exists);
  if (exists != 1) return Outcome::ok();

  char mul[machining::kNameWork];
  machining::nomoutil(setup.tool_number, platform::FText(mul), platform::ftext(".mul"));
  float scale = 1.0f;
  machining::facunit(scale);
  int slot = kFrameSlot, status = 0;
  // Must come before the first in_frame call, in stock_box or in raise_stock_sections, because
  // both read this slot.
  support::frame_select(slot, scale, platform::CFText(mul), status);

  float part[6];
  machining::boitsurf(kPartBoxMode, part);
  Box box{part[0], part[1], part[2], part[3], part[4]};
  if (box.empty()) {
    if (const Outcome o = stock_box(box); !o.is_done()) return o;
    if (box.empty()) return Outcome::ok();  // no stock point at all: no stock
  }

  // With a reduced radius of 1 the margin is 10: a box of [0, 10] gives a grid over [-10, 20], and
  // a lowest point of -20 a start height of -30.
  const float b = kStockGridMargin * setup.reduced_radius;
  int ierr = 0;
  zmap::kf3_create_grid(box.xmin - b, box.ymin - b, box.xmax + b, box.ymax + b, kStockGridStep,
                        box.zmin - kStockGridBelow, ierr);
  if (ierr != 0) return Outcome::fail(kGridFailure);

  const float a = setup.corner;
  // Corner 1 and outer 3 give r = 3; corner 2 and outer 0 give r = 0, the ball, while map.radius
  // stays 2 for the queries.
  const float r = setup.outer > 0.0f ? map.radius : 0.0f;
  zmap::kf3_create_tool(a, r, kCutterTolerance, map.tool);
  if (map.tool == 0) console_note(kNoCutter);

  if (const Outcome o = raise_stock_sections(workfiles::kStockSectionsX, SectionAxis::x); !o.is_done())
    return o.kind == Outcome::absent ? unopened(workfiles::kStockSectionsX) : o;
  const Outcome y = raise_stock_sections(workfiles::kStockSectionsY, SectionAxis::y);
  if (y.kind == Outcome::failed) return y;
  if (y.kind == Outcome::absent) console_note("bruty.bin not found: the stock map stands on brutx.bin alone");
  map.on = true;
  return Outcome::ok();
}

float stock_along(const StockMap& map, float x1, float y1, float x2, float y2) {
  // The corridor query uses map.radius, not the cutter handle, so it works when map.tool is 0 too.
  if (map.log != nullptr) map.log->push_back({false, x1, y1, 0.0f, x2, y2, 0.0f});
  float z = 0.0f;
  zmap::kf3_zmax_corridor(x1, y1, x2, y2, map.radius, z);
  return z;
}

void stock_cut(const StockMap& map, float x1, float y1, float z1, float x2, float y2, float z2) {
  // Tested before the log, so that the log holds only the cuts that reach the z-map.
  if (map.tool == 0) return;
  if (map.log != nullptr) map.log->push_back({true, x1, y1, z1, x2, y2, z2});
  zmap::kf3_tool_segment(x1, y1, z1, x2, y2, z2, map.tool);
}

}  // namespace kvl::levrough
