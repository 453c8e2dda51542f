/*
 * Opens and closes the toolpath file of one zone group at a time, with the open unit, the boxes
 * and the top heights kept in the shared run state. Moves go to the unit between open_zone_group
 * and close_zone_group. Close the current group before opening another, because opening overwrites
 * the stored unit.
 */
#include "programs/levrough/run_zone.h"

#include <algorithm>
#include <string>

#include "machining/trace/fileunits.h"
#include "machining/trace/outilres.h"
#include "platform/status.h"
#include "platform/text.h"
#include "platform/units.h"
#include "programs/levrough/run_state.h"
#include "programs/workfiles/stops.h"
#include "programs/workfiles/names.h"
#include "programs/workfiles/records.h"

namespace kvl::levrough {

namespace {

constexpr float kNoCurrent = 99990.0f;

}  // namespace

void write_end_moves(int unit) {
  RunState& s = run_state();
  // Only x is tested for a missing point. The rapid keeps x and y and changes just the height.
  if (s.cx < kNoCurrent) machining::ecores(unit, s.cx, s.cy, s.v.clearance, kRapid);
  machining::ecores(unit, kNone, kNone, kNone, kBlock);
}

void open_zone_group(int k, float z) {
  RunState& s = run_state();
  ZoneGroups& g = s.groups;
  char name[workfiles::kNameLength];
  if (workfiles::nomzone(k, platform::FText(name)) != platform::kOk) workfiles::stop_run("nomzone: group out of range");
  g.file = std::string(platform::CFText(name).trimmed());
  const std::string file = workfiles::tmp_path(g.file);
  // Read before seen is set further down; otherwise a first opening would append and get no
  // header.
  const bool again = g.seen[static_cast<std::size_t>(k)];
  g.unit = machining::iulibre();
  int error = 0;
  machining::opensq(g.unit, platform::ftext(file), again ? machining::kModeAppend : machining::kModeNew, error);
  if (error != 0 || (!again && workfiles::write_zone_header(g.unit, s.v.tool_radius) != platform::kOk))
    workfiles::stop_run(g.file + ": cannot be written");
  Box& box = g.box[static_cast<std::size_t>(k)];
  float& top = g.top[static_cast<std::size_t>(k)];
  if (!again) {
    box = Box{};
    top = z;
  } else {
    // A group first met at Z 12 keeps 12 when reopened at 8, and rises to 15 when reopened at 15.
    top = std::max(top, z);
  }
  g.seen[static_cast<std::size_t>(k)] = true;
  g.open_group = k;
  g.largest = std::max(g.largest, k);
  // With no current point, closing straight after opening writes the block marker but no rapid to
  // the previous group's position.
  s.cx = s.cy = kNone;
}

void close_zone_group() {
  RunState& s = run_state();
  ZoneGroups& g = s.groups;
  // A repeated close does nothing, because the first one sets the unit to -1.
  if (g.unit <= 0) return;
  write_end_moves(g.unit);
  const int st = platform::unit_close(g.unit);
  g.unit = -1;
  g.open_group = -1;
  if (st != platform::kOk) workfiles::stop_run(g.file + ": cannot be written");
}

void stop_zone_mode() { workfiles::stop_run("zone mode is not built yet"); }

}  // namespace kvl::levrough
