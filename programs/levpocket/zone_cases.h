// Zones of one level for the tests, benchmarks and fuzz target of
// levpocket's machining: the contour store built contour by contour (points,
// end table, flags, marks), the residual zones, the shared state reset for
// them, and the run's values that usiniv takes.
#pragma once

#include <vector>

#include "programs/levpocket/lvpstate.h"
#include "programs/levpocket/usiniv.h"

namespace kvl::levpocket::cases {

struct Pt {
  float x, y;
};

// Closed rectangle from (x0, y0), turning positively.
inline std::vector<Pt> rectangle(float x0, float y0, float w, float h) {
  return {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}, {x0, y0}};
}
inline std::vector<Pt> square(float x0, float y0, float side) { return rectangle(x0, y0, side, side); }

struct ZoneSet {
  std::vector<float> x, y;
  std::vector<int> end, flag, mark;
  std::vector<Pt> zones;  // residual zones
  int groups = -1;        // g; -1: every contour

  int add(const std::vector<Pt>& pts, int contour_flag = 1, int contour_mark = 0) {
    for (const Pt& p : pts) x.push_back(p.x), y.push_back(p.y);
    end.push_back(static_cast<int>(x.size()));
    flag.push_back(contour_flag);
    mark.push_back(contour_mark);
    return static_cast<int>(end.size());
  }

  // The shared state for this set: nothing done, the marks, the zones
  // free, links on the first record of a group of a new level.
  void reset_state(int group_counter = 1) const {
    lvp = LvpState{};
    lvp.link = {group_counter, 0, 5.0f, 0};
    for (std::size_t c = 0; c < mark.size(); ++c) lvp.mark[c + 1] = mark[c];
    lvp.zones.n = static_cast<int>(zones.size());
    for (std::size_t k = 0; k < zones.size(); ++k) {
      lvp.zones.x[k] = zones[k].x;
      lvp.zones.y[k] = zones[k].y;
    }
  }

  // The run's values of the tests: level Z -5 after a level at -2.5,
  // C = 3 (approach height 0.5, ramps from -2.5), T = 25, step p = 4,
  // ramp angle 3, H = 2, senses +1, no plunge point.
  PocketZone zone(int unit) const {
    PocketZone z;
    z.unit = unit;
    z.angle = 3.0f;
    z.npts = static_cast<int>(x.size());
    z.x = x.data();
    z.y = y.data();
    z.ncont = static_cast<int>(end.size());
    z.end = end.data();
    z.flag = flag.data();
    z.clearance = 25.0f;
    z.margin = 3.0f;
    z.zlevel = -5.0f;
    z.step = 4.0f;
    z.approach = 0.5f;
    z.zstart = -2.5f;
    z.groups = groups < 0 ? z.ncont : groups;
    z.half_width = 2.0f;
    return z;
  }
};

}  // namespace kvl::levpocket::cases
