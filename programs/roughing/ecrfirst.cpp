/*
 * Finds the foot of a plunge point on one contour and, on request, writes the closed pass that
 * starts and ends at that foot. The search result feeds three things: the returned distance and
 * foot, the start index, and the order in which the points are written. ptdouble only serves to
 * correct the turning sense. The length check comes before the write test, so it also applies to
 * calls that merely measure.
 */
#include "programs/roughing/ecrfirst.h"

#include <cmath>

#include "machining/geometry/inside.h"
#include "programs/roughing/entry_file.h"
#include "programs/roughing/nearest.h"
#include "programs/workfiles/stops.h"

namespace kvl::levrough {

namespace {

constexpr float kFar = 1000000.0f;      // start of the nearest-point search
constexpr float kSenseOffset = 0.2f;    // senscon's tolerance
constexpr float kSamePoint = 0.00001f;  // ptdouble
constexpr float kNoPrevious = 99999.0f;

}  // namespace

int ptdouble(const int& npts, const float* x, const float* y, const int& first, const int& last) {
  (void)npts;
  // The margins at both ends keep the closing point, a copy of the first, from counting as a
  // touch.
  for (int i = first + 2; i <= last - 2; ++i)
    for (int j = i + 3; j <= last - 2; ++j)
      if (std::fabs(x[i - 1] - x[j - 1]) <= kSamePoint && std::fabs(y[i - 1] - y[j - 1]) <= kSamePoint) return 1;
  return 0;
}

void ecrfirst(const int& write, const int& sense_request, const int& npts, const float* x, const float* y,
              const int& ncont, const int* end, const int& c, const float& px, const float& py, float& dist,
              float& fx, float& fy) {
  (void)ncont;
  const int first = c == 1 ? 1 : end[c - 2] + 1;
  const int last = end[c - 1];
  if (last - first > kEntryMaxRun - 1) workfiles::stop_run("i2-i1 > 5000");
  const float ex = px, ey = py;

  RunFoot best;
  best.d = kFar;
  best.x = x[first - 1];
  best.y = y[first - 1];
  nearest_on_run(ex, ey, x, y, first, last, best);
  const int start = best.seg == 0 ? first : best.inside ? best.seg + 1 : best.seg;
  dist = best.d;
  fx = best.x;
  fy = best.y;
  if (write == 0) return;

  int sense = 1;
  if (sense_request != 0) {
    const int n = last - first + 1;
    if (n > kEntryMaxRun) workfiles::stop_run("kb > 5000");
    float tol = kSenseOffset;
    int turning = 0;
    machining::senscon(n, x + first - 1, y + first - 1, tol, turning);
    if (ptdouble(npts, x, y, first, last) == 1) turning = -turning;
    int inside = 0;
    machining::ptdans(0, ex, ey, inside, n, x + first - 1, y + first - 1);
    // Request 1 on a positively turning contour gives 1 from inside and -1 from outside.
    sense = inside == 1 ? turning * sense_request : -turning * sense_request;
  }

  EntryWriter out;
  float lx = kNoPrevious, ly = kNoPrevious;
  const auto put = [&](float a, float b) {
    if (a == lx && b == ly) return;
    out.put(a, b, kAtLevel);
    lx = a, ly = b;
  };
  put(ex, ey);
  put(best.x, best.y);
  if (sense == 1) {
    for (int i = start; i <= last; ++i) put(x[i - 1], y[i - 1]);
    for (int i = first; i <= start - 1; ++i) put(x[i - 1], y[i - 1]);
  } else {
    // With five points and start 2 this writes point 1, then 5, 4, 3, 2; on a closed contour put
    // drops point 5 as a repeat of point 1.
    for (int i = start - 1; i >= first; --i) put(x[i - 1], y[i - 1]);
    for (int i = last; i >= start; --i) put(x[i - 1], y[i - 1]);
  }
  put(best.x, best.y);
  out.close();
}

}  // namespace kvl::levrough
