/*
 * Answers whether a hop, an arc or a lead point conflicts with the limits or a contour, writing
 * the result to the caller's flag on every path. The functions keep no state between calls.
 * coupniv looks for a real crossing first and samples around the midpoint only when none counts,
 * which catches hops lying wholly inside.
 */
#include "programs/levrough/limits.h"

#include "machining/geometry/geometry.h"
#include "machining/geometry/inside.h"
#include "machining/geometry/intersect.h"
#include "programs/roughing/nearest.h"

namespace kvl::levrough {

namespace {

constexpr float kPenUp = 99990.0f;
constexpr float kEndClearance = 0.1f;  // coupniv: crossings this near an end do not count
constexpr float kProbe = 0.5f;         // coupniv: the four probes around the midpoint
constexpr int kProbesInside = 3;       // more than this many of the 5 inside: crossing
constexpr float kNearShare = 0.75f;    // arcprox

}  // namespace

void coupniv(const int& nlim, const float* lx, const float* ly, const float& ax, const float& ay, const float& bx,
             const float& by, int& flag) {
  const float x1 = ax, y1 = ay, x2 = bx, y2 = by;
  const int n = nlim;
  for (int j = 1; j < n; ++j) {
    // Loops share the same arrays, so without this test the end of one would be joined to the
    // start of the next.
    if (lx[j - 1] > kPenUp || lx[j] > kPenUp) continue;
    int cross = 0;
    float xi, yi;
    machining::intseg(cross, x1, y1, x2, y2, lx[j - 1], ly[j - 1], lx[j], ly[j], xi, yi);
    if (cross != 1) continue;
    float da, db;
    machining::dist3(xi, yi, 0.0f, x1, y1, 0.0f, da);
    machining::dist3(xi, yi, 0.0f, x2, y2, 0.0f, db);
    // A crossing close to an end settles nothing: the remaining segments are still tried, then the
    // probes.
    if (da > kEndClearance && db > kEndClearance) {
      flag = 1;
      return;
    }
  }
  const float mx = (x1 + x2) / 2.0f, my = (y1 + y2) / 2.0f;
  const float probes[5][2] = {{0, 0}, {kProbe, kProbe}, {kProbe, -kProbe}, {-kProbe, kProbe}, {-kProbe, -kProbe}};
  int inside = 0;
  for (const auto& p : probes) {
    int in = 0;
    machining::ptdans(0, mx + p[0], my + p[1], in, n, lx, ly);
    inside += in;
  }
  flag = inside > kProbesInside ? 1 : 0;
}

void arcniv(const int& nlim, const float* lx, const float* ly, const int& narc, const float* ax, const float* ay,
            const int& mode, int& flag) {
  // With five points, mode 1 tests 1 to 3 and any other mode 3 to 5. Below three points the range
  // is empty and the flag is 0.
  const int from = mode == 1 ? 1 : 3, to = mode == 1 ? narc - 2 : narc;
  int found = 0;
  for (int i = from; i <= to && found == 0; ++i) machining::ptdans(0, ax[i - 1], ay[i - 1], found, nlim, lx, ly);
  flag = found;
}

void arcprox(const int& npts, const float* x, const float* y, const int& first, const int& last, const int& step,
             const float& px, const float& py, const float& r, int& flag) {
  (void)npts;
  // A step of 0 would keep the loop below from advancing.
  const int s = step < 1 ? 1 : step;
  const float reach = kNearShare * r;
  const auto near = [&](int i, int j) {
    float fx, fy, d;
    segment_foot(px, py, x[i - 1], y[i - 1], x[j - 1], y[j - 1], fx, fy, d);
    return d < reach;
  };
  int i = first;
  for (; i <= last - s; i += s) {
    if (near(i, i + s)) {
      flag = 1;
      return;
    }
  }
  // From 1 to 11 in steps of 3 the loop ends with i = 10, leaving segment (10, 11); in steps of 5
  // it ends at 11 and nothing is left.
  flag = i < last && near(i, last) ? 1 : 0;
}

}  // namespace kvl::levrough
