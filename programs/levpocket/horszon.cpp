#include "programs/levpocket/horszon.h"

#include <algorithm>
#include <cmath>

#include "machining/geometry/geometry.h"
#include "machining/geometry/inside.h"
#include "programs/workfiles/stops.h"

namespace kvl::levpocket {

namespace {

constexpr float kNoFoot = 10000000.0f;   // distpol's start value
constexpr float kMinStep = 0.1f;         // horszon's subdivision
constexpr float kStepShare = 0.001f;
constexpr float kOnContour = 0.01f;      // a hop point this near a contour resets its count
constexpr int kLeaveCount = 3;           // a count above this: the hop leaves the zone
constexpr int kHopPoints = 1001;         // decoup gives at most 1000 steps
// A contour whose box lies farther than this from every hop point can
// neither hold a hop point (ptdans moves a test x by at most 0.001) nor
// come within 0.01 of one, so its count stays 0.
constexpr double kBoxReach = 0.02;

struct Box {
  double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
  void add(double x, double y) {
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  bool finite() const { return std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1); }
  // Whether the two boxes come within `reach` of each other.
  bool near(const Box& o, double reach) const {
    return o.x0 <= x1 + reach && o.x1 >= x0 - reach && o.y0 <= y1 + reach && o.y1 >= y0 - reach;
  }
};

}  // namespace

float distpol(const float& px, const float& py, const int& n, const float* x, const float* y) {
  float best = kNoFoot;
  for (int i = 0; i + 1 < n; ++i) {
    const float a[3] = {x[i], y[i], 0.0f}, b[3] = {x[i + 1], y[i + 1], 0.0f};
    int within = 0;
    float fx = 0.0f, fy = 0.0f, fz = 0.0f;
    machining::projseg(within, px, py, 0.0f, a, b, fx, fy, fz);
    if (within != 1) continue;
    float d = 0.0f;
    machining::dist3(px, py, 0.0f, fx, fy, 0.0f, d);
    best = std::min(best, d);
  }
  return best;
}

int horszon(const int& npts, const float* x, const float* y, const int* end, const int& g, const float& ax,
            const float& ay, const float& bx, const float& by) {
  (void)npts;
  const int groups = g;
  for (int k = 1; k <= groups; ++k) {
    const int first = k == 1 ? 1 : end[k - 2] + 1;
    if (end[k - 1] - first + 1 > kHopMaxRun) workfiles::stop_run("nn>5000");
  }

  const float a[3] = {ax, ay, 0.0f}, b[3] = {bx, by, 0.0f};
  float length = 0.0f;
  machining::dist3(ax, ay, 0.0f, bx, by, 0.0f, length);
  const float step = std::max(kMinStep, kStepShare * length);
  float hx[kHopPoints], hy[kHopPoints], hz[kHopPoints];
  int nh = 0;
  machining::decoup(a, b, step, nh, hx, hy, hz);
  Box hop;
  for (int t = 0; t < nh; ++t) hop.add(hx[t], hy[t]);

  for (int k = 1; k <= groups; ++k) {
    const int first = k == 1 ? 1 : end[k - 2] + 1;
    const int n = end[k - 1] - first + 1;
    const float* cx = x + first - 1;
    const float* cy = y + first - 1;
    if (k > 1 && hop.finite()) {
      Box box;
      for (int i = 0; i < n; ++i) box.add(cx[i], cy[i]);
      const double magnitude = std::max({std::fabs(hop.x0), std::fabs(hop.x1), std::fabs(hop.y0), std::fabs(hop.y1)});
      if (box.finite() && !box.near(hop, kBoxReach + 1.0e-6 * magnitude)) continue;
    }
    const int mode = k == 1 ? 1 : 0;  // outside contour 1, inside the others
    int count = 0;
    for (int t = 0; t < nh; ++t) {
      if (count != 0 && distpol(hx[t], hy[t], n, cx, cy) < kOnContour) count = 0;
      int hit = 0;
      machining::ptdans(mode, hx[t], hy[t], hit, n, cx, cy);
      count += hit;
      if (count > kLeaveCount) return 1;
    }
  }
  return 0;
}

}  // namespace kvl::levpocket
