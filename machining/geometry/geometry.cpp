/*
 * Computes plane and space geometry in single precision, handing results back through reference or
 * pointer parameters and keeping no state between calls. Small formulas feed larger ones: dist3
 * supplies lengths to decoup, prolong, decal2 and chemin, prodvec gives distdd its common normal,
 * and aire2 tells decal2 on which side an offset fell. Degenerate input, such as a zero-length
 * direction, is caught before the division and reported as kNoPoint or a flag, so callers must
 * test the output before using it. The one search, chemin, allocates its working arrays on each
 * call and stops the program when given too many points.
 */
#include "machining/geometry/geometry.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "platform/saturate.h"
#include "platform/stop.h"
#include "platform/units.h"

namespace kvl::machining {

namespace {

constexpr float kShortSegment = 0.00001f;  // decal2, prolong: no direction below this
// The output arrays hold 1001 points, so 1000 steps plus the closing B fill them exactly; a larger
// value would overrun the callers' buffers.
constexpr int kDecoupMaxSteps = 1000;
// The stop message in chemin spells out 300 as text, so both have to change together.
constexpr int kCheminMaxPoints = 300;

float norm3(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

// One list-directed console record: a leading blank, the items, a line end.
}  // namespace

void dist3(const float& x1, const float& y1, const float& z1, const float& x2, const float& y2,
           const float& z2, float& d) {
  d = norm3(x2 - x1, y2 - y1, z2 - z1);
}

void distdr(const float& px, const float& py, const float& pz, const float& ax, const float& ay,
            const float& az, const float& bx, const float& by, const float& bz, float& d) {
  const float ux = bx - ax, uy = by - ay, uz = bz - az;
  const float vx = px - ax, vy = py - ay, vz = pz - az;
  const float len = norm3(ux, uy, uz);
  if (len == 0.0f) {
    d = kNoPoint;
    return;
  }
  // The cross product's length is the area of the parallelogram on AB and AP; dividing by the base
  // |AB| leaves its height. For P = (5, -2, 0) and AB from the origin to (2, 0, 0) this is 4 / 2 =
  // 2, although P lies beyond B.
  d = norm3(uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx) / len;
}

void distdd(const float& x1, const float& y1, const float& z1, const float& x2, const float& y2,
            const float& z2, const float& x3, const float& y3, const float& z3, const float& x4,
            const float& y4, const float& z4, float& d) {
  float cx, cy, cz;
  prodvec(x1, y1, z1, x2, y2, z2, x3, y3, z3, x4, y4, z4, cx, cy, cz);
  const float len = norm3(cx, cy, cz);
  if (len == 0.0f) {
    d = kNoPoint;
    return;
  }
  // P1 - P3 joins the two lines, and its component along their common normal is the gap between
  // them. Dividing by len normalises the normal, and the absolute value drops its arbitrary
  // direction.
  d = std::abs((x1 - x3) * cx + (y1 - y3) * cy + (z1 - z3) * cz) / len;
}

void cote2(const float& x1, const float& y1, const float& x2, const float& y2, const float& px,
           const float& py, int& s) {
  // The comparison with zero has no tolerance, so a point that rounding moves slightly off the
  // line gets a side.
  const float cross = (x2 - x1) * (py - y1) - (y2 - y1) * (px - x1);
  s = cross > 0.0f ? 1 : (cross < 0.0f ? -1 : 0);
}

void cote4(const float& x1, const float& y1, const float& x2, const float& y2, const float& x3,
           const float& y3, const float& x4, const float& y4, int& s) {
  constexpr float kParallel = 0.0001f;
  // The product grows with both segment lengths, so kParallel bounds an area and not an angle: at
  // the same angle, segments ten times longer give a value a hundred times larger.
  const float cross = (x2 - x1) * (y4 - y3) - (y2 - y1) * (x4 - x3);
  if (std::abs(cross) < kParallel) {
    s = 0;
  } else {
    s = cross > 0.0f ? 1 : -1;
  }
}

void matvec(const float& x, const float& y, const float& z, float& u, float& v, float& w,
            const int& /*n*/, const float* r1, const float* r2, const float* r3) {
  // The copies let u, v, w be the same variables as x, y, z; without them, writing u would change
  // the x used by later code.
  const float px = x, py = y, pz = z;
  const float ou = r1[0] * px + r1[1] * py + r1[2] * pz;
  const float ov = r2[0] * px + r2[1] * py + r2[2] * pz;
  const float ow = r3[0] * px + r3[1] * py + r3[2] * pz;
  u = ou;
  v = ov;
  w = ow;
}

void cordeb(const float& r, const float& h, float& c) {
  if (!(r > 0.0f)) {
    c = 0.0f;
    return;
  }
  // q is the distance from centre to chord as a fraction of r. With r = 5 and h = 1, q = 0.8, the
  // radicand is 0.36 and the chord is 10 * 0.6 = 6.
  const float q = 1.0f - h / r;
  const float radicand = 1.0f - q * q;
  // A depth outside 0..2r has no chord; never a NaN.
  c = radicand > 0.0f ? 2.0f * r * std::sqrt(radicand) : 0.0f;
}

void decoup(const float* a, const float* b, const float& step, int& n, float* x, float* y,
            float* z) {
  const float ax = a[0], ay = a[1], az = a[2];
  const float bx = b[0], by = b[1], bz = b[2];
  const float st = step;
  float len;
  dist3(ax, ay, az, bx, by, bz, len);
  int k = 0;
  // The step is tested first, so a zero or negative one never reaches the division; k then stays 0
  // and only the ends are returned.
  if (st >= 0.000001f && len >= 0.0001f) k = platform::saturating_int(len / st);
  if (k <= 2) {
    n = 2;
    x[0] = ax, y[0] = ay, z[0] = az;
    x[1] = bx, y[1] = by, z[1] = bz;
    return;
  }
  // Beyond the limit the spacing becomes |AB| / 1000, which is still longer than the step asked
  // for.
  if (k > kDecoupMaxSteps) k = kDecoupMaxSteps;
  const float dx = bx - ax, dy = by - ay, dz = bz - az;
  const float fk = static_cast<float>(k);
  for (int i = 0; i < k; ++i) {
    const float fi = static_cast<float>(i);
    // Each point is computed from A by its index, so rounding errors do not add up along the
    // segment.
    x[i] = ax + dx * fi / fk;
    y[i] = ay + dy * fi / fk;
    z[i] = az + dz * fi / fk;
  }
  // B is copied rather than computed, which makes the last point exact.
  x[k] = bx, y[k] = by, z[k] = bz;
  n = k + 1;
}

void cerdroit(const int& mode, const float& r, const float& px, const float& py, const float& c,
              float& o1, float& o2) {
  const bool on_vertical = mode == 1;
  const float off = on_vertical ? px - c : py - c;
  const float base = on_vertical ? py : px;
  // Half the chord squared, by Pythagoras. A tangent line gives 0 and therefore two equal results;
  // only the square of r counts, so its sign has no effect.
  const float radicand = r * r - off * off;
  if (radicand < 0.0f) {  // the line misses the circle
    o1 = o2 = kNoPoint;
    return;
  }
  const float s = std::sqrt(radicand);
  o1 = base + s;
  o2 = base - s;
}

void projseg(int& flag, const float& px, const float& py, const float& pz, const float* a,
             const float* b, float& fx, float& fy, float& fz) {
  constexpr float kMinSquaredLength = 0.0000001f;
  const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
  const float l2 = dx * dx + dy * dy + dz * dz;
  // The outputs start as B - A and are replaced only when the foot lies on the segment, so a
  // caller must look at flag before reading them as a point.
  float ox = dx, oy = dy, oz = dz;
  int f = 0;
  if (l2 > kMinSquaredLength) {
    const float t = ((px - a[0]) * dx + (py - a[1]) * dy + (pz - a[2]) * dz) / l2;
    if (t >= 0.0f && t <= 1.0f) {
      f = 1;
      ox = a[0] + t * dx;
      oy = a[1] + t * dy;
      oz = a[2] + t * dz;
    }
  }
  flag = f;
  fx = ox;
  fy = oy;
  fz = oz;
}

void aire2(const float& x1, const float& y1, const float& x2, const float& y2, const float& x3,
           const float& y3, float& a) {
  a = ((x2 - x1) * (y3 - y1) - (x3 - x1) * (y2 - y1)) / 2.0f;
}

void det3(const int& /*n*/, const float* v1, const float* v2, const float* v3, float& d) {
  const float det = v1[0] * (v2[1] * v3[2] - v2[2] * v3[1]) -
                    v1[1] * (v2[0] * v3[2] - v2[2] * v3[0]) +
                    v1[2] * (v2[0] * v3[1] - v2[1] * v3[0]);
  d = std::abs(det);
}

void ptrapp(const float& x1, const float& y1, const float& x2, const float& y2, const float& k,
            float& xo, float& yo) {
  const float kk = k;
  // The formula divides by 1 + k, so ratios close to -1 have no usable point.
  if (std::abs(kk + 1.0f) <= 0.00001f) {
    xo = yo = kNoPoint;
    return;
  }
  const float ox = (x1 + kk * x2) / (1.0f + kk);
  const float oy = (y1 + kk * y2) / (1.0f + kk);
  xo = ox;
  yo = oy;
}

void prolong(const float& x1, const float& y1, const float& x2, const float& y2, const float& len,
             const int& mode, float& xo, float& yo) {
  const bool beyond_first = mode == 1;
  const float ex = beyond_first ? x1 : x2, ey = beyond_first ? y1 : y2;  // the end
  const float fx = beyond_first ? x2 : x1, fy = beyond_first ? y2 : y1;  // the far end
  const float l = len;
  // This test comes before the one on the segment, so a point segment still returns its end when
  // no length is asked for. Negative lengths also end here.
  if (l < kShortSegment) {
    xo = ex;
    yo = ey;
    return;
  }
  float seg;
  dist3(x1, y1, 0.0f, x2, y2, 0.0f, seg);
  if (seg < kShortSegment) {
    xo = yo = kNoPoint;
    return;
  }
  xo = ex + l * (ex - fx) / seg;
  yo = ey + l * (ey - fy) / seg;
}

void decal2(const int& side, const float& x1, const float& y1, const float& x2, const float& y2,
            const float& d, float& xa, float& ya, float& xb, float& yb) {
  const float p1x = x1, p1y = y1, p2x = x2, p2y = y2, dd = d;
  const float dx = p2x - p1x, dy = p2y - p1y;
  float len;
  dist3(p1x, p1y, 0.0f, p2x, p2y, 0.0f, len);
  if (len < kShortSegment) {
    xa = ya = xb = yb = kNoPoint;
    return;
  }
  // Offset to the right of P1->P2 for d > 0.
  const float ox = dd * dy / len, oy = dd * -dx / len;
  float a;
  // The triangle's sign shows where the offset fell, whatever the sign of d. For P1 = (0, 0), P2 =
  // (1, 0), d = 1 the offset is (0, -1) and the area -0.5; with side = 1 the product is negative,
  // so the offset is reversed to (0, 1).
  aire2(p1x + ox, p1y + oy, p1x, p1y, p2x, p2y, a);
  if (static_cast<float>(side) * a >= 0.0f) {
    xa = p1x + ox, ya = p1y + oy;
    xb = p2x + ox, yb = p2y + oy;
  } else {
    xa = p1x - ox, ya = p1y - oy;
    xb = p2x - ox, yb = p2y - oy;
  }
}

void angvec(const float& x1, const float& y1, const float& z1, const float& x2, const float& y2,
            const float& z2, const float& x3, const float& y3, const float& z3, const float& x4,
            const float& y4, const float& z4, float& a) {
  const float ux = x2 - x1, uy = y2 - y1, uz = z2 - z1;
  const float vx = x4 - x3, vy = y4 - y3, vz = z4 - z3;
  const float lu = norm3(ux, uy, uz), lv = norm3(vx, vy, vz);
  if (lu == 0.0f || lv == 0.0f) {
    a = kNoPoint;
    return;
  }
  const float c = std::abs((ux * vx + uy * vy + uz * vz) / (lu * lv));
  // Rounding can push the cosine of parallel vectors just above 1, where acos gives NaN, hence the
  // cap.
  a = std::acos(c < 1.0f ? c : 1.0f);
}

void prodvec(const float& x1, const float& y1, const float& z1, const float& x2, const float& y2,
             const float& z2, const float& x3, const float& y3, const float& z3, const float& x4,
             const float& y4, const float& z4, float& cx, float& cy, float& cz) {
  const float ux = x2 - x1, uy = y2 - y1, uz = z2 - z1;
  const float vx = x4 - x3, vy = y4 - y3, vz = z4 - z3;
  cx = uy * vz - uz * vy;
  cy = uz * vx - ux * vz;
  cz = ux * vy - uy * vx;
}

void chemin(const float& a, const float& b, const int& n, const float* x, const float* y,
            const float* z, int* k, float& len) {
  const int count = n;
  if (count > kCheminMaxPoints) platform::run_time_stop(" n > 300");
  // With no points, neither k nor len is written, so the caller keeps its old values.
  if (count < 1) return;
  len = 0.0f;
  for (int i = 0; i < count; ++i) k[i] = 0;

  const float first = a, last = b;
  const float spread = std::abs(last - first) / 4.0f;
  const float step = spread > 0.2f ? spread : 0.2f;
  // Counts the thresholds from a up to b: equal bounds give one attempt. When b lies below a by a
  // step or more the count is not positive, and the search ends with len = 0.
  const int tries = platform::saturating_int((last - first + step) / step);

  std::vector<float> dist(static_cast<std::size_t>(count));
  std::vector<int> pred(static_cast<std::size_t>(count));
  std::vector<char> reached(static_cast<std::size_t>(count));
  std::vector<char> settled(static_cast<std::size_t>(count));
  // Thresholds grow, and the first that links the ends wins. The chain is the shortest for that
  // threshold; a larger one might allow a shorter chain.
  for (int attempt = 0; attempt < tries; ++attempt) {
    const float t = first + static_cast<float>(attempt) * step;
    std::fill(reached.begin(), reached.end(), 0);
    std::fill(settled.begin(), settled.end(), 0);
    dist[0] = 0.0f;
    pred[0] = -1;
    reached[0] = 1;
    // Settle the nearest reached point until point n is settled or none is left.
    for (;;) {
      int p = -1;
      for (int i = 0; i < count; ++i) {
        if (reached[i] && !settled[i] && (p < 0 || dist[i] < dist[p])) p = i;
      }
      if (p < 0) break;  // point n cannot be reached at this threshold
      settled[p] = 1;
      if (p == count - 1) {
        len = dist[p];
        int slot = count - 1;
        // Predecessors are followed from point n back to point 1, whose pred of -1 ends the walk.
        // Slots fill from the end, and q + 1 turns indices into point numbers from 1.
        for (int q = p; q >= 0 && slot >= 0; q = pred[q]) k[slot--] = q + 1;
        return;
      }
      for (int j = 0; j < count; ++j) {
        if (settled[j]) continue;
        float w;
        dist3(x[p], y[p], z[p], x[j], y[j], z[j], w);
        if (!(w <= t)) continue;
        const float through = dist[p] + w;
        // The strict comparison keeps the first path found when two have equal length.
        if (!reached[j] || through < dist[j]) {
          reached[j] = 1;
          dist[j] = through;
          pred[j] = p;
        }
      }
    }
  }
}

void curhaut() { platform::write_list(platform::kConsoleUnit, std::string_view("\x1b[2A")); }

}  // namespace kvl::machining
