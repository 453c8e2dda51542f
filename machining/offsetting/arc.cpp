#include "machining/offsetting/arc.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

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
  // round C is within phi1 of P1's: |Q - P1| >= 2 sqrt(|QC| |P1C|) sin(phi1 / 2);
  // the same holds from P2. The slack covers the rounding of Q and of the
  // distances.
  const double slack =
      1e-6 * (std::abs(static_cast<double>(cx)) + std::abs(static_cast<double>(cy)) + rad) + 1e-30;
  const double q_min = static_cast<double>(rad) - slack;
  const double reach = chord * (1.0 + 1e-6) + slack;
  const auto half_width = [&](float px, float py) {
    const double dx = static_cast<double>(px) - cx, dy = static_cast<double>(py) - cy;
    const double rho = std::sqrt(dx * dx + dy * dy);
    const double sn = q_min > 0.0 && rho > 0.0 ? reach / (2.0 * std::sqrt(q_min * rho)) : 2.0;
    return sn < 0.999 ? 2.0 * std::asin(sn) + 1e-6 : -1.0;
  };
  const double step = delta;
  const double phi1 = half_width(p1x, p1y), phi2 = half_width(p2x, p2y);
  if (!(delta > 0.0f) || step < kMinStep || phi1 < 0.0 || phi2 < 0.0) {
    cerseg(tol, xc, yc, r, x1, y1, x2, y2, n, x, y);  // nothing to gain, or out of reach
    return;
  }
  tol = t;
  // The angles both windows share, from P1's angle.
  const double theta1 = std::atan2(static_cast<double>(p1y) - cy, static_cast<double>(p1x) - cx);
  double d12 = std::atan2(static_cast<double>(p2y) - cy, static_cast<double>(p2x) - cx) - theta1;
  if (d12 > M_PI) d12 -= 2.0 * M_PI;
  if (d12 < -M_PI) d12 += 2.0 * M_PI;
  const double lo = std::max(-phi1, d12 - phi2), hi = std::min(phi1, d12 + phi2);

  const float start = side == 1 ? 0.0f : kTwoPi;
  const float end = side == 1 ? kTwoPi : 0.0f;
  const float fstep = side == 1 ? delta : -delta;
  const int count = platform::saturating_int((end - start + fstep) / fstep);
  // Sample i sits at start + i step, within 0.00001 of it in float.
  int ranges[3][2];
  int nr = 0;
  if (lo <= hi) {
    constexpr double kAngleSlack = 0.00001;
    for (const double turn : {-2.0 * M_PI, 0.0, 2.0 * M_PI}) {
      const double a0 = theta1 + lo + turn - kAngleSlack, a1 = theta1 + hi + turn + kAngleSlack;
      const double first = side == 1 ? a0 / step : (static_cast<double>(kTwoPi) - a1) / step;
      const double last = side == 1 ? a1 / step : (static_cast<double>(kTwoPi) - a0) / step;
      const double i0 = std::max(std::ceil(first), 0.0), i1 = std::min(std::floor(last), count - 1.0);
      if (i0 <= i1) ranges[nr][0] = static_cast<int>(i0), ranges[nr][1] = static_cast<int>(i1), ++nr;
    }
  }
  if (nr == 2 && ranges[0][0] > ranges[1][0]) {
    std::swap(ranges[0], ranges[1]);
  }
  if (nr == 3 && side != 1) std::swap(ranges[0], ranges[2]);
  for (int k = 1; k < nr; ++k) {
    if (ranges[k][0] <= ranges[k - 1][1]) {  // windows meet: the whole turn
      cerseg(tol, xc, yc, r, x1, y1, x2, y2, n, x, y);
      return;
    }
  }

  float kept_x[kMaxKept], kept_y[kMaxKept];
  int kept = 0, nearest = -1;
  float nearest_d = kNoNearest;
  for (int k = 0; k < nr; ++k) {
    for (int i = ranges[k][0]; i <= ranges[k][1] && kept < kMaxKept; ++i) {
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
