/*
 * Builds circles and arcs from points in single precision: a centre from two points and a radius,
 * the crossings of two circles, and arcs sampled into point lists. The functions keep no state and
 * do not call one another; they share the distance, side and product helpers of the geometry
 * header. Inputs come by reference but are read before any result is written, so a caller may pass
 * one variable as both. Degenerate input is answered with kNoPoint, a bare chord or a flag,
 * depending on the function.
 */
#include "machining/geometry/circles.h"

#include <cmath>

#include "machining/geometry/geometry.h"
#include "platform/saturate.h"

namespace kvl::machining {

namespace {

constexpr float kTwoPi = 6.28318531f;
constexpr int kCersegMaxSamples = 999;
constexpr float kCersegNoNearest = 9999.0f;  // start of the nearest-to-P1 search
constexpr float kArcEps = 0.0000001f;

}  // namespace

// Steps from the midpoint at right angles to P1-P2, to the left for a positive radius and to the
// right for a negative one. For (0,0), (6,0) and r = 5, s is 8/6 and the centre (3,4); r = -5
// gives (3,-4). A radius below half the chord clamps q to 0, which puts the centre on the
// midpoint.
void cercen(const float& x1, const float& y1, const float& x2, const float& y2, const float& r,
            float& xc, float& yc) {
  const float dx = x2 - x1, dy = y2 - y1, rr = r;
  const float l2 = dx * dx + dy * dy;
  if (l2 == 0.0f) {  // coincident points: no single centre
    xc = yc = kNoPoint;
    return;
  }
  const float q = 4.0f * rr * rr / l2 - 1.0f;
  float s = std::sqrt(q > 0.0f ? q : 0.0f);
  if (rr < 0.0f) s = -s;
  const float mx = (x1 + x2) / 2.0f, my = (y1 + y2) / 2.0f;
  xc = mx + s * -dy / 2.0f;
  yc = my + s * dx / 2.0f;
}

void intcer(const float& x1, const float& y1, const float& r1, const float& x2, const float& y2,
            const float& r2, float& xa, float& ya, float& xb, float& yb) {
  constexpr float kMeet = 0.00001f;
  const float c1x = x1, c1y = y1, c2x = x2, c2y = y2, ra = r1, rb = r2;
  float d;
  dist3(c1x, c1y, 0.0f, c2x, c2y, 0.0f, d);
  const float a1 = std::abs(ra), a2 = std::abs(rb);
  // Coincident centres and a zero first radius have no defined crossing.
  if (d - (a1 + a2) >= kMeet || std::abs(a1 - a2) - d > kMeet || d == 0.0f || ra == 0.0f) {
    xa = ya = xb = yb = kNoPoint;
    return;
  }
  // Cosine of the angle at the first centre between the centre line and a crossing. Radii 5 and 5
  // with centres 6 apart give c = 0.6 and s = 0.8.
  const float c = (ra * ra + d * d - rb * rb) / (2.0f * d * a1);
  // Circles that miss by less than kMeet get this far with c slightly beyond 1; abs keeps the root
  // real.
  const float s = std::sqrt(std::abs(1.0f - c * c));
  const float ux = (c2x - c1x) / d, uy = (c2y - c1y) / d;
  const float nx = -uy, ny = ux;
  // The sign of the first radius only swaps the two answers: when it is positive, A lies to the
  // right of the direction from centre 1 to centre 2.
  const float sigma = ra >= 0.0f ? 1.0f : -1.0f;
  xa = c1x + a1 * (c * ux - sigma * s * nx);
  ya = c1y + a1 * (c * uy - sigma * s * ny);
  xb = c1x + a1 * (c * ux + sigma * s * nx);
  yb = c1y + a1 * (c * uy + sigma * s * ny);
}

void cerseg(float& tol, const float& xc, const float& yc, const float& r, const float& x1,
            const float& y1, const float& x2, const float& y2, int& n, float* x, float* y) {
  const float cx = xc, cy = yc, rad = r, p1x = x1, p1y = y1, p2x = x2, p2y = y2;
  n = 0;
  // Changes the caller's tolerance too. With t at most the radius, the acos argument below stays
  // between 0 and 1.
  if (rad < tol) tol = rad;
  const float t = tol;
  int count = 0;
  float start = 0.0f, step = 0.0f;
  int side = 0;
  cote2(p1x, p1y, p2x, p2y, cx, cy, side);
  if (rad > 0.0f && t > 0.0f && side != 0) {
    // The angle whose chord departs from the arc by t: r = 10 and t = 1 give about 0.90 rad, hence
    // 7 samples round the circle.
    const float delta = 2.0f * std::acos(1.0f - t / rad);
    if (delta > 0.0f) {  // 0 when the tolerance is too fine for single precision
      start = side == 1 ? 0.0f : kTwoPi;
      const float end = side == 1 ? kTwoPi : 0.0f;
      step = side == 1 ? delta : -delta;
      count = platform::saturating_int((end - start + step) / step);
    }
  }

  float chord;
  dist3(p1x, p1y, 0.0f, p2x, p2y, 0.0f, chord);
  float kept_x[kCersegMaxSamples], kept_y[kCersegMaxSamples];
  int kept = 0;
  int nearest = -1;
  float nearest_d = kCersegNoNearest;
  for (int i = 0; i < count && kept < kCersegMaxSamples; ++i) {
    const float a = start + static_cast<float>(i) * step;
    const float qx = cx + rad * std::cos(a), qy = cy + rad * std::sin(a);
    float d1, d2, dl;
    dist3(qx, qy, 0.0f, p1x, p1y, 0.0f, d1);
    dist3(qx, qy, 0.0f, p2x, p2y, 0.0f, d2);
    distdr(qx, qy, 0.0f, p1x, p1y, 0.0f, p2x, p2y, 0.0f, dl);
    if (!(chord >= d1 && chord >= d2 && dl < rad)) continue;
    // Only the arc on the far side of the chord from the centre: past about
    // 120 degrees the distance tests above also pass points of the other arc
    // near P1 and P2, which would make the arc loop round the circle.
    int q_side = 0;
    cote2(p1x, p1y, p2x, p2y, qx, qy, q_side);
    if (q_side == side) continue;
    if (d1 <= nearest_d) {  // on a tie the later sample
      nearest_d = d1;
      nearest = kept;
    }
    kept_x[kept] = qx;
    kept_y[kept] = qy;
    ++kept;
  }

  // P1 and P2 are always written, so x and y need room for kCersegMaxSamples + 2 points.
  int m = 0;
  x[m] = p1x, y[m] = p1y, ++m;
  // The sweep starts at angle 0, which may fall inside the arc and split it. Starting at the
  // sample nearest P1 and wrapping restores the order: 5 kept with nearest 3 come out as 3, 4, 0,
  // 1, 2.
  if (nearest >= 0) {
    for (int i = nearest; i < kept; ++i) x[m] = kept_x[i], y[m] = kept_y[i], ++m;
    for (int i = 0; i < nearest; ++i) x[m] = kept_x[i], y[m] = kept_y[i], ++m;
  }
  x[m] = p2x, y[m] = p2y, ++m;
  n = m;
}

// Samples an arc tangent to AB at A and bending towards C; B only gives the direction and the
// plane. Points run from C's end back to A.
void arc3p(const float& ax, const float& ay, const float& az, const float& bx, const float& by,
           const float& bz, const float& cx, const float& cy, const float& cz, int& n, float* x,
           float* y, float* z, float& r, int& flag) {
  const float pax = ax, pay = ay, paz = az, pcx = cx, pcy = cy, pcz = cz;
  const float abx = bx - ax, aby = by - ay, abz = bz - az;
  float lab, wx, wy, wz, dline;
  dist3(pax, pay, paz, bx, by, bz, lab);
  prodvec(pax, pay, paz, bx, by, bz, bx, by, bz, pcx, pcy, pcz, wx, wy, wz);
  const float lw = std::sqrt(wx * wx + wy * wy + wz * wz);
  distdr(pcx, pcy, pcz, pax, pay, paz, bx, by, bz, dline);
  if (lab <= kArcEps || lw <= kArcEps || dline <= kArcEps) {
    // r is left unset here, so callers must look at flag first.
    n = 1;
    x[0] = y[0] = z[0] = 0.0f;
    flag = 1;
    return;
  }
  const float ux = abx / lab, uy = aby / lab, uz = abz / lab;
  wx /= lw, wy /= lw, wz /= lw;
  const float vx = wy * uz - wz * uy, vy = wz * ux - wx * uz, vz = wx * uy - wy * ux;
  const float acx = pcx - pax, acy = pcy - pay, acz = pcz - paz;
  const float p = ux * acx + uy * acy + uz * acz;
  const float q = vx * acx + vy * acy + vz * acz;
  // Radius of the circle tangent at A that passes through C: p = 3, q = 1 gives 10 / 2 = 5.
  const float through_c = (p * p + q * q) / (2.0f * std::abs(q));
  // When p + 0.5 wins, the arc no longer reaches C: p = q = 4 gives 4.5 instead of 4, and the
  // first point has h of about 2.44.
  const float rad = through_c > p + 0.5f ? through_c : p + 0.5f;
  constexpr int kArcPoints = 11;
  for (int i = 0; i < kArcPoints; ++i) {
    const float pp = p * static_cast<float>(kArcPoints - 1 - i) / 10.0f;
    const float radicand = rad * rad - pp * pp;
    const float root = std::sqrt(radicand > 0.0f ? radicand : 0.0f);
    const float h = q > 0.0f ? rad - root : rad + root;
    x[i] = pax + pp * ux + h * vx;
    y[i] = pay + pp * uy + h * vy;
    z[i] = paz + pp * uz + h * vz;
  }
  n = kArcPoints;
  r = rad;
  flag = 0;
}

}  // namespace kvl::machining
