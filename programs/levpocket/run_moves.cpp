/*
 * Writes the tool's moves to the result unit and keeps the run state's (cx, cy) at the last point
 * reached. Links start from that position, so code that writes a point must update it too. An
 * entry pass is one link followed by plain moves.
 */
#include "programs/levpocket/run_moves.h"

#include <algorithm>
#include <cmath>

#include "machining/trace/outilres.h"
#include "platform/files.h"
#include "platform/status.h"
#include "platform/units.h"
#include "programs/levpocket/liaison.h"
#include "programs/levpocket/lvpstate.h"
#include "programs/levpocket/run_state.h"
#include "programs/roughing/entry_file.h"
#include "programs/workfiles/records.h"
#include "programs/workfiles/stops.h"

namespace kvl::levpocket {

namespace {
constexpr float kNoHop = 0.01f;  // a link shorter than this writes nothing
}  // namespace

void move(float x, float y, float z, int code) {
  RunState& s = run_state();
  machining::ecores(s.result_unit, x, y, z, code);
  s.cx = x, s.cy = y;
}

void link_to(float x, float y, float zlevel, float approach) {
  RunState& s = run_state();
  int stay = 0;
  // A new level reached at the same point: the link starts from the
  // clearance (a link of no length writes nothing, and the tool would stay
  // on the level above).
  float cx = s.cx, cy = s.cy;
  // Only the local copies become undefined. Going from -1.2 to -4.2 at (40, 20) gives a distance
  // of 0, so the link comes down from T again.
  if (lvp.link.level_start == 0 && std::hypot(x - cx, y - cy) < kNoHop) cx = cy = kUndefined;
  liaison(s.result_unit, cx, cy, x, y, s.v.T, s.v.C, zlevel, s.v.T, approach, kRapid, kPlunge, s.v.A, stay);
  // On stay the level point is still to be written, and move also updates the position; otherwise
  // only the position is left to set.
  if (stay == 1)
    move(x, y, zlevel, kCut);
  else
    s.cx = x, s.cy = y;
}

void cut_entry_file(float zlevel, float approach) {
  RunState& s = run_state();
  levrough::EntryReader file;
  levrough::EntryRecord r;
  if (file.next(r)) {
    float previous = std::max(r.z, zlevel);
    link_to(r.x, r.y, previous, approach);
    while (file.next(r)) {
      if (r.x == s.cx && r.y == s.cy) continue;
      const float z = std::max(r.z, zlevel);
      // With the level at -1.2, a point at -1.2 after one at 1.8 is still a plunge, and the next
      // at -1.2 is a cut.
      move(r.x, r.y, z, (z > zlevel || previous > zlevel) ? kPlunge : kCut);
      previous = z;
    }
  }
  file.close(true);
}

void list_line(float x, float y, float z, int kind) {
  const RunState& s = run_state();
  if (s.list_unit <= 0) return;
  if (workfiles::write_plunge_use(s.list_unit, {x, y, z, kind}) != platform::kOk)
    workfiles::stop_run("list.tmp: cannot be written");
}

long long result_bytes() {
  const RunState& s = run_state();
  (void)platform::unit_flush(s.result_unit);
  // The size comes from the file itself, so lines still buffered would be missed without the
  // flush. A failed stat gives 0.
  const auto info = platform::stat_file(platform::unit_file_name(s.result_unit));
  return info ? static_cast<long long>(info->size) : 0;
}

}  // namespace kvl::levpocket
