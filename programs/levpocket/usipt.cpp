/*
 * Reads the entry pass into one closed polygon and lists in the caller's table the free residual
 * zones lying close enough to it. The table is emptied before anything else, so an early return
 * leaves no stale entries. Zones come from the shared state lvp, and each zone entered has its
 * mark changed there, so a repeated call passes over it until the state is reset.
 */
#include "programs/levpocket/usipt.h"

#include <cmath>
#include <vector>

#include "machining/geometry/inside.h"
#include "machining/trace/fileunits.h"
#include "platform/text.h"
#include "programs/levpocket/lvpstate.h"
#include "programs/roughing/entry_file.h"
#include "programs/roughing/nearest.h"
#include "programs/workfiles/stops.h"

namespace kvl::levpocket {

namespace {

constexpr float kReach = 0.5f;       // zones nearer than step + 0.5
constexpr float kFar = 10000000.0f;
constexpr float kClosing = 0.1f;     // a point this near the last one starts the polygon

struct Polygon {
  std::vector<float> x, y;
  int n() const { return static_cast<int>(x.size()); }
};

// The polygon of the collected level points (see usipt.h).
Polygon level_polygon(const Polygon& points) {
  const int n = points.n();
  Polygon poly;
  if (n == 0) return poly;
  const float lx = points.x[n - 1], ly = points.y[n - 1];
  int start = -1;
  // The last point would match itself, so the search stops before it. A single point is never
  // compared and ends up in the polygon twice.
  for (int i = 0; i + 1 < n && start < 0; ++i)
    if (std::fabs(points.x[i] - lx) <= kClosing && std::fabs(points.y[i] - ly) <= kClosing) start = i;
  if (start < 0) {
    poly = points;
    poly.x.push_back(points.x[0]);
    poly.y.push_back(points.y[0]);
    return poly;
  }
  poly.x.assign(points.x.begin() + start, points.x.end());
  poly.y.assign(points.y.begin() + start, points.y.end());
  return poly;
}

// One pass over the free zones that ptdans(mode) takes; true when it added
// an entry.
bool add_entries(int mode, const Polygon& poly, float step, levrough::VisitTable& table) {
  ResidualZones& zones = lvp.zones;
  bool added = false;
  const int count = zones.n < kMaxZones ? zones.n : kMaxZones;
  for (int z = 1; z <= count; ++z) {
    if (zones.mark[z - 1] != kZoneFree) continue;
    const float zx = zones.x[z - 1], zy = zones.y[z - 1];
    int taken = 0;
    machining::ptdans(mode, zx, zy, taken, poly.n(), poly.x.data(), poly.y.data());
    if (taken != 1) continue;
    levrough::RunFoot best;
    best.d = kFar;
    levrough::nearest_on_run(zx, zy, poly.x.data(), poly.y.data(), 1, poly.n(), best);
    // With step 2 the limit is 2.5, and a zone exactly 2.5 away is refused. Segment 0 would index
    // before the first vertex below. When the table is full the zone is skipped before its mark
    // changes, so it stays free.
    if (!(step + kReach > best.d) || best.seg == 0 || table.n == levrough::kMaxVisits) continue;
    const int e = table.n++;
    table.vx[e] = poly.x[best.seg - 1];
    table.vy[e] = poly.y[best.seg - 1];
    table.fx[e] = best.x;
    table.fy[e] = best.y;
    table.index[e] = z;
    zones.mark[z - 1] = kZoneReserved;
    added = true;
  }
  return added;
}

}  // namespace

void usipt(const float& step, levrough::VisitTable& table) {
  table.n = 0;
  if (lvp.zones.n <= 0) return;
  int exists = 0;
  machining::existf(platform::ftext(levrough::kEntryFileName), exists);
  if (exists != 1) return;

  Polygon points;
  {
    const auto add = [&](float px, float py) {
      if (points.n() == kPassMaxPoints) workfiles::stop_run("n > 2000 in subroutine usipt");
      points.x.push_back(px);
      points.y.push_back(py);
    };
    levrough::EntryReader in;
    levrough::EntryRecord r, before;
    bool have_before = false;
    while (in.next(r)) {
      if (r.z < levrough::kAtLevelBelow) {
        // This happens once at most: if the pass leaves the level and returns, the record before
        // the return is not added. A pass whose first record is already at the level gets nothing
        // in front.
        if (points.n() == 0 && have_before) add(before.x, before.y);
        add(r.x, r.y);
      }
      before = r;
      have_before = true;
    }
    in.close();
  }
  const Polygon poly = level_polygon(points);
  const float s = step;
  if (!add_entries(0, poly, s, table)) add_entries(1, poly, s, table);
}

}  // namespace kvl::levpocket
