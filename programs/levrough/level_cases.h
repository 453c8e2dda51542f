// Contour sets of one level and zone for the tests, benchmarks and fuzz
// target of the machining: points and end table built contour by contour,
// the shared state reset for them, and the run's values that usiniv takes.
#pragma once

#include <vector>

#include "programs/levrough/lrrdr.h"
#include "programs/levrough/usiniv.h"
#include "programs/roughing/test_contours.h"

namespace kvl::levrough::cases {

using test::Pt;
using test::rectangle;
using test::reversed;
using test::square;

struct LevelSet {
  std::vector<float> x, y;
  std::vector<int> end, mark;
  std::vector<float> lx, ly;  // level limits
  std::vector<Pt> residuals;

  int add(const std::vector<Pt>& pts, int contour_mark = 0) {
    for (const Pt& p : pts) x.push_back(p.x), y.push_back(p.y);
    end.push_back(static_cast<int>(x.size()));
    mark.push_back(contour_mark);
    return static_cast<int>(end.size());
  }
  void add_limit(const std::vector<Pt>& pts) {
    lx.push_back(99999.0f), ly.push_back(99999.0f);
    for (const Pt& p : pts) lx.push_back(p.x), ly.push_back(p.y);
  }

  // The shared state for this set: nothing done, the marks, the residual
  // points free, links on their first pass of a new level.
  void reset_state(int pass_count = 1, int mode205 = 0) const {
    lrrdr = Lrrdr{};
    lrrdr.link = {pass_count, 0, 5.0f, 0};
    lrrdr.mode205 = mode205;
    for (std::size_t c = 0; c < mark.size(); ++c) lrrdr.mark[c] = mark[c];
    lrrdr.residuals.n = static_cast<int>(residuals.size());
    for (std::size_t r = 0; r < residuals.size(); ++r) {
      lrrdr.residuals.x[r] = residuals[r].x;
      lrrdr.residuals.y[r] = residuals[r].y;
    }
  }

  // The run's values of the tests: level Z -5 after a level at -2.5,
  // approach margin 3 (approach height 0.5, ramps from -2.5), clearance 25,
  // step width 4, entry angle 3, no entry point.
  LevelZone zone(int unit) const {
    LevelZone z;
    z.unit = unit;
    z.angle = 3.0f;
    z.npts = static_cast<int>(x.size());
    z.x = x.data();
    z.y = y.data();
    z.ncont = static_cast<int>(end.size());
    z.end = end.data();
    z.clearance = 25.0f;
    z.margin = 3.0f;
    z.link_clearance = 25.0f;
    z.approach = 0.5f;
    z.zlevel = -5.0f;
    z.step = 4.0f;
    z.ztop = -2.5f;
    z.small = 6.0f;
    z.nlim = static_cast<int>(lx.size());
    z.lx = lx.data();
    z.ly = ly.data();
    return z;
  }
};

}  // namespace kvl::levrough::cases
