/*
 * Picks one user point as plunge point by testing candidates against the contours and then against
 * the part below. Cheap polygon tests come first, the height at the point next, and the profile
 * along the way last. The tried flags carry over from stage 1 to the later passes, and each pass
 * that does not return marks at least one more point, so the loop ends.
 */
#include "programs/roughing/choixper.h"

#include <algorithm>
#include <vector>

#include "machining/geometry/inside.h"
#include "programs/roughing/detours.h"
#include "programs/roughing/nearest.h"
#include "programs/roughing/part_queries.h"
#include "programs/workfiles/stops.h"

namespace kvl::levrough {

namespace {

constexpr int kMaxPolygon = 5000;
constexpr float kFar = 1000000.0f;
constexpr float kBlocked = 10000000.0f;  // a profile without points
constexpr float kClearWay = 0.3f;        // the way stays at or below level Z + 0.3
constexpr float kClearSpot = 0.5f;       // the part at the point at most level Z + 0.5
constexpr float kStageOneStep = 2.0f;
constexpr float kStageOneStepShare = 0.002f;
constexpr float kStageTwoStep = 1.0f;

struct Polygon {
  int first, last;
  int n() const { return last - first + 1; }
};

// The highest part point along u -> Q with the step; kBlocked without points.
float way_height(float ux, float uy, float qx, float qy, float step, std::vector<float>& pts) {
  part_projsegb(ux, uy, qx, qy, 0.0f, step, pts);
  const int n = static_cast<int>(pts.size() / 3);
  // Without this return z would stay 0, and an empty profile would count as a clear way at levels
  // of -0.3 and above.
  if (n == 0) return kBlocked;
  float z = 0.0f;
  zmaxpts(pts.data(), n, z);
  return z;
}

// The search starts from the run's first point at distance kFar, so q has coordinates from the
// outset.
RunFoot nearest_of(float ux, float uy, const float* x, const float* y, Polygon p) {
  RunFoot q;
  q.d = kFar;
  q.x = x[p.first - 1];
  q.y = y[p.first - 1];
  nearest_on_run(ux, uy, x, y, p.first, p.last, q);
  return q;
}

}  // namespace

void choixper(const int& mode205, const int& npts, const float* x, const float* y, const int& ncont, const int* end,
              const int* closed, const int* stock_kind, const float& zlevel, const int& nuser, const float* ux,
              const float* uy, int& index, int& kind) {
  (void)npts;
  index = kPlungeNone;
  kind = kPlungeNone;
  if (ncont < 1) return;
  if (end[0] > kMaxPolygon) workfiles::stop_run("id(1)>5000");
  const float level = zlevel;
  const Polygon outer{1, end[0]};
  std::vector<char> tried(static_cast<std::size_t>(std::max(nuser, 0)), 0);
  std::vector<float> pts;

  for (bool first_pass = true;; first_pass = false) {
    // Follows the last island examined. Islands skipped below leave it unchanged, so with none
    // examined the way is measured to contour 1.
    Polygon in_hand = outer;
    if (mode205 == 0 && first_pass) {
      int best = 0;
      float best_d = 0.0f;
      for (int u = 1; u <= nuser; ++u) {
        if (tried[u - 1]) continue;
        int outside = 0;
        machining::ptdans(1, ux[u - 1], uy[u - 1], outside, outer.n(), x, y);
        if (outside != 1) continue;
        // Marked even if its way turns out blocked: stage 2 does not look at an outside point
        // again.
        tried[u - 1] = 1;
        const RunFoot q = nearest_of(ux[u - 1], uy[u - 1], x, y, outer);
        // The floor of 2 holds up to a distance of 1000; at 1500 the step is 3.
        const float step = std::max(kStageOneStep, kStageOneStepShare * q.d);
        const float z = way_height(ux[u - 1], uy[u - 1], q.x, q.y, step, pts);
        if (level + kClearWay >= z && (best == 0 || q.d <= best_d)) best = u, best_d = q.d;
      }
      if (best != 0) {
        index = best;
        kind = kPlungeNoEntry;
        return;
      }
    }

    int u = 0;
    for (int k = 1; k <= nuser && u == 0; ++k) {
      if (tried[k - 1]) continue;
      int inside = 0;
      machining::ptdans(0, ux[k - 1], uy[k - 1], inside, outer.n(), x, y);
      if (inside == 1) u = k;
    }
    if (u == 0) return;
    tried[u - 1] = 1;
    const float px = ux[u - 1], py = uy[u - 1];

    bool rejected = false;
    for (int k = 2; k <= ncont && !rejected; ++k) {
      if (closed[k - 1] == 0 || (mode205 != 0 && stock_kind[k - 1] == 0)) continue;
      // end holds last indices from 1: with ends 5 and 10, contour 2 is points 6 to 10 and its
      // arrays start at x + 5.
      const Polygon island{end[k - 2] + 1, end[k - 1]};
      if (island.n() > kMaxPolygon) workfiles::stop_run("nn>5000");
      in_hand = island;
      int outside = 0;
      machining::ptdans(1, px, py, outside, island.n(), x + island.first - 1, y + island.first - 1);
      if (outside == 0) rejected = true;
    }
    if (rejected) continue;

    float z = 0.0f;
    int flag = 0;
    part_zpoint(px, py, 0.0f, z, flag);
    // A continue gives up this point only; the next pass takes the next untried one.
    if (flag == 1 || z > level + kClearSpot) continue;

    const RunFoot q = nearest_of(px, py, x, y, in_hand);
    if (level + kClearWay >= way_height(px, py, q.x, q.y, kStageTwoStep, pts)) {
      index = u;
      kind = kPlungeEntry;
      return;
    }
  }
}

}  // namespace kvl::levrough
