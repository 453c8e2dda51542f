/*
 * Rebuilds the pass from the entry file as one polyline, then matches the free shared residual
 * points against it in up to two rounds, the second run only if the first adds nothing. Each match
 * fills a row of the caller's table and marks the point reserved in the shared state, so the next
 * call skips it unless it has been freed again.
 */
#include "programs/levrough/usipt.h"

#include <vector>

#include "machining/geometry/inside.h"
#include "machining/trace/fileunits.h"
#include "platform/text.h"
#include "programs/levrough/lrrdr.h"
#include "programs/roughing/entry_file.h"
#include "programs/roughing/nearest.h"
#include "programs/workfiles/stops.h"

namespace kvl::levrough {

namespace {

constexpr float kReach = 0.5f;  // residual points nearer than step + 0.5
constexpr float kFar = 10000000.0f;

struct Polyline {
  std::vector<float> x, y;
  int n() const { return static_cast<int>(x.size()); }
  void add(float px, float py) {
    // Tested before the push, so point 4990 still fits and point 4991 stops the run.
    if (n() == kPassMaxPoints) workfiles::stop_run("nn > 5000 ");
    x.push_back(px);
    y.push_back(py);
  }
};

// One pass over the free residual points that ptdans(mode) takes; true
// when it added an entry.
bool add_entries(int mode, const Polyline& line, float step, VisitTable& table) {
  ResidualPoints& res = lrrdr.residuals;
  bool added = false;
  const int count = res.n < kMaxResiduals ? res.n : kMaxResiduals;
  for (int r = 1; r <= count; ++r) {
    if (res.used[r - 1] != kResidualFree) continue;
    const float rx = res.x[r - 1], ry = res.y[r - 1];
    int taken = 0;
    machining::ptdans(mode, rx, ry, taken, line.n(), line.x.data(), line.y.data());
    if (taken != 1) continue;
    RunFoot best;
    best.d = kFar;
    nearest_on_run(rx, ry, line.x.data(), line.y.data(), 1, line.n(), best);
    // The distance test is strict: with step 4, a foot at exactly 4.5 is refused. Segment 0 must
    // be refused too, since the vertex is read at best.seg - 1. A point turned away here, even by
    // a full table, stays free.
    if (!(step + kReach > best.d) || best.seg == 0 || table.n == kMaxVisits) continue;
    const int e = table.n++;
    table.vx[e] = line.x[best.seg - 1];
    table.vy[e] = line.y[best.seg - 1];
    table.fx[e] = best.x;
    table.fy[e] = best.y;
    table.index[e] = r;
    res.used[r - 1] = kResidualReserved;
    added = true;
  }
  return added;
}

}  // namespace

void usipt(const float& step, VisitTable& table) {
  table.n = 0;
  if (lrrdr.residuals.n <= 0) return;
  int exists = 0;
  machining::existf(platform::ftext(kEntryFileName), exists);
  if (exists != 1) return;

  Polyline line;
  {
    EntryReader in;
    EntryRecord r, before;
    bool have_before = false;
    while (in.next(r)) {
      if (r.z < kAtLevelBelow) {
        // Taken only while the line is empty. Higher records between two stretches at the level
        // are left out, and the stretches join into one polyline.
        if (line.n() == 0 && have_before) line.add(before.x, before.y);
        line.add(r.x, r.y);
      }
      before = r;
      have_before = true;
    }
    in.close();
  }
  const float s = step;
  if (!add_entries(0, line, s, table)) add_entries(1, line, s, table);
}

}  // namespace kvl::levrough
