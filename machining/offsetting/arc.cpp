#include "machining/offsetting/arc.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "machining/geometry/circles.h"
#include "machining/geometry/geometry.h"
#include "platform/saturate.h"

namespace kvl::machining {

namespace {

constexpr float kTwoPi = 6.28318531f;     // cerseg's turn
constexpr int kMaxKept = 999;             // cerseg's kept samples
constexpr float kNoNearest = 9999.0f;     // cerseg's start of the nearest search
constexpr double kMinStep = 0.0001;       // finer steps: cerseg itself

// The kept-sample test of cerseg for sample angle a.
bool kept_sample(float a, float cx, float cy, float rad, float p1x, float p1y, float p2x, float p2y,
                 float chord, int side, float& qx, float& qy, float& d1) {
  qx = cx + rad * std::cos(a), qy = cy + rad * std::sin(a);
  float d2, dl;
  dist3(qx, qy, 0.0f, p1x, p1y, 0.0f, d1);
  dist3(qx, qy, 0.0f, p2x, p2y, 0.0f, d2);
  distdr(qx, qy, 0.0f, p1x, p1y, 0.0f, p2x, p2y, 0.0f, dl);
  if (!(chord >= d1 && chord >= d2 && dl < rad)) return false;
  int q_side = 0;
  cote2(p1x, p1y, p2x, p2y, qx, qy, q_side);
  return q_side != side;
}

}  // namespace

void corner_arc(float& tol, const float& xc, const float& yc, const float& r, const float& x1,
                const float& y1, const float& x2, const float& y2, int& n, float* x, float* y) {
  const float cx = xc, cy = yc, rad = r, p1x = x1, p1y = y1, p2x = x2, p2y = y2;
  const float t = rad < tol ? rad : tol;
  int side = 0;
  cote2(p1x, p1y, p2x, p2y, cx, cy, side);
  const float delta = rad > 0.0f && t > 0.0f && side != 0 ? 2.0f * std::acos(1.0f - t / rad) : 0.0f;
  float chord;
  dist3(p1x, p1y, 0.0f, p2x, p2y, 0.0f, chord);
  // A kept sample Q lies within chord of P1 and about r from C, so its angle
  // round C is within phi of P1's: |Q - P1| >= 2 sqrt(|QC| |P1C|) sin(phi / 2).
  // The slack covers the rounding of Q and of the distances.
  const double slack = 1e-6 * (std::abs(static_cast<double>(cx)) + std::abs(static_cast<double>(cy)) + rad) + 1e-30;
  const double rho = std::hypot(static_cast<double>(p1x) - cx, static_cast<double>(p1y) - cy);
  const double q_min = static_cast<double>(rad) - slack;
  const double reach = chord * (1.0 + 1e-6) + slack;
  const double s = q_min > 0.0 && rho > 0.0 ? reach / (2.0 * std::sqrt(q_min * rho)) : 2.0;
  const double step = delta;
  if (!(delta > 0.0f) || !(s < 0.999) || step < kMinStep) {
    cerseg(tol, xc, yc, r, x1, y1, x2, y2, n, x, y);  // nothing to gain, or out of reach
    return;
  }
  tol = t;
  const double phi = 2.0 * std::asin(s) + 1e-6;
  const float start = side == 1 ? 0.0f : kTwoPi;
  const float end = side == 1 ? kTwoPi : 0.0f;
  const float fstep = side == 1 ? delta : -delta;
  const int count = platform::saturating_int((end - start + fstep) / fstep);
  const int per_turn = static_cast<int>(2.0 * M_PI / step + 0.5);
  const int half = static_cast<int>(phi / step) + 2;
  if (2 * half + 1 >= per_turn) {
    cerseg(tol, xc, yc, r, x1, y1, x2, y2, n, x, y);
    return;
  }
  // Sample i sits at about i step (side 1) or 2 pi - i step (side -1).
  double theta = std::atan2(static_cast<double>(p1y) - cy, static_cast<double>(p1x) - cx);
  if (theta < 0.0) theta += 2.0 * M_PI;
  const double pos = side == 1 ? theta / step : (2.0 * M_PI - theta) / step;
  const int centre = static_cast<int>(std::floor(pos + 0.5));

  float kept_x[kMaxKept], kept_y[kMaxKept];
  int kept = 0, nearest = -1;
  float nearest_d = kNoNearest;
  // The windows round the centre one turn down, here and one turn up, in
  // ascending order as cerseg walks them.
  for (const int shift : {-per_turn, 0, per_turn}) {
    const int lo = std::max(centre + shift - half, 0);
    const int hi = std::min(centre + shift + half, count - 1);
    for (int i = lo; i <= hi && kept < kMaxKept; ++i) {
      const float a = start + static_cast<float>(i) * fstep;
      float qx, qy, d1;
      if (!kept_sample(a, cx, cy, rad, p1x, p1y, p2x, p2y, chord, side, qx, qy, d1)) continue;
      if (d1 <= nearest_d) nearest_d = d1, nearest = kept;
      kept_x[kept] = qx, kept_y[kept] = qy, ++kept;
    }
  }
  int m = 0;
  x[m] = p1x, y[m] = p1y, ++m;
  if (nearest >= 0) {
    for (int i = nearest; i < kept; ++i) x[m] = kept_x[i], y[m] = kept_y[i], ++m;
    for (int i = 0; i < nearest; ++i) x[m] = kept_x[i], y[m] = kept_y[i], ++m;
  }
  x[m] = p2x, y[m] = p2y, ++m;
  n = m;
}

}  // namespace kvl::machining
