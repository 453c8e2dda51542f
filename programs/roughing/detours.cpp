/*
 * Small searches along a cutting hop or over a point list, with results handed back through
 * reference arguments or, in contourn, written as moves. ptproche and contourn keep the smallest
 * distance with <=, which is what makes later candidates win ties. Only contourn changes caller
 * state: it sets done for the hole it cuts, so repeating the call with the same hop moves on to
 * the next hole. Positions count from 1, hence the - 1 at the array accesses.
 */
#include "programs/roughing/detours.h"

#include <cmath>

#include "machining/geometry/geometry.h"
#include "machining/trace/outilres.h"

namespace kvl::levrough {

namespace {

constexpr float kOnVertex = 0.001f;  // ptproche: a vertex this near the point
constexpr float kFar = 10000000.0f;
constexpr float kHoleReach = 0.2f;   // contourn: holes nearer than step + 0.2
constexpr int kHoleMark = -1;
constexpr float kNoHeightYet = -100000000.0f;

}  // namespace

void ptproche(const int& n, const float* vx, const float* vy, const float* fx, const float* fy, const int* index,
              const float& px, const float& py, int& entry) {
  const float x = px, y = py;
  float best = kFar;
  int found = 0;
  for (int e = 1; e <= n; ++e) {
    if (index[e - 1] == 0) continue;
    // The vertex only selects candidates; the foot ranks them, so entries sharing a vertex are
    // told apart by their segments.
    if (!(std::fabs(vx[e - 1] - x) <= kOnVertex && std::fabs(vy[e - 1] - y) <= kOnVertex)) continue;
    float d;
    machining::dist3(fx[e - 1], fy[e - 1], 0.0f, x, y, 0.0f, d);
    if (d <= best) best = d, found = e;
  }
  entry = found;
}

void contourn(const int& unit, const int& npts, const float* x, const float* y, const int& ncont, const int* end,
              const float& step, const float& hx1, const float& hy1, const float& hx2, const float& hy2,
              const float& z, const int& code, int* done, const int* mark) {
  (void)npts;
  const float a[3] = {hx1, hy1, 0.0f}, b[3] = {hx2, hy2, 0.0f};
  const float zc = z;
  const int cc = code;
  for (int c = 1; c <= ncont; ++c) {
    if (done[c - 1] != 0 || mark[c - 1] != kHoleMark) continue;
    const int first = c == 1 ? 1 : end[c - 2] + 1, last = end[c - 1];
    float best = kFar, bx = 0.0f, by = 0.0f;
    int nearest = 0;
    for (int j = first; j <= last; ++j) {
      int within = 0;
      float fx, fy, fz;
      machining::projseg(within, x[j - 1], y[j - 1], 0.0f, a, b, fx, fy, fz);
      if (within != 1) continue;
      float d;
      machining::dist3(x[j - 1], y[j - 1], 0.0f, fx, fy, 0.0f, d);
      if (d <= best) best = d, nearest = j, bx = fx, by = fy;
    }
    // When no foot fell within the hop, best is still kFar and the hole is passed over.
    if (!(step + kHoleReach > best)) continue;
    done[c - 1] = 1;
    machining::ecores(unit, bx, by, zc, cc);
    for (int j = nearest; j >= first; --j) machining::ecores(unit, x[j - 1], y[j - 1], zc, cc);
    // Starts at last - 1 because a closed contour ends on a copy of its first point, just written.
    // If nearest is last, this loop is empty and the previous one has covered the whole hole.
    for (int j = last - 1; j >= nearest; --j) machining::ecores(unit, x[j - 1], y[j - 1], zc, cc);
    machining::ecores(unit, bx, by, zc, cc);
    return;
  }
}

void zmaxpts(const float* xyz, const int& n, float& zmax) {
  float z = kNoHeightYet;
  for (int i = 0; i < n; ++i)
    if (xyz[3 * i + 2] > z) z = xyz[3 * i + 2];
  zmax = z;
}

}  // namespace kvl::levrough
