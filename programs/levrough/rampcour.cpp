/*
 * Turns a contour and the current point into an entry pass that winds down round the contour and
 * then makes one lap at the level. rampcour writes the pass through an EntryWriter. ptarret reads
 * such a pass back from a named file and picks a stop point from it. The two share no state but
 * the record format, so the file must be closed before it is read.
 */
#include "programs/levrough/rampcour.h"

#include <algorithm>
#include <cmath>

#include "machining/geometry/geometry.h"
#include "machining/geometry/inside.h"
#include "programs/roughing/ecrfirst.h"
#include "programs/roughing/entry_file.h"
#include "programs/roughing/nearest.h"

namespace kvl::levrough {

namespace {

constexpr float kFlatHeight = 0.02f;   // no ramp for heights up to this
constexpr float kSteepAngle = 80.0f;   // from here on a short steep ramp
constexpr float kSteepTan = 100.0f;
constexpr float kSteepLength = 0.01f;
constexpr float kPi = 3.141593f;
constexpr float kTanGuard = 0.00001f;
constexpr float kFar = 1000000.0f;
constexpr float kNoPoint = 99999.0f;
constexpr float kPenUp = 99990.0f;
constexpr int kStopMaxPoints = 100;  // ptarret: passes of this many points have no stop point
constexpr float kNarrow = 0.2f;      // ptarret: interior distance of a narrow pass

}  // namespace

void rampcour(const int& npts, const float* x, const float* y, const float& height, const float& angle,
              const float& cx, const float& cy, const float& zlevel) {
  const int n = npts;
  const float h = height, level = zlevel, a_deg = angle;
  // The negated test also turns away a NaN height, and returning before the writer exists leaves
  // no new file.
  if (!(h > kFlatHeight) || n < 1) return;

  RunFoot s;
  s.d = kFar;
  s.x = x[0];
  s.y = y[0];
  nearest_on_run(cx, cy, x, y, 1, n, s);
  const int k = s.seg == 0 ? 1 : s.seg;
  // The walk's order: k + 1 .. n - 1, then 1 .. k.
  const auto after = [&](int v) { return v == k ? (k + 1 <= n - 1 ? k + 1 : 1) : (v == n - 1 ? 1 : v + 1); };
  const int walk_start = k + 1 <= n - 1 ? k + 1 : 1;

  EntryWriter out;
  out.put(s.x, s.y, level + h);

  float tn, ramp_length;
  if (a_deg >= kSteepAngle) {
    tn = kSteepTan;
    ramp_length = kSteepLength;
  } else {
    tn = std::tan(a_deg * kPi / 180.0f);
    // The guard keeps the length finite at angle 0: a height of 1 gives 1 / 0.00001 = 100000.
    ramp_length = h / (tn + kTanGuard);
  }

  float a = 0.0f, wx = s.x, wy = s.y, qx = s.x, qy = s.y;
  int v = walk_start;   // the next point of the walk
  bool reached = false;
  for (int lap = 0; lap < kRampMaxLaps && !reached; ++lap) {
    const float lap_start = a;
    for (int steps = 0; steps < std::max(n - 1, 1); ++steps) {
      float d;
      machining::dist3(wx, wy, 0.0f, x[v - 1], y[v - 1], 0.0f, d);
      a += d;
      if (ramp_length > a) {
        out.put(x[v - 1], y[v - 1], level + (ramp_length - a) * tn);
        wx = x[v - 1], wy = y[v - 1];
        v = after(v);
        continue;
      }
      // a - d is the length before this step, so t is the share of it still needed: with R =
      // 47.69, a = 55 and d = 10, t = 0.269.
      float t = d > 0.0f ? (ramp_length - (a - d)) / d : 0.0f;
      if (!(t > 0.0f)) t = 0.0f;
      if (t > 1.0f) t = 1.0f;
      qx = wx + t * (x[v - 1] - wx);
      qy = wy + t * (y[v - 1] - wy);
      reached = true;
      break;
    }
    if (!reached && !(a > lap_start)) break;
  }
  if (!reached) qx = wx, qy = wy;
  out.put(qx, qy, level);

  // v is the point ahead of Q, so the lap goes on in the walk's direction and closes at Q.
  for (int i = v; i <= n; ++i) out.put(x[i - 1], y[i - 1], kAtLevel);
  for (int i = 1; i <= v - 1; ++i) out.put(x[i - 1], y[i - 1], kAtLevel);
  out.put(qx, qy, kAtLevel);
  out.close();
}

void ptarret(platform::CFText name, float& sx, float& sy) {
  float kx[kStopMaxPoints], ky[kStopMaxPoints];
  int kept = 0;
  sx = kNoPoint, sy = kNoPoint;
  EntryReader in(name.trimmed());
  EntryRecord r;
  while (in.next(r)) {
    if (!(r.x < kPenUp)) continue;
    // A 100th kept point leaves with the no-point values set above; 99 are still measured.
    if (kept == kStopMaxPoints - 1) {
      in.close();
      return;
    }
    kx[kept] = r.x, ky[kept] = r.y;
    ++kept;
  }
  in.close();
  if (ptdouble(kept, kx, ky, 1, kept) == 1) return;
  float px, py, dist;
  machining::ptcont(kept, kx, ky, px, py, dist);
  if (dist >= kNarrow) return;
  // Starting below zero lets even a point that coincides with the first be taken.
  float best = -1.0f;
  for (int i = 2; i <= kept; ++i) {
    float d;
    machining::dist3(kx[i - 1], ky[i - 1], 0.0f, kx[0], ky[0], 0.0f, d);
    if (d >= best) best = d, sx = kx[i - 1], sy = ky[i - 1];
  }
}

}  // namespace kvl::levrough
